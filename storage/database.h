#pragma once

#include <QByteArray>
#include <QDateTime>
#include <QList>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <QVariantList>
#include <stdexcept>
#include <utility>
#include <vector>

#include "storage/Money.h"

// Errors of the record builders: a key the row does not hold, a duplicate key, or a
// value that cannot become the field (a NULL into anything but a QVariant field).
class DbError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};
class DbKeyNotFound : public DbError {
public:
    using DbError::DbError;
};
class DbDuplicateKey : public DbError {
public:
    using DbError::DbError;
};
class DbConversionError : public DbError {
public:
    using DbError::DbError;
};

// One result row: ordered (column order), keys compared case-sensitively.
// Reading a missing key throws DbKeyNotFound, so an empty row fails at its first read.
class TQueryRow {
public:
    void insert(const QString &key, const QVariant &value); // throws DbDuplicateKey
    bool isEmpty() const { return m_cols.empty(); }
    int size() const { return int(m_cols.size()); }
    bool contains(const QString &key) const;
    QStringList keys() const;
    const QVariant &value(const QString &key) const; // throws DbKeyNotFound

    // Strict conversions: a NULL throws DbConversionError.
    QString toText(const QString &key) const;
    int32_t toInt(const QString &key) const;
    int64_t toInt64(const QString &key) const;
    uint32_t toUInt32(const QString &key) const;
    bool toBool(const QString &key) const;
    Money toMoney(const QString &key) const; // rounded to four decimals
    float toFloat(const QString &key) const;
    double toDouble(const QString &key) const;
    QDateTime toDateTime(const QString &key) const;
    QByteArray toBlob(const QString &key) const;
    // The value as it is; NULL stays a null QVariant.
    QVariant toVariant(const QString &key) const { return value(key); }

private:
    friend struct TQueryRowBuilder;
    std::vector<std::pair<QString, QVariant>> m_cols;
};

using TQueryRows = QList<TQueryRow>;

// Fixed texts of the failure boxes.
namespace DbText {
inline const QString Error = QStringLiteral("Error con la base de datos");
inline const QString SaveError = QStringLiteral("Error al guardar en la base de datos");
inline const QString QueryError = QStringLiteral("Error al consultar la base de datos");
inline const QString NoConnection = QStringLiteral("No existe conexión con la base de datos");
} // namespace DbText

// Statement parameters are bound by position to the distinct :names of the SQL text in
// order of first appearance (sqlite's own numbering). Missing arguments bind NULL; extra
// arguments fail the statement. QString -> TEXT, integers and bool -> INTEGER,
// Money/float/double -> REAL, QByteArray -> BLOB, QDateTime -> "yyyy-MM-dd hh:mm:ss",
// a null or invalid QVariant -> NULL.
//
// Every routine catches its own failures: it shows the fixed box, writes SQLite's message
// and the SQL text (never the values) to the debug log, and returns the empty result.
bool OpenDatabase(const QString &path);
// Forgets the database (as before the first open).
void CloseDatabase();
// Creates an empty SQLite file at `path`, which must not exist yet, and makes it the database
// in use without OpenDatabase's checks; the new-database creator fills it. False when the file
// exists or cannot be created.
bool CreateDatabaseFile(const QString &path);
// The path of the database in use, empty when none.
QString DatabasePath();
QVariant QueryValue(const QString &sql, const QVariantList &params = {});
bool ExecSql(const QString &sql, const QVariantList &params = {});
TQueryRow QueryRow(const QString &sql, const QVariantList &params = {});
TQueryRows QueryRows(const QString &sql, const QVariantList &params = {});
bool SaveFileToBlob(const QString &table, const QString &column, const QString &path, int id);
void LoadBlobToFile(const QString &table, const QString &column, const QString &target, int id);
QStringList LoadBlobToStrings(const QString &table, const QString &column, int id);
bool TableExists(const QString &table);
// True for a plain SQL identifier; names formatted into SQL must pass this.
bool IsSqlIdentifier(const QString &name);

// Holds one connection open with BEGIN IMMEDIATE; while it lives every routine runs on it.
// A statement that fails inside the scope dooms it: commit() then rolls back and returns
// false. Leaving the scope without commit() rolls back. A scope opened inside another
// joins it (only the outermost one commits).
class TransactionScope {
public:
    TransactionScope();
    ~TransactionScope();
    TransactionScope(const TransactionScope &) = delete;
    TransactionScope &operator=(const TransactionScope &) = delete;

    bool ok() const; // began and nothing failed so far
    bool commit();
    void rollback();

private:
    bool m_outer = false;
    bool m_done = false;
};

// A savepoint inside an active scope: a failure inside it, once rolled back to the
// savepoint, does not doom the outer scope. release() keeps the work.
class SavepointScope {
public:
    explicit SavepointScope(const QString &name);
    ~SavepointScope();
    SavepointScope(const SavepointScope &) = delete;
    SavepointScope &operator=(const SavepointScope &) = delete;

    bool ok() const;
    bool release();
    void rollback();

private:
    QString m_name;
    bool m_began = false;
    bool m_done = false;
    bool m_failedBefore = false;
};

bool InTransaction();
