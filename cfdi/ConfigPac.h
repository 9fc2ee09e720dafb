#pragma once

#include <QString>
#include <QStringList>

class IniFile;

// The stamping provider of the session and the account it is reached with in each mode.
// One instance lives for the session: the session start fills it with NewConfigPac and
// SetConfigPac; afterwards the window thread and the workers only read it.
struct TConfigPac {
    QString ver;            // "2.0"
    int idPac = 0;          // 1 MultiFacturas, 2 Finkok
    QString pac;            // "MF", "FK", or empty for any other code
    QString userTest;       // "user:password"
    QString userProduction; // "user:password"

    // Debug text; the passwords are masked.
    QString ToString() const;
};

// Endpoints, accounts and the time-out of the provider calls: [PAC] of "data.ini", with the
// built-in values as defaults. An account is "user:password"; the password may be stored
// encrypted ("enc1:", see Secrets.h).
struct TPacSettings {
    QString cuentaPruebasMF;
    QString cuentaProduccionMF;
    QString cuentaPruebasFK;
    QString cuentaProduccionFK;
    QString urlFinkokProduccion; // base of the SOAP services, service name and ".wsdl" follow
    QString urlFinkokPruebas;
    QString urlMultifacturas;            // stamping API
    QString urlMultifacturasCancelacion; // "{n}" stands for the host number 1..10
    QString urlConsultaCfdi;             // the tax authority's status service
    int timeoutMs = 15000;               // per call: no progress for this long ends it
};

// Reads [PAC] of an INI file; missing keys take the built-in values.
TPacSettings ReadPacSettings(const IniFile &ini);
TPacSettings DefaultPacSettings();

// The configuration for a provider code ("MF" or "FK"; anything else gives the empty one).
TConfigPac NewConfigPac(const QString &code, const TPacSettings &settings);

// Session start: reads [PAC] of "data.ini" (the code upper-cased and the mode written back,
// with the defaults "MF" and production), sets isProduction, the settings and the
// configuration, and writes the configuration's debug line.
void StartPacSession();

// The session's configuration and settings (empty and built-in before the first session).
const TConfigPac &ConfigPac();
void SetConfigPac(const TConfigPac &config);
const TPacSettings &PacSettings();
void SetPacSettings(const TPacSettings &settings);

// The account of the current mode split at its first colon: user, then password (decrypted
// when stored encrypted). An empty configuration gives two empty texts. Traces the user.
QStringList GetPacAccount();

// Splits "user:password" at the first colon; a text without colon is all user.
QStringList SplitPacAccount(const QString &account);
