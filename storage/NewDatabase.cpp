/*
 * Builds a new database inside one transaction. It creates the base tables from an embedded script
 * and loads the tax catalogues from embedded CSV files. It then adds the upgrade's tables, the
 * test issuer and two customers, the scripted tables with their seed rows, the settings row, the
 * administrator and the indexes. The order matters because later inserts look up catalogue ids and
 * owner rows. CreateNewDatabase wraps this with creating the file, closes the connection
 * afterwards and deletes the file on any failure.
 */
#include "storage/NewDatabase.h"

#include <QCryptographicHash>
#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonObject>

#include "resources/Resources.h"
#include "storage/Global.h"
#include "storage/IniFile.h"
#include "storage/Schema.h"
#include "storage/Secrets.h"
#include "storage/database.h"

namespace {
const QString AdminSection = QStringLiteral("ADMIN");

// One row of a catalogue file: comma-separated, a field with a comma is quoted ("" for a quote).
QStringList csvFields(const QString &line) {
    // Quotes only switch quoting on and off and are not kept. Example: 01,"a, b" gives 01 and a,
    // b, and a doubled quote inside quotes gives one quote.
    QStringList fields;
    QString field;
    bool quoted = false;
    for (int i = 0; i < line.size(); ++i) {
        const QChar c = line.at(i);
        if (quoted) {
            if (c == QLatin1Char('"') && i + 1 < line.size() && line.at(i + 1) == QLatin1Char('"')) {
                field += c;
                ++i;
            } else if (c == QLatin1Char('"')) {
                quoted = false;
            } else {
                field += c;
            }
        } else if (c == QLatin1Char('"')) {
            quoted = true;
        } else if (c == QLatin1Char(',')) {
            fields << field;
            field.clear();
        } else {
            field += c;
        }
    }
    // The last field is pushed after the loop, so a line ending in a comma yields a trailing empty
    // field.
    fields << field;
    return fields;
}

// Fills one catalogue from its file, in the published order (so ids follow that order).
bool loadCatalogue(const QString &file, const QString &table, const QString &nameColumn) {
    const QString text = QString::fromUtf8(ReadResource(QStringLiteral(":/catalogs/") + file));
    QStringList lines = text.split(QLatin1Char('\n'));
    // A missing resource reads as empty text, which splits into one empty line and so fails this
    // header check.
    if (lines.isEmpty() || !lines.first().startsWith(QLatin1String("clave,descripcion"))) {
        DebugLog(QStringLiteral("[DB] catalogue file missing or malformed: ") + file);
        ShowError(DbText::SaveError);
        return false;
    }
    lines.removeFirst();
    const QString sql = QStringLiteral("INSERT INTO %1 (clave, %2) VALUES (:clave, :name)").arg(table, nameColumn);
    for (QString line : lines) {
        // With CRLF endings, each split line keeps a carriage return.
        if (line.endsWith(QLatin1Char('\r')))
            line.chop(1);
        if (line.isEmpty())
            continue;
        const QStringList f = csvFields(line);
        // Only the first two fields are used; a row with fewer fields, or a failed insert, stops
        // the whole catalogue.
        if (f.size() < 2 || !ExecSql(sql, {f.at(0), f.at(1)}))
            return false;
    }
    return true;
}

bool createBaseTables() {
    const QStringList statements =
        SplitSqlStatements(QString::fromUtf8(ReadResource(QStringLiteral(":/sql/base_schema.sql"))));
    if (statements.isEmpty()) {
        DebugLog(QStringLiteral("[DB] base schema missing"));
        ShowError(DbText::SaveError);
        return false;
    }
    for (const QString &sql : statements)
        if (!ExecSql(sql))
            return false;
    return true;
}

bool loadCatalogues() {
    // Stops at the first catalogue that fails; each table gets its ids in file order.
    return loadCatalogue(QStringLiteral("regimen_fiscal.csv"), QStringLiteral("regimenes"),
                         QStringLiteral("nameRegimen")) &&
           loadCatalogue(QStringLiteral("forma_pago.csv"), QStringLiteral("formasPago"),
                         QStringLiteral("nameFormaPago")) &&
           loadCatalogue(QStringLiteral("metodo_pago.csv"), QStringLiteral("metodosPago"),
                         QStringLiteral("nameMetodoPago")) &&
           loadCatalogue(QStringLiteral("uso_cfdi.csv"), QStringLiteral("usosCfdi"), QStringLiteral("nameUsoCfdi")) &&
           loadCatalogue(QStringLiteral("periodicidad.csv"), QStringLiteral("periodos"),
                         QStringLiteral("namePeriodo")) &&
           loadCatalogue(QStringLiteral("meses.csv"), QStringLiteral("meses"), QStringLiteral("nameMes"));
}

// The tax authority's test taxpayers: the issuer of its public test seal files, and a receiver
// that its test services accept with this regime and postal code.
bool insertTestRows() {
    // The password is stored encrypted; an empty result counts as failure, so no row is written
    // with an empty password.
    const QString passKey = EncryptSecret(TestCsdPassword);
    if (passKey.isEmpty()) {
        DebugLog(QStringLiteral("[DB] the test key password cannot be stored"));
        ShowError(DbText::SaveError);
        return false;
    }
    // Each regime id comes from a subquery on its code, so the regimenes catalogue must be loaded
    // first; the seal paths point into the data folder.
    return ExecSql(QStringLiteral("INSERT INTO emisores (id, nameEmisor, rfc, id_regimen, lugarExpedicion, pathCer, "
                                  "pathKey, passKey) VALUES (0, :name, :rfc, (SELECT id FROM regimenes WHERE clave = "
                                  ":regimen), :lugar, :cer, :key, :pass)"),
                   {QStringLiteral("ESCUELA KEMPER URGATE"), QStringLiteral("EKU9003173C9"), QStringLiteral("601"),
                    QStringLiteral("42501"), TestCsdCerPath(), TestCsdKeyPath(), passKey}) &&
           ExecSql(
               QStringLiteral("INSERT INTO receptores (id, nameReceptor, rfc, id_regimen, domicilioFiscal, email) "
                              "VALUES (:id, :name, :rfc, (SELECT id FROM regimenes WHERE clave = :regimen), :cp, '')"),
               {0, QStringLiteral("UNIVERSIDAD ROBOTICA ESPAÑOLA"), QStringLiteral("URE180429TM6"),
                QStringLiteral("601"), QStringLiteral("86991")}) &&
           ExecSql(
               QStringLiteral("INSERT INTO receptores (id, nameReceptor, rfc, id_regimen, domicilioFiscal, email) "
                              "VALUES (:id, :name, :rfc, (SELECT id FROM regimenes WHERE clave = :regimen), :cp, '')"),
               {1, QStringLiteral("Publico en General"), QStringLiteral("XAXX010101000"), QStringLiteral("616"),
                QStringLiteral("42501")});
}

bool insertSettingsAndAdministrator() {
    QJsonObject permissions;
    // User 0's permissions: a compact JSON object whose single entry "0" is true.
    permissions.insert(QStringLiteral("0"), true);
    const QString json = QString::fromUtf8(QJsonDocument(permissions).toJson(QJsonDocument::Compact));
    // The stored password form of a user: the SHA-256 digest of its UTF-8 bytes in lower-case hex.
    const QString digest =
        QString::fromLatin1(QCryptographicHash::hash(InitialAdminPass().toUtf8(), QCryptographicHash::Sha256).toHex());
    // The settings row starts at the current schema version, with series A and folio 0.
    return ExecSql(QStringLiteral("INSERT INTO config (ver, serie, folio, json) VALUES (:ver, 'A', 0, :json)"),
                   {SchemaVersion, json}) &&
           ExecSql(QStringLiteral("INSERT INTO users (id, nameUser, pass) VALUES (0, :name, :pass)"),
                   {InitialAdminName(), digest});
}

bool fillNewDatabase() {
    // Nothing is committed unless every step succeeds, because && stops at the first false.
    TransactionScope tx;
    // Catalogues, issuer and customers come before the scripted tables, whose sample
    // locations belong to issuer 0 and customer 0.
    return tx.ok() && createBaseTables() && loadCatalogues() && CreateEmisoresTable() && CreateTiposRelacionTable() &&
           CreatePagosTables() && insertTestRows() && CreateScriptedTables() && insertSettingsAndAdministrator() &&
           CreateIndexes() && tx.commit();
}
} // namespace

QString InitialAdminName() {
    const QString name =
        IniFile(DataFile(QStringLiteral("data.ini"))).value(AdminSection, QStringLiteral("user")).trimmed();
    return name.isEmpty() ? QStringLiteral("admin") : name;
}

QString InitialAdminPass() {
    const QString pass =
        IniFile(DataFile(QStringLiteral("data.ini"))).value(AdminSection, QStringLiteral("pass")).trimmed();
    return pass.isEmpty() ? QStringLiteral("admin") : pass;
}

bool CreateNewDatabase(const QString &path) {
    // An existing file is never overwritten or filled, even when it is empty.
    if (QFileInfo::exists(path)) {
        DebugLog(QStringLiteral("[DB] a file is already there, no new database: ") + path);
        return false;
    }
    // The seal files are copied first because the test issuer row stores their paths.
    if (!CopyTestCsdFiles() || !CreateDatabaseFile(path)) {
        DebugLog(QStringLiteral("[DB] cannot create ") + path);
        return false;
    }
    const bool ok = fillNewDatabase();
    // Closed whether or not filling succeeded, and before a failed file is removed.
    CloseDatabase();
    if (!ok) {
        QFile::remove(path);
        DebugLog(QStringLiteral("[DB] cannot create ") + path);
        return false;
    }
    DebugLog(QStringLiteral("[DB] new database created"));
    return true;
}
