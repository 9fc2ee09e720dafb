/*
 * Creates and upgrades the program's SQLite schema. Fixed statements create the issuer,
 * relation-type and payment tables, and ScriptedTables lists further tables built from embedded
 * scripts, some with seed rows. The column helpers check identifiers and the current state first,
 * so a change already made is skipped and a step can run again over a partly upgraded file.
 * MigrateDatabase parses the stored major.minor version and runs steps 1, 2 and 3 from that point
 * inside one transaction. It then adds the indexes and writes the new version before committing.
 */
#include "storage/Schema.h"

#include <QDir>
#include <QFile>
#include <QRegularExpression>

#include "resources/Resources.h"
#include "storage/Global.h"
#include "storage/database.h"

namespace {
const QString CsdCer = QStringLiteral("EKU9003173C9.cer");
const QString CsdKey = QStringLiteral("EKU9003173C9.key");

// In the issuer table, the regime column becomes null when the referenced catalogue row is
// deleted.
const QString CreateEmisores = QStringLiteral(
    "CREATE TABLE emisores (id         INTEGER PRIMARY KEY AUTOINCREMENT NOT NULL,nameEmisor TEXT    NOT "
    "NULL,rfc        TEXT    NOT NULL,id_regimen INTEGER,lugarExpedicion TEXT NOT NULL,pathCer    TEXT    DEFAULT "
    "(''),pathKey    TEXT    DEFAULT (''),passKey    TEXT    DEFAULT (''),FOREIGN KEY (id_regimen) REFERENCES "
    "regimenes (id) ON UPDATE CASCADE ON DELETE SET NULL )");

const QString CreateTiposRelacion = QStringLiteral(
    "CREATE TABLE tiposRelacion (id INTEGER PRIMARY KEY AUTOINCREMENT NOT NULL UNIQUE, clave TEXT NOT NULL, name "
    "TEXT NOT NULL)");

// Seeds seven relation types with codes 01 through 07.
const QString InsertTiposRelacion =
    QStringLiteral("INSERT INTO tiposRelacion (clave, name) VALUES "
                   "('01', 'Nota de crédito de los documentos relacionados'), "
                   "('02', 'Nota de débito de los documentos relacionados'), "
                   "('03', 'Devolución de mercancía sobre facturas o traslados previos'), "
                   "('04', 'Sustitución de los CFDI previos'), "
                   "('05', 'Traslados de mercancías facturados previamente'), "
                   "('06', 'Factura generada por los traslados previos'), "
                   "('07', 'CFDI por aplicación de anticipo')");

// Holds one row of totals per payment document; pagos rows reference it and are deleted along with
// it.
const QString CreatePagosTotales = QStringLiteral(
    "CREATE TABLE pagos_totales (id INTEGER PRIMARY KEY AUTOINCREMENT NOT NULL UNIQUE, "
    "version TEXT NOT NULL DEFAULT '2.0', "
    "totalRetencionesIva REAL NOT NULL DEFAULT 0, totalRetencionesIsr REAL NOT NULL DEFAULT 0, "
    "totalTrasladosBaseIva16 REAL NOT NULL DEFAULT 0, totalTrasladosImpuestoIva16 REAL NOT NULL DEFAULT 0, "
    "totalTrasladosBaseIva8 REAL NOT NULL DEFAULT 0, totalTrasladosImpuestoIva8 REAL NOT NULL DEFAULT 0, "
    "totalTrasladosBaseIva0 REAL NOT NULL DEFAULT 0, totalTrasladosBaseIvaExento REAL NOT NULL DEFAULT 0, "
    "montoTotalPagos REAL NOT NULL DEFAULT 0)");

const QString CreatePagos = QStringLiteral(
    "CREATE TABLE pagos (id INTEGER PRIMARY KEY AUTOINCREMENT NOT NULL UNIQUE, "
    "id_pagoTotales INTEGER NOT NULL REFERENCES pagos_totales (id) ON DELETE CASCADE ON UPDATE CASCADE, "
    "fechaPago TEXT NOT NULL DEFAULT (''), formaDePagoP TEXT NOT NULL DEFAULT ('02'), "
    "monedaP TEXT NOT NULL DEFAULT ('MXN'), tipoCambioP REAL NOT NULL DEFAULT (1), monto REAL NOT NULL DEFAULT (0), "
    "idDocumento TEXT NOT NULL DEFAULT (''), serie TEXT NOT NULL DEFAULT (''), folio TEXT NOT NULL DEFAULT (''), "
    "monedaDR TEXT NOT NULL DEFAULT ('MXN'), equivalenciaDR REAL NOT NULL DEFAULT (1), "
    "numParcialidad INTEGER NOT NULL DEFAULT (1), impSaldoAnt REAL NOT NULL DEFAULT (0), "
    "impPagado REAL NOT NULL DEFAULT (0), impSaldoInsoluto REAL NOT NULL DEFAULT (0), "
    "objetoImpDR TEXT NOT NULL DEFAULT ('02'), "
    "retencionesBaseIva REAL NOT NULL DEFAULT (0), retencionesTasaIva REAL NOT NULL DEFAULT (0), "
    "retencionesImpuestoIva REAL NOT NULL DEFAULT (0), retencionesBaseIsr REAL NOT NULL DEFAULT (0), "
    "retencionesTasaIsr REAL NOT NULL DEFAULT (0), retencionesImpuestoIsr REAL NOT NULL DEFAULT (0), "
    "trasladosBaseIva16 REAL NOT NULL DEFAULT (0), trasladosImpuestoIva16 REAL NOT NULL DEFAULT (0), "
    "trasladosBaseIva8 REAL NOT NULL DEFAULT (0), trasladosImpuestoIva8 REAL NOT NULL DEFAULT (0), "
    "trasladosBaseIva0 REAL NOT NULL DEFAULT (0), trasladosBaseIvaExento REAL NOT NULL DEFAULT (0))");

// A column that a step adds: name, default text, declared type.
struct NewColumn {
    // AddColumn pastes the default text and the type into ALTER TABLE, after checking both.
    const char *name;
    const char *defaultValue;
    const char *type;
};

// Turns the fixed C strings in these tables into QStrings as UTF-8.
QString L(const char *s) {
    return QString::fromUtf8(s);
}

// The sample rows of the Carta Porte tables may need row 0 of their owner; without it they
// are left out instead of failing the upgrade.
struct SampleOwner {
    const char *table;
    const char *owner;
};
// Tables with no owner still run in a savepoint, so a failure of their seed rows is not fatal
// either.
constexpr SampleOwner SampleOwners[] = {
    {"autotransportesCatalogo", nullptr},
    {"figurasTransporteCatalogo", nullptr},
    {"emisor_ubicaciones", "emisores"},
    {"receptor_ubicaciones", "receptores"},
};

// Linear lookup; nullptr means the table's seed script is not a sample, so its failure fails the
// caller.
const SampleOwner *sampleOf(const QString &table) {
    for (const auto &s : SampleOwners)
        if (table == QLatin1String(s.table))
            return &s;
    return nullptr;
}

bool rowZeroExists(const QString &table) {
    // A missing owner table counts as having no row 0. The name is pasted into the SQL and comes
    // only from SampleOwners.
    if (!HasTable(table))
        return false;
    const QVariant v = QueryValue(QStringLiteral("SELECT EXISTS(SELECT 1 FROM %1 WHERE id = 0)").arg(table));
    // A null result from a failed query also counts as no row.
    return !v.isNull() && v.toLongLong() != 0;
}

bool runScript(const QString &name) {
    const QString sql = SqlScript(name);
    // An empty or blank script counts as missing and shows the save error.
    if (sql.trimmed().isEmpty()) {
        DebugLog(QStringLiteral("[DB] embedded script missing: ") + name);
        ShowError(DbText::SaveError);
        return false;
    }
    return ExecSql(sql);
}

// Runs a sample-row script inside a savepoint, so that its failure leaves the upgrade going.
void runSampleScript(const SampleOwner &sample, const QString &name) {
    // When the owner row is absent, this logs and returns without touching the database.
    if (sample.owner && !rowZeroExists(L(sample.owner))) {
        DebugLog(
            QStringLiteral("[DB] no row 0 in %1: sample rows of %2 left out").arg(L(sample.owner), L(sample.table)));
        return;
    }
    SavepointScope savepoint(QStringLiteral("sample_rows"));
    // Success needs both the script and the savepoint's release; otherwise everything the script
    // did is rolled back to the savepoint.
    if (runScript(name) && savepoint.release())
        return;
    savepoint.rollback();
    DebugLog(QStringLiteral("[DB] sample rows of %1 left out").arg(L(sample.table)));
}

bool isNumberLiteral(const QString &text) {
    // Accepts an optional minus, digits and an optional fraction: "465" and "-0.5" pass, while
    // ".5", "+1" and "1e3" do not.
    static const QRegularExpression re(QStringLiteral("^-?[0-9]+(\\.[0-9]+)?$"));
    return re.match(text).hasMatch();
}

// The steps below stop at the first failed statement: inside the upgrade's transaction a failure
// dooms the whole upgrade, and going on would only pile up more boxes.

bool step1(const TransactionScope &tx) {
    const NewColumn columns[] = {{"serie", "A", "text"}, {"folio", "0", "integer"}};
    for (const auto &c : columns) {
        // AddColumn also returns false when the column already exists, so failure is read from
        // tx.ok() and added only picks the log line.
        const bool added = AddColumn(QStringLiteral("config"), L(c.name), L(c.defaultValue), L(c.type));
        if (!tx.ok())
            return false;
        DebugLog(
            added ? QStringLiteral("[DB] added column config.%1 %2 = %3").arg(L(c.name), L(c.type), L(c.defaultValue))
                  : QStringLiteral("[DB] column config.%1 already exists").arg(L(c.name)));
    }
    if (TableExists(QStringLiteral("emisores"))) {
        DebugLog(QStringLiteral("[DB] table emisores already exists"));
        // An existing table is no failure; the result only reports whether the transaction is
        // still usable.
        return tx.ok();
    }
    if (!tx.ok() || !CreateEmisoresTable())
        return false;
    DebugLog(QStringLiteral("[DB] created table emisores"));
    return true;
}

bool addColumns(const TransactionScope &tx, const QString &table, std::initializer_list<NewColumn> columns) {
    for (const auto &c : columns) {
        // The helper's result is ignored because false may only mean there was nothing to do;
        // tx.ok() shows a real failure.
        AddColumn(table, L(c.name), L(c.defaultValue), L(c.type));
        if (!tx.ok())
            return false;
    }
    return true;
}

bool dropColumns(const TransactionScope &tx, const QString &table, std::initializer_list<const char *> columns) {
    for (const char *c : columns) {
        DropColumn(table, L(c));
        if (!tx.ok())
            return false;
    }
    return true;
}

bool step2(const TransactionScope &tx) {
    const QString config = QStringLiteral("config");
    const QString facturas = QStringLiteral("facturas");
    const QString conceptos = QStringLiteral("conceptos");

    // Each create runs only when its table is missing, so the step can run again.
    if (!TableExists(QStringLiteral("tiposRelacion")) && (!tx.ok() || !CreateTiposRelacionTable()))
        return false;
    if (!TableExists(QStringLiteral("pagos_totales")) && (!tx.ok() || !ExecSql(CreatePagosTotales)))
        return false;
    if (!TableExists(QStringLiteral("pagos")) && (!tx.ok() || !ExecSql(CreatePagos)))
        return false;
    if (!tx.ok())
        return false;

    // Drops run before adds, and both skip columns already in the wanted state.
    if (!dropColumns(tx, config, {"userPruebas", "passPruebas"}) ||
        !addColumns(tx, config,
                    {{"isTicketPdf", "0", "INTEGER"},
                     {"ticketPrinter", "", "TEXT"},
                     {"isTicketDescriptionLines", "0", "INTEGER"},
                     {"ticketCharsCount", "40", "INTEGER"},
                     {"sender", "", "TEXT"},
                     {"email", "", "TEXT"},
                     {"host", "", "TEXT"},
                     {"port", "465", "INTEGER"},
                     {"passEmail", "", "TEXT"},
                     {"isSsl", "1", "INTEGER"}}))
        return false;

    if (!dropColumns(tx, QStringLiteral("emisores"),
                     {"passPac", "email", "passEmail", "smtp", "port", "isSsl", "isTls"}))
        return false;

    if (!addColumns(tx, facturas,
                    {{"cfdiRelacionado", "", "TEXT"},
                     {"tipoRelacion", "", "TEXT"},
                     {"totalImpuestosRetenidos", "0", "REAL"},
                     {"motivoCancelacion", "", "TEXT"},
                     {"fechaCancelacion", "", "TEXT"},
                     {"folioSustitucion", "", "TEXT"},
                     {"acuseCancelacion", "", "TEXT"},
                     {"pac", "MF", "TEXT"}}))
        return false;
    // Added by hand because AddColumn cannot declare a foreign key.
    if (!ColumnExists(facturas, QStringLiteral("id_pagoTotales")) &&
        (!tx.ok() || !ExecSql(QStringLiteral("ALTER TABLE facturas ADD id_pagoTotales INTEGER REFERENCES "
                                             "pagos_totales (id) ON DELETE CASCADE ON UPDATE CASCADE"))))
        return false;
    if (!tx.ok())
        return false;

    const std::pair<const char *, const char *> renames[] = {{"base", "baseIva"},
                                                             {"tipoFactor", "tipoFactorIva"},
                                                             {"tasaOCuota", "tasaOCuotaIva"},
                                                             {"importeImp", "importeIva"}};
    for (const auto &r : renames) {
        // A column already renamed no longer has its old name, so RenameColumn does nothing and
        // the loop goes on.
        RenameColumn(conceptos, L(r.first), L(r.second));
        if (!tx.ok())
            return false;
    }

    // The old flag decides the tax object code of every existing line, once: only in the run
    // that adds the column, and only while the flag is still there to read.
    const bool objetoImpAdded =
        AddColumn(conceptos, QStringLiteral("objetoImp"), QStringLiteral("02"), QStringLiteral("TEXT"));
    if (!tx.ok())
        return false;
    // Example: a line with isObjetoImp 0 becomes 01 and any nonzero value becomes 02. In a later
    // run the column is not added again, so the conversion does not repeat.
    if (objetoImpAdded && HasColumn(conceptos, QStringLiteral("isObjetoImp")) &&
        !ExecSql(QStringLiteral("UPDATE conceptos SET objetoImp = CASE WHEN isObjetoImp THEN '02' ELSE '01' END")))
        return false;
    if (!tx.ok())
        return false;

    // isObjetoImp is dropped only here, after the conversion above has read it.
    return addColumns(tx, conceptos,
                      {{"isIva", "1", "INTEGER"},
                       {"isIsrRet", "0", "INTEGER"},
                       {"baseIsrRet", "0", "REAL"},
                       {"tipoFactorIsrRet", "", "TEXT"},
                       {"tasaOCuotaIsrRet", "0", "REAL"},
                       {"importeIsrRet", "0", "REAL"},
                       {"isIvaRet", "0", "INTEGER"},
                       {"baseIvaRet", "0", "REAL"},
                       {"tipoFactorIvaRet", "", "TEXT"},
                       {"tasaOCuotaIvaRet", "0", "REAL"},
                       {"importeIvaRet", "0", "REAL"},
                       {"numeroPedimento", "", "TEXT"}}) &&
           dropColumns(tx, conceptos, {"impuesto", "isObjetoImp"});
}

bool step3(const TransactionScope &tx) {
    // Points row 0's seal paths at the data folder and copies the files there; neither result
    // stops the step.
    if (HasTable(QStringLiteral("emisores"))) {
        ResetEmisorPruebasCsd();
        CopyTestCsdFiles();
    }
    if (!tx.ok())
        return false;
    // cartasPorte may not exist yet at this point; CreateScriptedTables below creates it when it
    // is missing.
    if (!ColumnExists(QStringLiteral("facturas"), QStringLiteral("id_cartaPorte")) &&
        (!tx.ok() || !ExecSql(QStringLiteral("ALTER TABLE facturas ADD id_cartaPorte INTEGER REFERENCES cartasPorte "
                                             "(id) ON DELETE CASCADE ON UPDATE CASCADE"))))
        return false;
    // CreateScriptedTables skips tables already present, so only the missing ones and their seed
    // rows are added.
    return tx.ok() && CreateScriptedTables() && tx.ok();
}

bool parseVersion(const QString &version, uint &major, uint &minor) {
    // Each part has at most nine digits, so it fits a uint: "2.0" gives 2 and 0, while "3", "v3.0"
    // and "3.0.1" are refused.
    static const QRegularExpression form(QStringLiteral("^([0-9]{1,9})\\.([0-9]{1,9})$"));
    const auto m = form.match(version);
    if (!m.hasMatch())
        return false;
    major = m.captured(1).toUInt();
    minor = m.captured(2).toUInt();
    return true;
}

// Only a file that has the system's own tables is upgraded; any other SQLite file is left alone.
bool isSystemDatabase() {
    // All four core tables and the column config.ver must be present.
    for (const char *t : {"config", "facturas", "conceptos", "users"})
        if (!HasTable(L(t)))
            return false;
    return ColumnExists(QStringLiteral("config"), QStringLiteral("ver"));
}
} // namespace

const QList<ScriptedTable> &ScriptedTables() {
    // Tables are created in this order, and entries with no insert script get no seed rows. The
    // last four entries seed only through runSampleScript.
    static const QList<ScriptedTable> tables = {
        {"ubicacionesPolo", "TABLE UBICACIONESPOLO", "INSERT UBICACIONESPOLO"},
        {"tiposMateria", "TABLE TIPOSMATERIA", "INSERT TIPOSMATERIA"},
        {"tiposPermiso", "TABLE TIPOSPERMISO", "INSERT TIPOSPERMISO"},
        {"configsAutotransporte", "TABLE CONFIGSAUTOTRANSPORTE", "INSERT CONFIGSAUTOTRANSPORTE"},
        {"subTiposRem", "TABLE SUBTIPOSREM", "INSERT SUBTIPOSREM"},
        {"figurasTransporte", "TABLE FIGURASTRANSPORTE", "INSERT FIGURASTRANSPORTE"},
        {"regimenesAduaneros", "TABLE REGIMENESADUANEROS", "INSERT REGIMENESADUANEROS"},
        {"cartasPorte", "TABLE CARTASPORTE", nullptr},
        {"ubicacionesCP", "TABLE UBICACIONESCP", nullptr},
        {"mercanciasCP", "TABLE MERCANCIASCP", nullptr},
        {"cantidadesTransportaCP", "TABLE CANTIDADESTRANSPORTACP", nullptr},
        {"regimenesAduanerosCP", "TABLE REGIMENESADUANEROSCP", nullptr},
        {"autotransportesCatalogo", "TABLE AUTOTRANSPORTESCATALOGO", "INSERT AUTOTRANSPORTESCATALOGO"},
        {"figurasTransporteCatalogo", "TABLE FIGURASTRANSPORTECATALOGO", "INSERT FIGURASTRANSPORTECATALOGO"},
        {"emisor_ubicaciones", "TABLE EMISOR_UBICACIONES", "INSERT EMISOR_UBICACIONES"},
        {"receptor_ubicaciones", "TABLE RECEPTOR_UBICACIONES", "INSERT RECEPTOR_UBICACIONES"},
    };
    return tables;
}

bool ColumnExists(const QString &table, const QString &column) {
    // The table name is bound rather than pasted, and exactly one matching row counts.
    const QVariant v = QueryValue(QStringLiteral("SELECT COUNT(*) FROM pragma_table_info(:table) WHERE name = :name"),
                                  {table, column});
    return !v.isNull() && v.toLongLong() == 1;
}

bool HasTable(const QString &table) {
    const QVariant v =
        QueryValue(QStringLiteral("SELECT COUNT(*) FROM sqlite_master WHERE name = :nameTable"), {table});
    return !v.isNull() && v.toLongLong() > 0;
}

bool HasColumn(const QString &table, const QString &column) {
    if (!IsSqlIdentifier(table))
        return false;
    for (const TQueryRow &row : QueryRows(QStringLiteral("PRAGMA table_info(%1)").arg(table)))
        if (row.contains(QStringLiteral("name")) && row.value(QStringLiteral("name")).toString() == column)
            return true;
    return false;
}

bool AddColumn(const QString &table, const QString &column, const QString &defaultValue, const QString &type) {
    if (!IsSqlIdentifier(table) || !IsSqlIdentifier(column) || !IsSqlIdentifier(type))
        return false;
    // The comparison ignores case, so both "text" and "TEXT" get the quoted default.
    const bool isText = type.compare(QLatin1String("TEXT"), Qt::CaseInsensitive) == 0;
    if (!isText && !defaultValue.isEmpty() && !isNumberLiteral(defaultValue))
        return false;
    // Returns false without any change when the table is missing or already has the column; the
    // steps rely on this so they can run again.
    if (!TableExists(table) || HasColumn(table, column))
        return false;
    // Example: config, port, "465", INTEGER gives ALTER TABLE config ADD port INTEGER NOT NULL
    // DEFAULT (465).
    QString sql = QStringLiteral("ALTER TABLE %1 ADD %2 %3").arg(table, column, type);
    if (isText) {
        QString quoted = defaultValue;
        // Single quotes are doubled so the default stays one SQL string literal.
        quoted.replace(QLatin1Char('\''), QStringLiteral("''"));
        sql += QStringLiteral(" NOT NULL DEFAULT ('%1')").arg(quoted);
    } else if (!defaultValue.isEmpty()) {
        sql += QStringLiteral(" NOT NULL DEFAULT (%1)").arg(defaultValue);
    }
    return ExecSql(sql);
}

bool DropColumn(const QString &table, const QString &column) {
    if (!IsSqlIdentifier(table) || !IsSqlIdentifier(column))
        return false;
    // A missing table or column returns false without executing anything.
    if (!TableExists(table) || !HasColumn(table, column))
        return false;
    return ExecSql(QStringLiteral("ALTER TABLE %1 DROP %2").arg(table, column));
}

bool RenameColumn(const QString &table, const QString &oldName, const QString &newName) {
    if (!IsSqlIdentifier(table) || !IsSqlIdentifier(oldName) || !IsSqlIdentifier(newName))
        return false;
    if (!TableExists(table) || !HasColumn(table, oldName))
        return false;
    return ExecSql(QStringLiteral("ALTER TABLE %1 RENAME COLUMN %2 TO %3").arg(table, oldName, newName));
}

QString TestCsdCerPath() {
    // Uses native separators, so on Windows the stored paths hold backslashes.
    return QDir::toNativeSeparators(DataFile(CsdCer));
}
QString TestCsdKeyPath() {
    return QDir::toNativeSeparators(DataFile(CsdKey));
}

void ResetEmisorPruebasCsd() {
    // Changes only issuer 0, the test issuer; the result is not returned.
    ExecSql(QStringLiteral("UPDATE emisores SET pathCer = :pathCer,pathKey = :pathKey WHERE id = 0"),
            {TestCsdCerPath(), TestCsdKeyPath()});
}

bool CopyTestCsdFiles() {
    if (!EnsureDataFolder())
        return false;
    bool ok = true;
    for (const QString &name : {CsdCer, CsdKey}) {
        const QString target = DataFile(name);
        // An existing file is kept and never overwritten.
        if (QFile::exists(target))
            continue;
        const QByteArray data = ReadResource(QStringLiteral(":/csd/") + name);
        QFile out(target);
        if (data.isEmpty() || !out.open(QIODevice::WriteOnly) || out.write(data) != data.size()) {
            DebugLog(QStringLiteral("[DB] cannot copy the test seal file ") + name);
            // A partly written file is removed; the loop still tries the other file, and ok
            // reports whether any copy failed.
            out.remove();
            ok = false;
        }
    }
    return ok;
}

bool CreateEmisoresTable() {
    return ExecSql(CreateEmisores);
}

bool CreateTiposRelacionTable() {
    // Creates the table and then its seed rows; the seed runs only when the create succeeded.
    return ExecSql(CreateTiposRelacion) && ExecSql(InsertTiposRelacion);
}

bool CreatePagosTables() {
    return ExecSql(CreatePagosTotales) && ExecSql(CreatePagos);
}

bool CreateScriptedTables() {
    for (const ScriptedTable &t : ScriptedTables()) {
        const QString table = L(t.table);
        // A table that is already present is skipped along with its seed script, so seed rows are
        // added only when their table is created.
        if (HasTable(table))
            continue;
        if (!runScript(L(t.tableScript)))
            return false;
        if (!t.insertScript)
            continue;
        if (const SampleOwner *sample = sampleOf(table)) {
            // Sample seeds never make this function fail; other seeds do.
            runSampleScript(*sample, L(t.insertScript));
        } else if (!runScript(L(t.insertScript))) {
            return false;
        }
    }
    return true;
}

// Selecting an invoice reads its lines and the list filters by date: without these every
// call scans the whole table.
bool CreateIndexes() {
    // IF NOT EXISTS lets both the new-database path and every upgrade call this.
    return ExecSql(QStringLiteral("CREATE INDEX IF NOT EXISTS idx_conceptos_factura ON conceptos (id_factura)")) &&
           ExecSql(QStringLiteral("CREATE INDEX IF NOT EXISTS idx_facturas_fecha ON facturas (fechaExpedicion)"));
}

bool MigrateDatabase(const QString &version) {
    uint major = 0;
    uint minor = 0;
    // A version that cannot be parsed stops the upgrade before any transaction starts.
    if (!parseVersion(version, major, minor)) {
        DebugLog(QStringLiteral("[DB] schema version is not major.minor: ") + version);
        ShowError(DbText::Error);
        return false;
    }
    TransactionScope tx;
    if (!tx.ok())
        return false;
    // Returning here leaves the transaction uncommitted.
    if (!isSystemDatabase()) {
        DebugLog(QStringLiteral("[DB] not a database of this program: not upgraded"));
        return false;
    }
    DebugLog(QStringLiteral("[DB] upgrading schema from ") + version);

    // Version 0.x is treated as 1.0, so it runs every step.
    if (major == 0) {
        major = 1;
        minor = 0;
    }
    // Each block moves the version on, so the steps chain: "1.0" runs steps 1, 2 and 3, "2.0" runs
    // 2 and 3, "2.1" runs only 3, and "1.5" starts at step 2.
    if (major == 1 && minor == 0 && !step1(tx)) {
        DebugLog(QStringLiteral("[DB] upgrade failed in step 1; nothing was changed"));
        return false;
    }
    if (major == 1) {
        major = 2;
        minor = 0;
    }
    if (major == 2 && minor == 0 && !step2(tx)) {
        DebugLog(QStringLiteral("[DB] upgrade failed in step 2; nothing was changed"));
        return false;
    }
    // Every version below 3, whatever its minor part, gets step 3.
    if (major < 3 && !step3(tx)) {
        DebugLog(QStringLiteral("[DB] upgrade failed in step 3; nothing was changed"));
        return false;
    }
    // The indexes and the version write happen before the commit, so a failure here leaves the
    // upgrade uncommitted.
    if (!CreateIndexes() || !ExecSql(QStringLiteral("UPDATE config SET ver = :appVer"), {SchemaVersion}) ||
        !tx.commit()) {
        DebugLog(QStringLiteral("[DB] upgrade failed writing the version; nothing was changed"));
        return false;
    }
    DebugLog(QStringLiteral("[DB] schema upgraded to ") + SchemaVersion);
    return true;
}
