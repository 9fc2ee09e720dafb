#pragma once

#include <QString>
#include <QStringList>

// The schema version every database is brought to.
inline const QString SchemaVersion = QStringLiteral("3.0");

// Brings an older database (version text "major.minor") up to "3.0". Runs in one transaction:
// on any failure nothing is changed, the error box has been shown and the result is false.
// Files without the system's own tables are refused unchanged.
bool MigrateDatabase(const QString &version);

// Schema checks and column changes of the upgrade. Table and column names must be plain
// identifiers; anything else is refused (false) without touching the database.
bool ColumnExists(const QString &table, const QString &column);
bool HasTable(const QString &table);
bool HasColumn(const QString &table, const QString &column);
// True only when the ALTER ran and succeeded: false for a missing table, a column already
// present, or a rejected statement. A column with a default is added NOT NULL, so its
// rows read back under the strict null rule.
bool AddColumn(const QString &table, const QString &column, const QString &defaultValue, const QString &type);
bool DropColumn(const QString &table, const QString &column);
bool RenameColumn(const QString &table, const QString &oldName, const QString &newName);

// Points the test issuer (id 0) at the tax authority's test seal files in the data folder.
// Part of the issuer store; it lives here because the upgrade runs it.
void ResetEmisorPruebasCsd();
QString TestCsdCerPath();
QString TestCsdKeyPath();
// Copies the test seal files from the program into the data folder where they are missing.
bool CopyTestCsdFiles();

// One table that the upgrade creates from embedded scripts, in creation order.
struct ScriptedTable {
    const char *table;
    const char *tableScript;  // "TABLE ..."
    const char *insertScript; // "INSERT ..." or nullptr
};
const QList<ScriptedTable> &ScriptedTables();

// Pieces shared with the new-database creator, so both end with the same schema. Each runs
// its statements through the storage routines and returns false at the first failure.
bool CreateEmisoresTable();
bool CreateTiposRelacionTable(); // with its seven rows
bool CreatePagosTables();        // pagos_totales and pagos
bool CreateScriptedTables();     // the sixteen scripted tables that are missing, with their rows
bool CreateIndexes();            // the lookup indexes of the invoice list and of an invoice's lines
