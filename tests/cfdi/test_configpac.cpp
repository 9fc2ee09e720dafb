#include <QFile>
#include <gtest/gtest.h>

#include "cfdi/ConfigPac.h"
#include "storage/Global.h"
#include "storage/IniFile.h"
#include "storage/Secrets.h"
#include "tests/TestSupport.h"

namespace {
class ConfigPacTest : public ::testing::Test {
protected:
    void SetUp() override {
        data = std::make_unique<TempDataFolder>();
        ASSERT_TRUE(EnsureDataFolder());
        SetDebugLogSink([this](const QString &line) { log.append(line); });
    }
    void TearDown() override {
        SetDebugLogSink({});
        SetConfigPac(TConfigPac());
        SetPacSettings(DefaultPacSettings());
        SetIsProduction(true);
    }
    void writeIni(const QByteArray &text) {
        QFile f(DataFile(QStringLiteral("data.ini")));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(text);
    }
    std::unique_ptr<TempDataFolder> data;
    QStringList log;
};
} // namespace

TEST_F(ConfigPacTest, providerCodeSelectsTheAccounts) {
    const TPacSettings s = DefaultPacSettings();
    const TConfigPac mf = NewConfigPac(QStringLiteral("MF"), s);
    EXPECT_EQ(mf.ver, QStringLiteral("2.0"));
    EXPECT_EQ(mf.idPac, 1);
    EXPECT_EQ(mf.pac, QStringLiteral("MF"));
    EXPECT_EQ(mf.userTest, s.cuentaPruebasMF);
    EXPECT_EQ(mf.userProduction, s.cuentaProduccionMF);
    const TConfigPac fk = NewConfigPac(QStringLiteral("FK"), s);
    EXPECT_EQ(fk.idPac, 2);
    EXPECT_EQ(fk.userProduction, s.cuentaProduccionFK);
    for (const char *code : {"XX", "", "fk"}) {
        const TConfigPac other = NewConfigPac(QString::fromLatin1(code), s);
        EXPECT_TRUE(other.ver.isEmpty() && other.pac.isEmpty() && other.userTest.isEmpty() &&
                    other.userProduction.isEmpty())
            << code;
        EXPECT_EQ(other.idPac, 0);
    }
    // The built-in accounts have the documented forms.
    EXPECT_EQ(SplitPacAccount(s.cuentaPruebasMF)[0], SplitPacAccount(s.cuentaPruebasMF)[1]);
    EXPECT_EQ(SplitPacAccount(s.cuentaPruebasMF)[0].size(), 13);
    EXPECT_EQ(SplitPacAccount(s.cuentaProduccionMF)[0].size(), 13);
    EXPECT_EQ(SplitPacAccount(s.cuentaProduccionMF)[1].size(), 6);
    EXPECT_TRUE(SplitPacAccount(s.cuentaPruebasFK)[0].contains(QLatin1Char('@')));
}

TEST_F(ConfigPacTest, sessionStartUpperCasesTheCodeAndWritesTheKeysBack) {
    writeIni("[PAC]\npac=fk\n");
    StartPacSession();
    EXPECT_EQ(ConfigPac().pac, QStringLiteral("FK"));
    EXPECT_TRUE(IsProduction());
    const IniFile ini(DataFile(QStringLiteral("data.ini")));
    EXPECT_EQ(ini.value(QStringLiteral("PAC"), QStringLiteral("pac")), QStringLiteral("FK"));
    EXPECT_EQ(ini.value(QStringLiteral("PAC"), QStringLiteral("isProduction")), QStringLiteral("true"));
    EXPECT_TRUE(log.contains(ConfigPac().ToString()));

    writeIni("[PAC]\npac=ZZ\nisProduction=0\n");
    StartPacSession();
    EXPECT_TRUE(ConfigPac().pac.isEmpty());
    EXPECT_FALSE(IsProduction());
}

TEST_F(ConfigPacTest, missingFileGivesMultifacturasInProduction) {
    StartPacSession();
    EXPECT_EQ(ConfigPac().pac, QStringLiteral("MF"));
    EXPECT_TRUE(IsProduction());
    EXPECT_EQ(PacSettings().urlFinkokPruebas, DefaultPacSettings().urlFinkokPruebas);
    EXPECT_EQ(PacSettings().timeoutMs, 15000);
}

TEST_F(ConfigPacTest, settingsOverrideTheBuiltInValues) {
    writeIni("[PAC]\npac=FK\nisProduction=false\ncuentaPruebasFK=yo@example.com:pa:ss\n"
             "urlFinkokPruebas=http://127.0.0.1:9/servicios/soap\ntimeout=2500\n");
    StartPacSession();
    EXPECT_EQ(PacSettings().urlFinkokPruebas, QStringLiteral("http://127.0.0.1:9/servicios/soap"));
    EXPECT_EQ(PacSettings().timeoutMs, 2500);
    EXPECT_EQ(PacSettings().urlMultifacturas, DefaultPacSettings().urlMultifacturas);
    const QStringList account = GetPacAccount();
    EXPECT_EQ(account, (QStringList{QStringLiteral("yo@example.com"), QStringLiteral("pa:ss")}))
        << "split at the first colon only";
    EXPECT_TRUE(log.contains(QStringLiteral("userPac: yo@example.com")));
}

TEST_F(ConfigPacTest, accountFollowsTheModeAndEncryptedPasswordsAreDecrypted) {
    TPacSettings s = DefaultPacSettings();
    s.cuentaPruebasMF = QStringLiteral("PRUEBA:uno");
    s.cuentaProduccionMF = QStringLiteral("PRODUCCION:") + EncryptSecret(QStringLiteral("dos"));
    SetConfigPac(NewConfigPac(QStringLiteral("MF"), s));
    SetIsProduction(false);
    EXPECT_EQ(GetPacAccount(), (QStringList{QStringLiteral("PRUEBA"), QStringLiteral("uno")}));
    SetIsProduction(true);
    EXPECT_EQ(GetPacAccount(), (QStringList{QStringLiteral("PRODUCCION"), QStringLiteral("dos")}));
    SetConfigPac(TConfigPac());
    EXPECT_EQ(GetPacAccount(), (QStringList{QString(), QString()}));
}

TEST_F(ConfigPacTest, debugTextMasksThePasswords) {
    TPacSettings s = DefaultPacSettings();
    s.cuentaPruebasFK = QStringLiteral("a@b.mx:secreto1");
    s.cuentaProduccionFK = QStringLiteral("a@b.mx:secreto2");
    const QString text = NewConfigPac(QStringLiteral("FK"), s).ToString();
    EXPECT_EQ(text, QStringLiteral("TConfigRemote: {ver: 2.0, idPac: 2, pac: FK, userTest: a@b.mx:****, "
                                   "userProduction: a@b.mx:****}"));
}
