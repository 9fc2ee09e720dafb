/*
 * Holds the session's stamping-provider configuration and settings in two file-local globals,
 * built from the [PAC] section of data.ini. StartPacSession is the entry point. It normalizes the
 * provider code and mode, writes them back and saves the file, then sets the mode. Next it reads
 * the settings over the built-in defaults, and only then derives the configuration from the code
 * and those settings. ConfigPac and PacSettings hand out references to the globals. GetPacAccount
 * picks the account of the current mode, splits it and decrypts its password part.
 */
#include "cfdi/ConfigPac.h"

#include "storage/Global.h"
#include "storage/IniFile.h"
#include "storage/Secrets.h"

namespace {
// Every key this file reads or writes lives under this one INI section.
const QString Section = QStringLiteral("PAC");

TConfigPac g_config;
// Starts with the built-in values, so PacSettings() already gives usable endpoints before any
// session starts.
TPacSettings g_settings = DefaultPacSettings();

// An empty account stays empty. Otherwise only the text before the first colon survives: "abc:xyz"
// shows as "abc:****", and "abc" without a colon also shows as "abc:****".
QString maskAccount(const QString &account) {
    if (account.isEmpty())
        return account;
    return SplitPacAccount(account).first() + QStringLiteral(":****");
}
} // namespace

QString TConfigPac::ToString() const {
    // The last three values go through one multi-argument arg call, so a "%n" inside the provider
    // code or a user name is not taken as a later placeholder.
    return QStringLiteral("TConfigRemote: {ver: %1, idPac: %2, pac: %3, userTest: %4, userProduction: %5}")
        .arg(ver)
        .arg(idPac)
        .arg(pac, maskAccount(userTest), maskAccount(userProduction));
}

TPacSettings DefaultPacSettings() {
    TPacSettings s;
    s.cuentaPruebasMF = QStringLiteral("DEMO700101XXX:DEMO700101XXX");
    s.cuentaProduccionMF = QStringLiteral("QUTO190101AB3:QUTO19");
    s.cuentaPruebasFK = QStringLiteral("timbrado@quenlar.mx:Pruebas.Quenlar1");
    s.cuentaProduccionFK = QStringLiteral("timbrado@quenlar.mx:Timbrado.Quenlar1");
    s.urlFinkokProduccion = QStringLiteral("https://facturacion.finkok.com/servicios/soap");
    s.urlFinkokPruebas = QStringLiteral("https://demo-facturacion.finkok.com/servicios/soap");
    s.urlMultifacturas = QStringLiteral("https://ws.multifacturas.com/api/");
    s.urlMultifacturasCancelacion = QStringLiteral("https://pac{n}.multifacturas.com/cancelacion2022/index.php?wsdl");
    s.urlConsultaCfdi = QStringLiteral("https://consultaqr.facturaelectronica.sat.gob.mx/ConsultaCFDIService.svc?wsdl");
    s.timeoutMs = 15000;
    return s;
}

TPacSettings ReadPacSettings(const IniFile &ini) {
    TPacSettings s = DefaultPacSettings();
    // Only keys present in the section overwrite a default. A key that is present but blank sets
    // the field to an empty text.
    auto text = [&](const char *key, QString &field) {
        const QString k = QString::fromLatin1(key);
        if (ini.contains(Section, k))
            field = ini.value(Section, k).trimmed();
    };
    text("cuentaPruebasMF", s.cuentaPruebasMF);
    text("cuentaProduccionMF", s.cuentaProduccionMF);
    text("cuentaPruebasFK", s.cuentaPruebasFK);
    text("cuentaProduccionFK", s.cuentaProduccionFK);
    text("urlFinkokProduccion", s.urlFinkokProduccion);
    text("urlFinkokPruebas", s.urlFinkokPruebas);
    text("urlMultifacturas", s.urlMultifacturas);
    text("urlMultifacturasCancelacion", s.urlMultifacturasCancelacion);
    text("urlConsultaCfdi", s.urlConsultaCfdi);
    bool ok = false;
    // A missing key reads as empty text, so toInt fails and the default stays. "-5", "0" and "abc"
    // also keep 15000, while "30000" gives 30 seconds.
    const int timeout = ini.value(Section, QStringLiteral("timeout")).trimmed().toInt(&ok);
    if (ok && timeout > 0)
        s.timeoutMs = timeout;
    return s;
}

// Any code other than these two leaves idPac 0 and the provider and accounts empty.
TConfigPac NewConfigPac(const QString &code, const TPacSettings &settings) {
    TConfigPac c;
    if (code == QLatin1String("MF")) {
        c.ver = QStringLiteral("2.0");
        c.idPac = 1;
        c.pac = code;
        c.userTest = settings.cuentaPruebasMF;
        c.userProduction = settings.cuentaProduccionMF;
    } else if (code == QLatin1String("FK")) {
        c.ver = QStringLiteral("2.0");
        c.idPac = 2;
        c.pac = code;
        c.userTest = settings.cuentaPruebasFK;
        c.userProduction = settings.cuentaProduccionFK;
    }
    return c;
}

void StartPacSession() {
    IniFile ini(DataFile(QStringLiteral("data.ini")));
    // Upper-casing lets "fk " match the "FK" comparison in NewConfigPac. The cleaned code is
    // written back.
    const QString code = ini.value(Section, QStringLiteral("pac"), QStringLiteral("MF")).trimmed().toUpper();
    ini.setValue(Section, QStringLiteral("pac"), code);
    const QString mode = ini.value(Section, QStringLiteral("isProduction"), QStringLiteral("true")).trimmed();
    // A Boolean as the INI reader of the original program took it: 0/false is test mode.
    const bool production =
        !(mode == QLatin1String("0") || mode.compare(QLatin1String("false"), Qt::CaseInsensitive) == 0);
    // Only "0" or any casing of "false" gives test mode; "yes" or "2" count as production. The
    // canonical word is written back.
    ini.setValue(Section, QStringLiteral("isProduction"),
                 production ? QStringLiteral("true") : QStringLiteral("false"));
    // A failed save is only logged; the session goes on with the values already read.
    if (!ini.save())
        DebugLog(QStringLiteral("data.ini could not be written"));
    SetIsProduction(production);
    // The settings must be stored before NewConfigPac, which reads them back through
    // PacSettings().
    SetPacSettings(ReadPacSettings(ini));
    SetConfigPac(NewConfigPac(code, PacSettings()));
    DebugLog(ConfigPac().ToString());
}

const TConfigPac &ConfigPac() {
    return g_config;
}
void SetConfigPac(const TConfigPac &config) {
    g_config = config;
}
const TPacSettings &PacSettings() {
    return g_settings;
}
void SetPacSettings(const TPacSettings &settings) {
    g_settings = settings;
}

// Always returns exactly two texts, so callers may index [1] without a check. "u:p:q" gives "u"
// and "p:q".
QStringList SplitPacAccount(const QString &account) {
    const qsizetype colon = account.indexOf(QLatin1Char(':'));
    if (colon < 0)
        return {account, QString()};
    return {account.left(colon), account.mid(colon + 1)};
}

QStringList GetPacAccount() {
    const TConfigPac &c = ConfigPac();
    // The mode is read at call time, so the account follows IsProduction() rather than the mode at
    // session start.
    QStringList parts = SplitPacAccount(IsProduction() ? c.userProduction : c.userTest);
    parts[1] = DecryptSecret(parts[1]);
    // Only the user part is traced; the decrypted password is never logged here.
    DebugLog(QStringLiteral("userPac: ") + parts[0]);
    return parts;
}
