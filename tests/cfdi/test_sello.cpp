#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include "cfdi/Sello.h"
#include "storage/Global.h"
#include "tests/TestSupport.h"
#include "tests/cfdi/CfdiTestSupport.h"

namespace {
QByteArray readFile(const QString &path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

void writeFile(const QString &path, const QByteArray &bytes) {
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(bytes);
}

struct CsdCase {
    const char *label;
    const char *rfc;
    const char *cer; // base name in ../shared/csd; "missing" for a path that does not exist
    const char *key;
    const char *password;
    const char *expected; // the whole text, or its beginning when it ends with "*"
};

void PrintTo(const CsdCase &c, std::ostream *os) {
    *os << c.label;
}

class ValidateCsdTable : public ::testing::TestWithParam<CsdCase> {};

TEST_P(ValidateCsdTable, givesTheTextOfItsFirstFailingCheck) {
    REQUIRE_SHARED();
    const CsdCase &c = GetParam();
    TempDataFolder data;
    TEmisor e = SharedEmisor(QString::fromUtf8(c.rfc), QString::fromLatin1(c.cer), QString::fromLatin1(c.password));
    e.pathKey = SharedFile(QStringLiteral("csd/") + QString::fromLatin1(c.key) + QStringLiteral(".key"));
    if (QByteArray(c.cer) == "missing")
        e.pathCer = QDir(data.root()).filePath(QStringLiteral("no existe.cer"));
    if (QByteArray(c.key) == "missing")
        e.pathKey = QDir(data.root()).filePath(QStringLiteral("no existe.key"));

    QString expected = QString::fromUtf8(c.expected);
    expected.replace(QStringLiteral("{cer}"), e.pathCer).replace(QStringLiteral("{key}"), e.pathKey);
    const QString result = ValidateCsd(e);
    if (expected.endsWith(QLatin1Char('*')))
        EXPECT_TRUE(result.startsWith(expected.chopped(1))) << result.toStdString();
    else
        EXPECT_EQ(result, expected);
    // Whatever happened, no decrypted key is left behind.
    if (IsRfcValido(e.rfc)) {
        EXPECT_FALSE(QFileInfo::exists(KeyPemPath(e)));
    }
}

INSTANTIATE_TEST_SUITE_P(
    SharedSeals, ValidateCsdTable,
    ::testing::Values(CsdCase{"certificate missing", "EKU9003173C9", "missing", "EKU9003173C9", "12345678a",
                              "ERROR: certificado no encontrado...\r\n{cer}"},
                      CsdCase{"key missing", "EKU9003173C9", "EKU9003173C9", "missing", "12345678a",
                              "ERROR: llave no encontrada...\r\n{key}"},
                      CsdCase{"wrong password", "EKU9003173C9", "EKU9003173C9", "EKU9003173C9", "12345678b",
                              "ERROR: OpenSSL al crear PEM (llave)\r\nLa contraseña puede estar incorrecta"},
                      CsdCase{"certificate of another RFC", "EKU9003173C9", "CACX7605101P8_2019_expired",
                              "CACX7605101P8_2019_expired", "12345678a", "ERROR: el certificado no pertenece al RFC"},
                      CsdCase{"not a pair", "EKU9003173C9", "EKU9003173C9", "EKU9003173C9_2019_expired", "12345678a",
                              "ERROR: el certificado y la llave no son pareja"},
                      CsdCase{"RFC not of the RFC form", "EKU9003173C9/../x", "EKU9003173C9", "EKU9003173C9",
                              "12345678a", "ERROR: el RFC del emisor no es válido"},
                      CsdCase{"valid pair", "EKU9003173C9", "EKU9003173C9", "EKU9003173C9", "12345678a",
                              "Vigencia: May 18 11:43:51 2023 GMT - May 18 11:43:51 2027 GMT"},
                      CsdCase{"expired pair still dated", "EKU9003173C9", "EKU9003173C9_2019_expired",
                              "EKU9003173C9_2019_expired", "12345678a",
                              "Vigencia: Jun 17 19:44:14 2019 GMT - Jun 17 19:44:14 2023 GMT"},
                      CsdCase{"RFC with enye", "IAÑL750210963", "IANL750210963_enye_2019_expired",
                              "IANL750210963_enye_2019_expired", "12345678a", "Vigencia: Jun 17 21:14:54 2019 GMT - *"},
                      CsdCase{"RFC with ampersand", "H&E951128469", "HandE951128469_ampersand_2019_expired",
                              "HandE951128469_ampersand_2019_expired", "12345678a",
                              "Vigencia: Jun 20 20:55:08 2019 GMT - *"}),
    [](const ::testing::TestParamInfo<CsdCase> &info) { return CaseName(info.param.label); });

TEST(ValidateCsd, refusesACertificateWithoutOrganisationalUnit) {
    REQUIRE_SHARED();
    TempDataFolder data;
    QTemporaryDir dir;
    const QString cer = dir.filePath(QStringLiteral("sin_ou.cer"));
    const ToolRun made =
        RunTool(QStringLiteral("openssl"),
                {QStringLiteral("req"), QStringLiteral("-x509"), QStringLiteral("-newkey"), QStringLiteral("rsa:2048"),
                 QStringLiteral("-nodes"), QStringLiteral("-keyout"), dir.filePath(QStringLiteral("k.pem")),
                 QStringLiteral("-outform"), QStringLiteral("DER"), QStringLiteral("-out"), cer,
                 QStringLiteral("-subj"), QStringLiteral("/CN=SIN UNIDAD/x500UniqueIdentifier=EKU9003173C9")});
    ASSERT_EQ(made.exitCode, 0) << made.output.toStdString();
    TEmisor e = SharedEmisorEku();
    e.pathCer = cer;
    EXPECT_EQ(ValidateCsd(e), QStringLiteral("ERROR: el certificado no es sello CSD"));
}

TEST(ValidateCsd, keepsThePasswordOffTheCommandLine) {
    REQUIRE_SHARED();
    TempDataFolder data;
    RecordingRunner runner;
    RunnerScope scope(&runner);
    TEmisor e = SharedEmisorEku();
    ASSERT_TRUE(ValidateCsd(e).startsWith(QStringLiteral("Vigencia: ")));
    ASSERT_EQ(runner.calls.size(), 6u) << "subject, certificate PEM, key PEM, two moduli, dates";
    int fed = 0;
    for (const auto &call : runner.calls) {
        for (const QString &arg : call.arguments)
            EXPECT_FALSE(arg.contains(e.passKey)) << arg.toStdString();
        if (call.input.contains(e.passKey.toUtf8()))
            ++fed;
    }
    EXPECT_EQ(fed, 1) << "only the key conversion reads the password, from its standard input";
}

TEST(ValidateCsd, leavesTheCertificatePemAndNoKeyPem) {
    REQUIRE_SHARED();
    TempDataFolder data;
    const TEmisor e = SharedEmisorEku();
    ASSERT_TRUE(ValidateCsd(e).startsWith(QStringLiteral("Vigencia: ")));
    const QByteArray pem = readFile(DataFile(QStringLiteral("EKU9003173C9.cer.pem")));
    EXPECT_TRUE(pem.startsWith("-----BEGIN PUBLIC KEY-----"));
    EXPECT_TRUE(pem.contains("-----BEGIN CERTIFICATE-----"));
    EXPECT_FALSE(QFileInfo::exists(DataFile(QStringLiteral("EKU9003173C9.key.pem"))));
}

TEST(KeyToPem, writesTheDecryptedKeyOwnerOnly) {
    REQUIRE_SHARED();
    TempDataFolder data;
    const TEmisor e = SharedEmisorEku();
    {
        KeyPemScope key(e);
        ASSERT_EQ(key.result(), QString());
        EXPECT_TRUE(readFile(key.path()).startsWith("-----BEGIN PRIVATE KEY-----"));
        const auto perms = QFileInfo(key.path()).permissions();
        EXPECT_FALSE(perms & (QFileDevice::ReadGroup | QFileDevice::WriteGroup | QFileDevice::ReadOther |
                              QFileDevice::WriteOther));
    }
    EXPECT_FALSE(QFileInfo::exists(KeyPemPath(e))) << "removed when the scope ends";
}

TEST(CheckCerKeyPair, reportsAFailingKeyModulusAsSuch) {
    REQUIRE_SHARED();
    TempDataFolder data;
    RecordingRunner runner;
    runner.intercept = [](const RecordingRunner::Call &call, ProcessResult &r) {
        if (call.arguments.value(0) != QLatin1String("rsa"))
            return false;
        r.started = true;
        r.exitCode = 1;
        r.output = "unable to load Private Key";
        return true;
    };
    RunnerScope scope(&runner);
    EXPECT_EQ(CheckCerKeyPair(SharedEmisorEku()), QStringLiteral("ERROR: OpenSSL al obtener el modulus de la llave"));
}

TEST(IsRfcValido, acceptsOnlyTheRfcForm) {
    for (const char *ok : {"EKU9003173C9", "CACX7605101P8", "H&E951128469", "XAXX010101000"})
        EXPECT_TRUE(IsRfcValido(QString::fromLatin1(ok))) << ok;
    EXPECT_TRUE(IsRfcValido(QStringLiteral("IAÑL750210963")));
    for (const char *bad : {"", "eku9003173C9", "EKU9003173C", "EKU9003173C9 ", "../9003173C9", "EK9003173C9X1",
                            "EKU90031X3C9", "EKUU9003173C9X"})
        EXPECT_FALSE(IsRfcValido(QString::fromLatin1(bad))) << bad;
}

class SignCadena : public ::testing::Test {
protected:
    void SetUp() override {
        if (SharedDir().isEmpty())
            GTEST_SKIP() << "../shared (tax authority schemas and test seals) is not beside the checkout";
        m_data = std::make_unique<TempDataFolder>();
        ASSERT_TRUE(EnsureDataFolder());
        writeFile(DataFile(QStringLiteral("cadena_original.txt")), QStringLiteral("||4.0|Año|ñ||").toUtf8());
    }
    std::unique_ptr<TempDataFolder> m_data;
};

TEST_F(SignCadena, leavesOneBase64LineThatVerifies) {
    const TEmisor e = SharedEmisorEku();
    ASSERT_EQ(SignCadenaOriginal(e), QString());
    const QByteArray seal = readFile(DataFile(QStringLiteral("sello.txt")));
    EXPECT_FALSE(seal.contains('\n'));
    EXPECT_FALSE(seal.contains('\r'));
    EXPECT_EQ(QByteArray::fromBase64(seal).size(), 256) << "RSA 2048";
    EXPECT_TRUE(SealVerifies(QStringLiteral("||4.0|Año|ñ||").toUtf8(), QString::fromLatin1(seal), e.pathCer));
    EXPECT_FALSE(QFileInfo::exists(KeyPemPath(e)));
}

TEST_F(SignCadena, aFailedSignatureLeavesNoOldSeal) {
    writeFile(DataFile(QStringLiteral("sello.txt")), "T0xE");
    writeFile(DataFile(QStringLiteral("sello.bin")), "OLD");
    RecordingRunner runner;
    runner.intercept = [](const RecordingRunner::Call &call, ProcessResult &r) {
        if (call.arguments.value(0) != QLatin1String("dgst"))
            return false;
        r.started = true;
        r.exitCode = 1;
        r.output = "signing failed";
        return true;
    };
    RunnerScope scope(&runner);
    const QString result = SignCadenaOriginal(SharedEmisorEku());
    EXPECT_TRUE(result.startsWith(QStringLiteral("ERROR: OpenSSL al firmar la cadena original")))
        << result.toStdString();
    EXPECT_FALSE(QFileInfo::exists(DataFile(QStringLiteral("sello.txt"))));
    EXPECT_FALSE(QFileInfo::exists(DataFile(QStringLiteral("sello.bin"))));
}

TEST_F(SignCadena, aWrongPasswordStopsBeforeSigning) {
    writeFile(DataFile(QStringLiteral("sello.txt")), "T0xE");
    const QString result = SignCadenaOriginal(
        SharedEmisor(QStringLiteral("EKU9003173C9"), QStringLiteral("EKU9003173C9"), QStringLiteral("mala")));
    EXPECT_TRUE(result.startsWith(QStringLiteral("ERROR: OpenSSL al crear PEM (llave)"))) << result.toStdString();
    EXPECT_FALSE(QFileInfo::exists(DataFile(QStringLiteral("sello.txt"))));
}

TEST_F(SignCadena, refusesAnEmptyEncoding) {
    RecordingRunner runner;
    runner.intercept = [](const RecordingRunner::Call &call, ProcessResult &r) {
        if (call.arguments.value(0) != QLatin1String("enc"))
            return false;
        QFile(call.arguments.at(call.arguments.indexOf(QStringLiteral("-out")) + 1)).open(QIODevice::WriteOnly);
        r.started = true;
        r.exitCode = 0;
        return true;
    };
    RunnerScope scope(&runner);
    EXPECT_TRUE(SignCadenaOriginal(SharedEmisorEku()).startsWith(QStringLiteral("ERROR")));
    EXPECT_FALSE(QFileInfo::exists(DataFile(QStringLiteral("sello.txt"))));
}
} // namespace
