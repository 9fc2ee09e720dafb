/*
 * Wraps SQLite for the rest of the program: one remembered database path, typed row objects, and
 * routines that each run one statement. Every routine goes through withStatement, which shows the
 * busy cursor, takes a Connection, runs the body and turns a Failure or DbError into a log line
 * and an error box. Outside a transaction each call opens and closes its own connection. A
 * TransactionScope puts one shared connection in g_tx, which every call reuses until the outermost
 * scope commits or rolls back. OpenDatabase or CreateDatabaseFile must succeed before any routine
 * finds a database.
 */
#include "storage/database.h"

#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <optional>
#include <sqlite3.h>

#include "storage/Global.h"
#include "storage/Schema.h"
#include "storage/UiHooks.h"

// ---- Query row -------------------------------------------------------------------

void TQueryRow::insert(const QString &key, const QVariant &value) {
    // Names are kept in insertion order and looked up by linear search; a second column of the
    // same name throws rather than hiding the first.
    if (contains(key))
        throw DbDuplicateKey("duplicate column in row: " + key.toStdString());
    m_cols.emplace_back(key, value);
}

bool TQueryRow::contains(const QString &key) const {
    for (const auto &c : m_cols)
        if (c.first == key)
            return true;
    return false;
}

QStringList TQueryRow::keys() const {
    QStringList out;
    for (const auto &c : m_cols)
        out << c.first;
    return out;
}

// Returns a reference into the row, valid only while the row lives; an unknown name throws
// DbKeyNotFound rather than giving an empty value.
const QVariant &TQueryRow::value(const QString &key) const {
    for (const auto &c : m_cols)
        if (c.first == key)
            return c.second;
    throw DbKeyNotFound("field not found: " + key.toStdString());
}

namespace {
// SQL NULL arrives from columnValue as a null QVariant; every typed reader below goes through
// here, so NULL always throws.
const QVariant &notNull(const TQueryRow &row, const QString &key) {
    const QVariant &v = row.value(key);
    if (v.isNull())
        throw DbConversionError("NULL cannot be converted: " + key.toStdString());
    return v;
}

[[noreturn]] void badValue(const QString &key, const char *what) {
    throw DbConversionError(std::string("value of ") + key.toStdString() + " is not " + what);
}

// Accepts the integer and bool types as they are, and a double only when it is whole (3.0 gives 3,
// 3.5 throws). Text is read after trimming (" 42 " gives 42); anything else, blobs included,
// throws.
int64_t integerOf(const QVariant &v, const QString &key) {
    switch (v.typeId()) {
    case QMetaType::LongLong:
    case QMetaType::Int:
    case QMetaType::Bool:
        return v.toLongLong();
    case QMetaType::Double: {
        const double d = v.toDouble();
        if (d != double(int64_t(d)))
            badValue(key, "an integer");
        return int64_t(d);
    }
    case QMetaType::QString: {
        bool ok = false;
        const qlonglong n = v.toString().trimmed().toLongLong(&ok);
        if (!ok)
            badValue(key, "an integer");
        return n;
    }
    default:
        badValue(key, "an integer");
    }
}

// Unlike integerOf, a bool is refused here; text is trimmed and parsed, so "1.5" reads as 1.5 and
// "abc" throws.
double doubleOf(const QVariant &v, const QString &key) {
    switch (v.typeId()) {
    case QMetaType::LongLong:
    case QMetaType::Int:
    case QMetaType::Double:
        return v.toDouble();
    case QMetaType::QString: {
        bool ok = false;
        const double d = v.toString().trimmed().toDouble(&ok);
        if (!ok)
            badValue(key, "a number");
        return d;
    }
    default:
        badValue(key, "a number");
    }
}
} // namespace

// A blob is decoded as UTF-8; a double is written with 15 significant digits, so 0.1 reads as
// "0.1".
QString TQueryRow::toText(const QString &key) const {
    const QVariant &v = notNull(*this, key);
    if (v.typeId() == QMetaType::QByteArray)
        return QString::fromUtf8(v.toByteArray());
    if (v.typeId() == QMetaType::Double)
        return QString::number(v.toDouble(), 'g', 15);
    return v.toString();
}

int32_t TQueryRow::toInt(const QString &key) const {
    const int64_t n = integerOf(notNull(*this, key), key);
    if (n < INT32_MIN || n > INT32_MAX)
        badValue(key, "a 32-bit integer");
    return int32_t(n);
}

int64_t TQueryRow::toInt64(const QString &key) const {
    return integerOf(notNull(*this, key), key);
}

uint32_t TQueryRow::toUInt32(const QString &key) const {
    const int64_t n = integerOf(notNull(*this, key), key);
    if (n < 0 || n > int64_t(UINT32_MAX))
        badValue(key, "an unsigned 32-bit integer");
    return uint32_t(n);
}

bool TQueryRow::toBool(const QString &key) const {
    return integerOf(notNull(*this, key), key) != 0;
}

Money TQueryRow::toMoney(const QString &key) const {
    const double d = doubleOf(notNull(*this, key), key);
    if (!FitsMoney(d))
        badValue(key, "an amount");
    return Money::fromDouble(d);
}

float TQueryRow::toFloat(const QString &key) const {
    return float(doubleOf(notNull(*this, key), key));
}

double TQueryRow::toDouble(const QString &key) const {
    return doubleOf(notNull(*this, key), key);
}

QDateTime TQueryRow::toDateTime(const QString &key) const {
    const QVariant &v = notNull(*this, key);
    if (v.typeId() == QMetaType::QString) {
        const QDateTime dt = ParseFechaSql(v.toString());
        if (!dt.isValid())
            badValue(key, "a date and time");
        return dt;
    }
    // Rounds to the nearest millisecond, away from zero at a half. Example: 1.5 days gives
    // 1899-12-31 12:00, and -0.25 gives 1899-12-29 18:00.
    if (v.typeId() == QMetaType::Double || v.typeId() == QMetaType::LongLong) {
        // A day count since 1899-12-30, as older files may hold.
        const double days = v.toDouble();
        const QDateTime base(QDate(1899, 12, 30), QTime(0, 0));
        return base.addMSecs(qint64(days * 86400000.0 + (days >= 0 ? 0.5 : -0.5)));
    }
    badValue(key, "a date and time");
}

// Text is handed back as its UTF-8 bytes, so a value stored as TEXT still reads as a blob.
QByteArray TQueryRow::toBlob(const QString &key) const {
    const QVariant &v = notNull(*this, key);
    if (v.typeId() == QMetaType::QString)
        return v.toString().toUtf8();
    return v.toByteArray();
}

// ---- Connection ------------------------------------------------------------------

namespace {
// g_path is the current file. g_known is set only after a connection to it has opened, and no
// routine outside a transaction gets a connection while it is false.
QString g_path;
bool g_known = false;

// The one connection of the open transaction, shared by every routine until the outermost scope
// ends. depth counts the nested scopes; failed records any failed statement or inner rollback, and
// makes the outer commit roll back.
struct ActiveTransaction {
    sqlite3 *db = nullptr;
    int depth = 0;
    bool failed = false;
};
ActiveTransaction g_tx;

struct Failure {
    QString message;
};

// Opens g_path without SQLITE_OPEN_CREATE, so a missing file fails instead of becoming an empty
// database; a busy database is retried for up to five seconds.
sqlite3 *openConnection(QString *error) {
    sqlite3 *db = nullptr;
    const int rc = sqlite3_open_v2(QFile::encodeName(g_path).constData(), &db, SQLITE_OPEN_READWRITE, nullptr);
    if (rc != SQLITE_OK) {
        if (error)
            *error = db ? QString::fromUtf8(sqlite3_errmsg(db)) : QStringLiteral("cannot open");
        sqlite3_close_v2(db);
        return nullptr;
    }
    sqlite3_busy_timeout(db, 5000);
    sqlite3_extended_result_codes(db, 1);
    // Foreign keys are off by default in SQLite: every connection switches them on. Freed
    // space is zeroed so that a password replaced by its encrypted form leaves no copy behind
    // (not every SQLite build does that by default).
    if (sqlite3_exec(db, "PRAGMA foreign_keys = ON; PRAGMA secure_delete = ON", nullptr, nullptr, nullptr) !=
        SQLITE_OK) {
        if (error)
            *error = QString::fromUtf8(sqlite3_errmsg(db));
        sqlite3_close_v2(db);
        return nullptr;
    }
    return db;
}

// The connection of one routine call: the transaction's, or a fresh one closed afterwards.
class Connection {
public:
    // Inside a transaction the shared connection is borrowed and not closed here. Otherwise each
    // call gets its own autocommit connection, so every statement outside a transaction commits on
    // its own.
    Connection() {
        if (g_tx.db) {
            m_db = g_tx.db;
        } else if (g_known) {
            m_db = openConnection(&m_error);
            m_owned = m_db != nullptr;
        } else {
            m_error = QStringLiteral("no database");
        }
    }
    ~Connection() {
        if (m_owned)
            sqlite3_close_v2(m_db);
    }
    sqlite3 *db() const { return m_db; }
    const QString &error() const { return m_error; }

private:
    sqlite3 *m_db = nullptr;
    bool m_owned = false;
    QString m_error;
};

// Returns false for a type it cannot bind, which runStatement turns into a failure; an invalid or
// null QVariant binds SQL NULL.
bool bindValue(sqlite3_stmt *st, int index, const QVariant &v) {
    if (!v.isValid() || v.isNull())
        return sqlite3_bind_null(st, index) == SQLITE_OK;
    if (v.userType() == qMetaTypeId<Money>())
        return sqlite3_bind_double(st, index, v.value<Money>().toDouble()) == SQLITE_OK;
    switch (v.typeId()) {
    case QMetaType::Bool:
        return sqlite3_bind_int64(st, index, v.toBool() ? 1 : 0) == SQLITE_OK;
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::Short:
    case QMetaType::UShort:
    case QMetaType::Char:
    case QMetaType::SChar:
    case QMetaType::UChar:
    case QMetaType::Long:
    case QMetaType::ULong:
        return sqlite3_bind_int64(st, index, v.toLongLong()) == SQLITE_OK;
    // Values above INT64_MAX are refused rather than wrapped to negative numbers.
    case QMetaType::ULongLong:
        if (v.toULongLong() > uint64_t(INT64_MAX))
            return false;
        return sqlite3_bind_int64(st, index, v.toLongLong()) == SQLITE_OK;
    case QMetaType::Double:
        return sqlite3_bind_double(st, index, v.toDouble()) == SQLITE_OK;
    case QMetaType::Float:
        return sqlite3_bind_double(st, index, double(v.toFloat())) == SQLITE_OK;
    case QMetaType::QString: {
        const QByteArray u = v.toString().toUtf8();
        return sqlite3_bind_text(st, index, u.constData(), int(u.size()), SQLITE_TRANSIENT) == SQLITE_OK;
    }
    case QMetaType::QByteArray: {
        const QByteArray b = v.toByteArray();
        // An empty array is bound with a non-null pointer, so it stores a zero-length blob, not
        // NULL.
        return sqlite3_bind_blob(st, index, b.isEmpty() ? "" : b.constData(), int(b.size()), SQLITE_TRANSIENT) ==
               SQLITE_OK;
    }
    case QMetaType::QDateTime: {
        // Dates and times are stored as text: a date time in FormatFechaSql's form, a plain date
        // as yyyy-MM-dd.
        const QByteArray u = FormatFechaSql(v.toDateTime()).toUtf8();
        return sqlite3_bind_text(st, index, u.constData(), int(u.size()), SQLITE_TRANSIENT) == SQLITE_OK;
    }
    case QMetaType::QDate: {
        const QByteArray u = v.toDate().toString(QStringLiteral("yyyy-MM-dd")).toUtf8();
        return sqlite3_bind_text(st, index, u.constData(), int(u.size()), SQLITE_TRANSIENT) == SQLITE_OK;
    }
    default:
        return false;
    }
}

// Maps SQLite's storage class to the four QVariant types the TQueryRow readers expect: qlonglong,
// double, QString and QByteArray. NULL becomes an invalid QVariant.
QVariant columnValue(sqlite3_stmt *st, int col) {
    switch (sqlite3_column_type(st, col)) {
    case SQLITE_INTEGER:
        return QVariant(qlonglong(sqlite3_column_int64(st, col)));
    case SQLITE_FLOAT:
        return QVariant(sqlite3_column_double(st, col));
    case SQLITE_TEXT:
        return QVariant(QString::fromUtf8(reinterpret_cast<const char *>(sqlite3_column_text(st, col)),
                                          sqlite3_column_bytes(st, col)));
    case SQLITE_BLOB: {
        const void *p = sqlite3_column_blob(st, col);
        return QVariant(QByteArray(static_cast<const char *>(p), sqlite3_column_bytes(st, col)));
    }
    default:
        return QVariant();
    }
}

// Runs one statement; onRow is called per result row and returns false to stop.
// Throws Failure with SQLite's message.
template <typename OnRow> void runStatement(sqlite3 *db, const QString &sql, const QVariantList &params, OnRow onRow) {
    const QByteArray text = sql.toUtf8();
    sqlite3_stmt *st = nullptr;
    const char *tail = nullptr;
    // Text holding only blanks or a comment prepares to a null statement with SQLITE_OK, which is
    // reported as an empty statement.
    if (sqlite3_prepare_v2(db, text.constData(), int(text.size()), &st, &tail) != SQLITE_OK || !st) {
        const QString msg = st ? QString::fromUtf8(sqlite3_errmsg(db))
                               : (sqlite3_errcode(db) == SQLITE_OK ? QStringLiteral("empty statement")
                                                                   : QString::fromUtf8(sqlite3_errmsg(db)));
        sqlite3_finalize(st);
        throw Failure{msg};
    }
    struct Finalizer {
        sqlite3_stmt *s;
        ~Finalizer() { sqlite3_finalize(s); }
    } fin{st};
    // Only one statement is run: text after the first is allowed only when blank or a "--"
    // comment. So "SELECT 1; -- note" passes and "UPDATE a ...; UPDATE b ..." is refused.
    if (tail && !QByteArray(tail).trimmed().isEmpty() && !QByteArray(tail).trimmed().startsWith("--"))
        throw Failure{QStringLiteral("more than one statement")};
    const int count = sqlite3_bind_parameter_count(st);
    // Values are bound by position, whatever the placeholder names: the first value goes to the
    // first placeholder. Fewer values than placeholders are allowed and leave the rest NULL.
    if (params.size() > count)
        throw Failure{QStringLiteral("%1 arguments for %2 parameters").arg(params.size()).arg(count)};
    for (int i = 0; i < params.size(); ++i) {
        if (!bindValue(st, i + 1, params[i]))
            throw Failure{QStringLiteral("argument %1 cannot be bound").arg(i)};
    }
    for (;;) {
        const int rc = sqlite3_step(st);
        if (rc == SQLITE_DONE)
            return;
        // Any step result other than a row or the end, a constraint violation for example, becomes
        // a Failure with SQLite's message.
        if (rc != SQLITE_ROW)
            throw Failure{QString::fromUtf8(sqlite3_errmsg(db))};
        if (!onRow(st)) {
            // A statement that writes (INSERT ... RETURNING) is run to its end so that its
            // changes, and in autocommit mode its commit, are known to have succeeded.
            if (sqlite3_stmt_readonly(st))
                return;
            int more;
            while ((more = sqlite3_step(st)) == SQLITE_ROW) {
            }
            if (more != SQLITE_DONE)
                throw Failure{QString::fromUtf8(sqlite3_errmsg(db))};
            return;
        }
    }
}

} // namespace

// Builds the rows of one statement: the column names are read and checked once, then
// shared (implicitly) by every row.
struct TQueryRowBuilder {
    QStringList names;

    // Two result columns of the same name, as in SELECT a.id, b.id, make the check row throw
    // before any row is built.
    explicit TQueryRowBuilder(sqlite3_stmt *st) {
        const int n = sqlite3_column_count(st);
        TQueryRow check;
        for (int i = 0; i < n; ++i) {
            names << QString::fromUtf8(sqlite3_column_name(st, i));
            check.insert(names.last(), QVariant()); // throws on a duplicate name
        }
    }
    TQueryRow read(sqlite3_stmt *st) const {
        TQueryRow row;
        row.m_cols.reserve(size_t(names.size()));
        for (int i = 0; i < names.size(); ++i)
            row.m_cols.emplace_back(names[i], columnValue(st, i));
        return row;
    }
};

namespace {
// Inside a transaction any reported failure marks it failed, so the outermost commit rolls back.
// The SQL is logged on one line, and the user sees only the box text.
void reportFailure(const QString &box, const QString &message, const QString &sql) {
    if (g_tx.db)
        g_tx.failed = true;
    DebugLog(QStringLiteral("[DB] ") + message + QStringLiteral(" | SQL: ") + sql.simplified());
    ShowError(box);
}

// The shared frame: busy cursor, connection, statement, failure policy.
template <typename Body> bool withStatement(const QString &box, const QString &sql, Body body) {
    BusyCursor busy;
    Connection conn;
    // With no database recorded, the call fails silently; an open that fails on a known database
    // is reported like a statement failure.
    if (!conn.db()) {
        if (g_known)
            reportFailure(box, conn.error(), sql);
        return false;
    }
    // Besides Failure, a DbError thrown inside the body is reported the same way; other exceptions
    // pass through.
    try {
        body(conn.db());
        return true;
    } catch (const Failure &f) {
        reportFailure(box, f.message, sql);
    } catch (const DbError &e) {
        reportFailure(box, QString::fromUtf8(e.what()), sql);
    }
    return false;
}

bool execPlain(sqlite3 *db, const char *sql, QString *error) {
    char *msg = nullptr;
    if (sqlite3_exec(db, sql, nullptr, nullptr, &msg) == SQLITE_OK)
        return true;
    if (error)
        *error = QString::fromUtf8(msg ? msg : "error");
    sqlite3_free(msg);
    return false;
}
} // namespace

// "pagos_totales" passes; "1x", "a-b" and anything with a space or quote are refused, since these
// names are pasted into SQL text.
bool IsSqlIdentifier(const QString &name) {
    static const QRegularExpression re(QStringLiteral("^[A-Za-z_][A-Za-z0-9_]*$"));
    return re.match(name).hasMatch();
}

QString DatabasePath() {
    return g_known ? g_path : QString();
}

void CloseDatabase() {
    g_known = false;
    g_path.clear();
}

// Refuses an empty path or one that already exists, creates an empty file and leaves the schema to
// the caller. A file whose open failed is removed.
bool CreateDatabaseFile(const QString &path) {
    CloseDatabase();
    if (path.isEmpty() || QFileInfo::exists(path))
        return false;
    sqlite3 *db = nullptr;
    const int rc =
        sqlite3_open_v2(QFile::encodeName(path).constData(), &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr);
    if (rc != SQLITE_OK) {
        DebugLog(QStringLiteral("[DB] cannot create the file: ") +
                 (db ? QString::fromUtf8(sqlite3_errmsg(db)) : QStringLiteral("out of memory")));
        sqlite3_close_v2(db);
        QFile::remove(path);
        return false;
    }
    sqlite3_close_v2(db);
    g_path = path;
    g_known = true;
    return true;
}

bool OpenDatabase(const QString &path) {
    CloseDatabase();
    if (sqlite3_libversion_number() < 3035000) {
        DebugLog(QStringLiteral("[DB] SQLite 3.35 or newer is needed, found ") +
                 QString::fromLatin1(sqlite3_libversion()));
        ShowError(DbText::Error);
        return false;
    }
    // Never create a file: a path that names none is simply not a database.
    if (path.isEmpty() || !QFileInfo(path).isFile())
        return false;
    // g_path is set before the probe because openConnection reads it. g_known waits until the
    // probe succeeds, so a failed probe leaves no database known.
    g_path = path;
    QString error;
    sqlite3 *probe = openConnection(&error);
    if (!probe) {
        DebugLog(QStringLiteral("[DB] open failed: ") + error);
        CloseDatabase();
        return false;
    }
    sqlite3_close_v2(probe);
    g_known = true;

    // A file without the config table is closed without an error box.
    if (!TableExists(QStringLiteral("config"))) {
        CloseDatabase();
        return false;
    }
    const QVariant ver = QueryValue(QStringLiteral("SELECT ver FROM config LIMIT 1"));
    static const QRegularExpression versionForm(QStringLiteral("^[0-9]+\\.[0-9]+$"));
    const QString text = ver.isNull() ? QString() : ver.toString();
    // The version must read as digits, a dot and digits: "2.1" passes, while "2" or "v2.1" closes
    // the file with an error.
    if (ver.isNull() || !versionForm.match(text).hasMatch()) {
        DebugLog(QStringLiteral("[DB] unreadable schema version"));
        ShowError(DbText::Error);
        CloseDatabase();
        return false;
    }
    // Only "3.0" opens as it is; any other readable version goes through MigrateDatabase, and a
    // failed upgrade leaves no database open.
    if (text == QLatin1String("3.0"))
        return true;
    if (!MigrateDatabase(text)) {
        CloseDatabase();
        return false;
    }
    return true;
}

// Returns the first column of the first row and stops reading; no row, a NULL value and a failure
// all give an invalid QVariant.
QVariant QueryValue(const QString &sql, const QVariantList &params) {
    QVariant result;
    const bool ok = withStatement(DbText::Error, sql, [&](sqlite3 *db) {
        runStatement(db, sql, params, [&](sqlite3_stmt *st) {
            if (sqlite3_column_count(st) > 0)
                result = columnValue(st, 0);
            return false;
        });
    });
    return ok ? result : QVariant();
}

bool ExecSql(const QString &sql, const QVariantList &params) {
    return withStatement(DbText::SaveError, sql,
                         [&](sqlite3 *db) { runStatement(db, sql, params, [](sqlite3_stmt *) { return true; }); });
}

TQueryRow QueryRow(const QString &sql, const QVariantList &params) {
    TQueryRow row;
    const bool ok = withStatement(DbText::QueryError, sql, [&](sqlite3 *db) {
        runStatement(db, sql, params, [&](sqlite3_stmt *st) {
            row = TQueryRowBuilder(st).read(st);
            return false;
        });
    });
    return ok ? row : TQueryRow();
}

// The builder is made at the first row, so the names are read once. On a failure the rows already
// read are discarded and an empty list is returned.
TQueryRows QueryRows(const QString &sql, const QVariantList &params) {
    TQueryRows rows;
    const bool ok = withStatement(DbText::QueryError, sql, [&](sqlite3 *db) {
        std::optional<TQueryRowBuilder> builder;
        runStatement(db, sql, params, [&](sqlite3_stmt *st) {
            if (!builder)
                builder.emplace(st);
            rows.append(builder->read(st));
            return true;
        });
    });
    return ok ? rows : TQueryRows();
}

// The names are checked inside the body, so a bad one goes through the usual error box. A missing
// file stores NULL, and an unreadable one fails.
bool SaveFileToBlob(const QString &table, const QString &column, const QString &path, int id) {
    const QString sql = QStringLiteral("UPDATE %1 SET %2 = :file WHERE id = :id").arg(table, column);
    return withStatement(DbText::QueryError, sql, [&](sqlite3 *db) {
        if (!IsSqlIdentifier(table) || !IsSqlIdentifier(column))
            throw Failure{QStringLiteral("bad identifier")};
        QVariant file;
        QFile f(path);
        if (f.exists()) {
            if (!f.open(QIODevice::ReadOnly))
                throw Failure{QStringLiteral("cannot read the file")};
            file = f.readAll();
        }
        runStatement(db, sql, {file, id}, [](sqlite3_stmt *) { return true; });
    });
}

// Without any connection the box is shown here, since withStatement would fail silently.
void LoadBlobToFile(const QString &table, const QString &column, const QString &target, int id) {
    if (!g_known && !g_tx.db) {
        BusyCursor busy;
        ShowError(DbText::NoConnection);
        return;
    }
    DebugLog(target);
    // The target is opened and truncated before the query, so a failure, a missing row or a NULL
    // value all leave it empty.
    QFile out(target);
    if (!out.open(QIODevice::WriteOnly | QIODevice::Truncate)) {
        reportFailure(DbText::QueryError, QStringLiteral("cannot write ") + target, QString());
        return;
    }
    const QString sql = QStringLiteral("SELECT %1 FROM %2 WHERE id = :id").arg(column, table);
    withStatement(DbText::QueryError, sql, [&](sqlite3 *db) {
        if (!IsSqlIdentifier(table) || !IsSqlIdentifier(column))
            throw Failure{QStringLiteral("bad identifier")};
        runStatement(db, sql, {id}, [&](sqlite3_stmt *st) {
            const void *p = sqlite3_column_blob(st, 0);
            const int n = sqlite3_column_bytes(st, 0);
            if (p && n > 0 && out.write(static_cast<const char *>(p), n) != n)
                throw Failure{QStringLiteral("cannot write ") + target};
            return false;
        });
    });
}

QStringList LoadBlobToStrings(const QString &table, const QString &column, int id) {
    QStringList lines;
    if (!g_known && !g_tx.db)
        return lines;
    const QString sql = QStringLiteral("SELECT %1 FROM %2 WHERE id = :id").arg(column, table);
    withStatement(DbText::QueryError, sql, [&](sqlite3 *db) {
        if (!IsSqlIdentifier(table) || !IsSqlIdentifier(column))
            throw Failure{QStringLiteral("bad identifier")};
        runStatement(db, sql, {id}, [&](sqlite3_stmt *st) {
            // Line breaks of any style split the text, and one trailing empty line is dropped:
            // "a\r\nb\n" gives a and b. A NULL value or an empty blob gives an empty list.
            const void *p = sqlite3_column_blob(st, 0);
            const QString text = QString::fromUtf8(static_cast<const char *>(p), sqlite3_column_bytes(st, 0));
            static const QRegularExpression breaks(QStringLiteral("\r\n|\r|\n"));
            lines = text.split(breaks);
            if (!lines.isEmpty() && lines.last().isEmpty())
                lines.removeLast();
            return false;
        });
    });
    return lines;
}

bool TableExists(const QString &table) {
    const QVariant v =
        QueryValue(QStringLiteral("SELECT EXISTS(SELECT 1 FROM sqlite_master WHERE tbl_name = :p0)"), {table});
    return !v.isNull() && v.toLongLong() != 0;
}

// ---- Transactions ----------------------------------------------------------------

bool InTransaction() {
    return g_tx.db != nullptr;
}

// A nested scope only raises the depth and shares the outer transaction. The outermost scope opens
// a dedicated connection and takes the write lock at once with BEGIN IMMEDIATE. If that fails, the
// scope is finished: ok() is false and commit() returns false.
TransactionScope::TransactionScope() {
    if (g_tx.db) {
        ++g_tx.depth;
        return;
    }
    m_outer = true;
    QString error;
    if (!g_known) {
        m_done = true;
        DebugLog(QStringLiteral("[DB] transaction without a database"));
        ShowError(DbText::NoConnection);
        return;
    }
    sqlite3 *db = openConnection(&error);
    if (!db || !execPlain(db, "BEGIN IMMEDIATE", &error)) {
        if (db)
            sqlite3_close_v2(db);
        m_done = true;
        DebugLog(QStringLiteral("[DB] BEGIN failed: ") + error);
        ShowError(DbText::SaveError);
        return;
    }
    g_tx.db = db;
    g_tx.depth = 1;
    g_tx.failed = false;
}

// A scope left without a commit rolls back; for an inner scope that marks the whole transaction
// failed.
TransactionScope::~TransactionScope() {
    if (!m_done)
        rollback();
}

bool TransactionScope::ok() const {
    return !m_done && g_tx.db && !g_tx.failed;
}

// An inner commit only lowers the depth and reports whether the transaction is still sound. The
// outer one commits only when no failure is marked, otherwise it rolls everything back; either way
// it then closes the connection.
bool TransactionScope::commit() {
    if (m_done)
        return false;
    if (!m_outer) {
        m_done = true;
        --g_tx.depth;
        return !g_tx.failed;
    }
    if (g_tx.failed) {
        rollback();
        return false;
    }
    QString error;
    if (!execPlain(g_tx.db, "COMMIT", &error)) {
        DebugLog(QStringLiteral("[DB] COMMIT failed: ") + error);
        rollback();
        ShowError(DbText::SaveError);
        return false;
    }
    sqlite3_close_v2(g_tx.db);
    g_tx = ActiveTransaction{};
    m_done = true;
    return true;
}

// An inner rollback cannot undo its own statements, so it marks the transaction failed and the
// outermost commit rolls all of it back.
void TransactionScope::rollback() {
    if (m_done)
        return;
    m_done = true;
    if (!m_outer) {
        --g_tx.depth;
        g_tx.failed = true;
        return;
    }
    if (g_tx.db) {
        execPlain(g_tx.db, "ROLLBACK", nullptr);
        sqlite3_close_v2(g_tx.db);
    }
    g_tx = ActiveTransaction{};
}

// Works only inside an open transaction and with a plain identifier as its name; otherwise the
// scope is finished from the start and ok() is false. The failed flag at entry is kept so that
// rollback can clear failures made inside.
SavepointScope::SavepointScope(const QString &name) : m_name(name) {
    if (!g_tx.db || !IsSqlIdentifier(name)) {
        m_done = true;
        return;
    }
    m_failedBefore = g_tx.failed;
    QString error;
    m_began = execPlain(g_tx.db, ("SAVEPOINT " + name.toUtf8()).constData(), &error);
    if (!m_began) {
        DebugLog(QStringLiteral("[DB] SAVEPOINT failed: ") + error);
        g_tx.failed = true;
        m_done = true;
    }
}

SavepointScope::~SavepointScope() {
    if (!m_done)
        rollback();
}

bool SavepointScope::ok() const {
    return m_began && !m_done && !g_tx.failed;
}

// A failure marked after the savepoint began undoes this part instead. For example, a statement
// inside fails: release rolls back to the savepoint, restores the flag to false and returns false,
// and the outer transaction can still commit.
bool SavepointScope::release() {
    if (m_done)
        return false;
    if (g_tx.failed && !m_failedBefore) {
        rollback();
        return false;
    }
    m_done = true;
    return execPlain(g_tx.db, ("RELEASE " + m_name.toUtf8()).constData(), nullptr);
}

// ROLLBACK TO keeps the savepoint open, so RELEASE follows to remove it; the failed flag goes back
// to its value at entry.
void SavepointScope::rollback() {
    if (m_done)
        return;
    m_done = true;
    const QByteArray n = m_name.toUtf8();
    execPlain(g_tx.db, ("ROLLBACK TO " + n).constData(), nullptr);
    execPlain(g_tx.db, ("RELEASE " + n).constData(), nullptr);
    g_tx.failed = m_failedBefore;
}
