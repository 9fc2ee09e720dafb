/*
 * Tests the SQL access layer against a small throwaway SQLite file built with the raw sqlite3 API,
 * so the layer under test never prepares its own data. The Database fixture creates a config table
 * holding version 3.0 plus general and parent/child tables, opens the file and clears the
 * Recorder. The tests then inspect the Recorder's list of shown error boxes and its busy-depth
 * counters. The cases cover parameter binding, strict row conversions, error reporting, foreign
 * keys, blob transfer, transaction scopes, which files OpenDatabase accepts, behaviour with no
 * open database, and secret encryption.
 */
#include <cctype>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <sqlite3.h>

#include "storage/Global.h"
#include "storage/Secrets.h"
#include "storage/database.h"
#include "tests/TestSupport.h"

namespace {
// Writes a raw SQLite file outside the layer under test.
void makeRawDb(const QString &path, const char *sql) {
    // ASSERT_ macros in a void helper only return from the helper, so the calling test keeps
    // running after a setup failure. When sqlite3_exec reports an error, its text is streamed into
    // the failure message.
    sqlite3 *db = nullptr;
    ASSERT_EQ(sqlite3_open(QFile::encodeName(path).constData(), &db), SQLITE_OK);
    char *err = nullptr;
    ASSERT_EQ(sqlite3_exec(db, sql, nullptr, nullptr, &err), SQLITE_OK) << (err ? err : "");
    sqlite3_close(db);
}

class Database : public ::testing::Test {
protected:
    void SetUp() override {
        path = dir.filePath(QStringLiteral("t.db"));
        // The config row with version '3.0' is the form OpenDatabase accepts. Table t has one
        // column per storage class, and child rows cascade when their parent is deleted.
        makeRawDb(path, "CREATE TABLE config (id INTEGER PRIMARY KEY, ver TEXT);"
                        "INSERT INTO config (ver) VALUES ('3.0');"
                        "CREATE TABLE t (id INTEGER PRIMARY KEY AUTOINCREMENT, a TEXT, b INTEGER, c REAL, d BLOB);"
                        "CREATE TABLE parent (id INTEGER PRIMARY KEY);"
                        "CREATE TABLE child (id INTEGER PRIMARY KEY, id_parent INTEGER REFERENCES parent(id) "
                        "ON DELETE CASCADE);");
        ASSERT_TRUE(OpenDatabase(path));
        // Clearing after the open leaves only the errors raised by the test body.
        Recorder().clear();
    }
    void TearDown() override { CloseDatabase(); }
    QTemporaryDir dir;
    QString path;
};
} // namespace

TEST_F(Database, aNameUsedManyTimesTakesOneArgument) {
    // There are ten uses of :x and one of :y, yet two arguments are enough. Each distinct name is
    // bound once, in order of first appearance, which gives a, then b, then nine more a.
    const QString sql = QStringLiteral("SELECT :x || :y || :x || :x || :x || :x || :x || :x || :x || :x || :x");
    EXPECT_EQ(QueryValue(sql, {QStringLiteral("a"), QStringLiteral("b")}).toString(), QStringLiteral("abaaaaaaaaa"));
    EXPECT_TRUE(Recorder().errors().isEmpty());
}

TEST_F(Database, missingArgumentsBindNullAndExtraArgumentsFail) {
    // Only :a gets an argument; the unbound :b becomes NULL and the insert still succeeds.
    ASSERT_TRUE(ExecSql(QStringLiteral("INSERT INTO t (a, b) VALUES (:a, :b)"), {QStringLiteral("x")}));
    EXPECT_TRUE(QueryValue(QStringLiteral("SELECT b FROM t")).isNull());

    // Two arguments for one placeholder make the call fail with a single save-error box and insert
    // nothing, so the count stays at 1.
    EXPECT_FALSE(ExecSql(QStringLiteral("INSERT INTO t (a) VALUES (:a)"), {QStringLiteral("y"), 2}));
    EXPECT_EQ(Recorder().errors(), QStringList{DbText::SaveError});
    EXPECT_EQ(QueryValue(QStringLiteral("SELECT COUNT(*) FROM t")).toInt(), 1);
}

TEST_F(Database, valueKindsBindAsStored) {
    // The invalid QVariant binds as NULL, the bool as integer 1, Money as a real and QByteArray as
    // a blob.
    ASSERT_TRUE(ExecSql(QStringLiteral("INSERT INTO t (a, b, c, d) VALUES (:a, :b, :c, :d)"),
                        {QVariant(), true, QVariant::fromValue(Money::fromRaw(12345)), QByteArray("x")}));
    const TQueryRow r = QueryRow(QStringLiteral("SELECT typeof(a) ta, b, typeof(c) tc, c, typeof(d) td FROM t"));
    EXPECT_EQ(r.toText(QStringLiteral("ta")), QStringLiteral("null"));
    EXPECT_EQ(r.toInt(QStringLiteral("b")), 1);
    EXPECT_EQ(r.toText(QStringLiteral("tc")), QStringLiteral("real"));
    EXPECT_EQ(r.toMoney(QStringLiteral("c")), Money::fromRaw(12345));
    EXPECT_EQ(r.toText(QStringLiteral("td")), QStringLiteral("blob"));

    const float rate = 0.106667f;
    // The comparison is exact, so the float must come through the real column and toFloat
    // unchanged.
    ASSERT_TRUE(ExecSql(QStringLiteral("UPDATE t SET c = :c"), {QVariant::fromValue(rate)}));
    EXPECT_EQ(QueryRow(QStringLiteral("SELECT c FROM t")).toFloat(QStringLiteral("c")), rate);
}

TEST_F(Database, strictNullAndKeyRules) {
    ASSERT_TRUE(ExecSql(QStringLiteral("INSERT INTO t (a, b, c) VALUES (NULL, 5, 1.23456)")));
    const TQueryRow r = QueryRow(QStringLiteral("SELECT a, b AS idEmisor, c FROM t"));
    // Text and int conversions of NULL throw instead of yielding empty text or zero; only
    // toVariant reports the NULL.
    EXPECT_THROW(r.toText(QStringLiteral("a")), DbConversionError);
    EXPECT_THROW(r.toInt(QStringLiteral("a")), DbConversionError);
    EXPECT_TRUE(r.toVariant(QStringLiteral("a")).isNull());
    EXPECT_EQ(r.toInt(QStringLiteral("idEmisor")), 5);
    // Row keys follow the AS alias and are case-sensitive.
    EXPECT_THROW(r.toInt(QStringLiteral("idemisor")), DbKeyNotFound);
    // The value is rounded to four decimals: 1.23456 is raw 12345.6, which becomes 12346.
    EXPECT_EQ(r.toMoney(QStringLiteral("c")), Money::fromRaw(12346));

    TQueryRow dup;
    dup.insert(QStringLiteral("k"), 1);
    // A row may not hold the same key twice.
    EXPECT_THROW(dup.insert(QStringLiteral("k"), 2), DbDuplicateKey);

    // When no row matches, the query gives a null value and an empty row, and reading any key from
    // the empty row throws DbKeyNotFound.
    EXPECT_TRUE(QueryValue(QStringLiteral("SELECT a FROM t WHERE id = -5")).isNull());
    const TQueryRow none = QueryRow(QStringLiteral("SELECT a FROM t WHERE id = -5"));
    EXPECT_TRUE(none.isEmpty());
    EXPECT_THROW(none.toText(QStringLiteral("a")), DbKeyNotFound);
}

// Each failing query shows one box: QueryValue uses the generic error text, while QueryRow and
// QueryRows use the query error text. The busy depth rises during the calls and is back at zero
// afterwards, so the busy marker is balanced even on failure.
TEST_F(Database, failingQueriesShowTheirBoxAndReturnEmpty) {
    EXPECT_TRUE(QueryValue(QStringLiteral("SELECT nope FROM t")).isNull());
    EXPECT_TRUE(QueryRow(QStringLiteral("SELECT nope FROM t")).isEmpty());
    EXPECT_TRUE(QueryRows(QStringLiteral("SELECT nope FROM t")).isEmpty());
    EXPECT_EQ(Recorder().errors(), (QStringList{DbText::Error, DbText::QueryError, DbText::QueryError}));
    EXPECT_EQ(Recorder().busyDepth, 0);
    EXPECT_GT(Recorder().maxBusyDepth, 0);
}

TEST_F(Database, failingStatementLogsSqlButNeverValues) {
    QStringList log;
    // The sink captures log lines so the test can check that only the SQL text is logged, never
    // the bound value.
    SetDebugLogSink([&](const QString &l) { log << l; });
    ExecSql(QStringLiteral("INSERT INTO nowhere (a) VALUES (:secret)"), {QStringLiteral("hunter2")});
    // Resetting the sink stops later code from writing into a lambda that refers to this test's
    // local list.
    SetDebugLogSink({});
    ASSERT_FALSE(log.isEmpty());
    EXPECT_TRUE(log.join(QLatin1Char('\n')).contains(QStringLiteral("nowhere")));
    EXPECT_FALSE(log.join(QLatin1Char('\n')).contains(QStringLiteral("hunter2")));
}

// The cascade and the reference check hold even though each statement runs in its own call, so
// foreign-key enforcement is on for the connection itself.
TEST_F(Database, foreignKeysCascadeAcrossSeparateCalls) {
    ASSERT_TRUE(ExecSql(QStringLiteral("INSERT INTO parent (id) VALUES (1)")));
    ASSERT_TRUE(ExecSql(QStringLiteral("INSERT INTO child (id, id_parent) VALUES (1, 1)")));
    ASSERT_TRUE(ExecSql(QStringLiteral("DELETE FROM parent WHERE id = 1")));
    EXPECT_EQ(QueryValue(QStringLiteral("SELECT COUNT(*) FROM child")).toInt(), 0);
    // Parent 99 does not exist, so this insert is rejected.
    EXPECT_FALSE(ExecSql(QStringLiteral("INSERT INTO child (id, id_parent) VALUES (2, 99)")));
}

TEST_F(Database, everyConnectionZeroesFreedSpace) {
    // secure_delete must read 1 on every connection opened through OpenDatabase.
    EXPECT_EQ(QueryValue(QStringLiteral("PRAGMA secure_delete")).toInt(), 1);
}

TEST_F(Database, anInsertWhoseCommitFailsReturnsNoId) {
    // A deferred foreign key is checked when the autocommit transaction ends, after the
    // RETURNING row has already been produced.
    ASSERT_TRUE(ExecSql(QStringLiteral("CREATE TABLE late (id INTEGER PRIMARY KEY, id_parent INTEGER REFERENCES "
                                       "parent(id) DEFERRABLE INITIALLY DEFERRED)")));
    // The RETURNING row produces an id before the commit fails. QueryValue must still return null
    // and show one generic error box, and the count of 0 below confirms the row was not kept.
    EXPECT_TRUE(QueryValue(QStringLiteral("INSERT INTO late (id_parent) VALUES (99) RETURNING id")).isNull());
    EXPECT_EQ(Recorder().errors(), QStringList{DbText::Error});
    EXPECT_EQ(QueryValue(QStringLiteral("SELECT COUNT(*) FROM late")).toInt(), 0);
}

TEST_F(Database, amountsOutsideTheMoneyRangeDoNotConvert) {
    ASSERT_TRUE(ExecSql(QStringLiteral("INSERT INTO t (c) VALUES (1e300)")));
    // SQLite stores 1e300 as a valid real, but it is far outside what Money can hold, so the
    // conversion throws DbConversionError.
    EXPECT_THROW(QueryRow(QStringLiteral("SELECT c FROM t")).toMoney(QStringLiteral("c")), DbConversionError);
}

TEST_F(Database, blobsRoundTripBytesAndSplitLines) {
    // Eleven bytes with an embedded NUL and every line-ending style. The file round trip must be
    // byte-exact, must not stop at the NUL and must not translate line ends.
    const QByteArray bytes("a\0b\r\nc\rd\ne", 11);
    const QString src = dir.filePath(QStringLiteral("src.bin"));
    {
        QFile f(src);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(bytes);
    }
    // RETURNING supplies the new row's id for the blob calls.
    const int id = QueryValue(QStringLiteral("INSERT INTO t (a) VALUES ('x') RETURNING id")).toInt();
    ASSERT_TRUE(SaveFileToBlob(QStringLiteral("t"), QStringLiteral("d"), src, id));
    const QString out = dir.filePath(QStringLiteral("out.bin"));
    LoadBlobToFile(QStringLiteral("t"), QStringLiteral("d"), out, id);
    QFile f(out);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_EQ(f.readAll(), bytes);

    ASSERT_TRUE(ExecSql(QStringLiteral("UPDATE t SET d = :d"), {QByteArray("one\r\ntwo\rthree\nfour\r\n")}));
    // CRLF, CR and LF each end one line, and the trailing CRLF adds no empty last entry.
    EXPECT_EQ(
        LoadBlobToStrings(QStringLiteral("t"), QStringLiteral("d"), id),
        (QStringList{QStringLiteral("one"), QStringLiteral("two"), QStringLiteral("three"), QStringLiteral("four")}));

    // A missing source file empties the column; a missing row leaves an empty file.
    ASSERT_TRUE(SaveFileToBlob(QStringLiteral("t"), QStringLiteral("d"), dir.filePath(QStringLiteral("none")), id));
    EXPECT_TRUE(QueryValue(QStringLiteral("SELECT d FROM t")).isNull());
    // Row 999 does not exist; the output file is still written, just empty, and no box appears.
    LoadBlobToFile(QStringLiteral("t"), QStringLiteral("d"), out, 999);
    EXPECT_EQ(QFileInfo(out).size(), 0);
    EXPECT_TRUE(Recorder().errors().isEmpty());

    // Names formatted into SQL must be plain identifiers.
    EXPECT_FALSE(SaveFileToBlob(QStringLiteral("t; DROP TABLE t"), QStringLiteral("d"), src, id));
    EXPECT_TRUE(TableExists(QStringLiteral("t")));
}

TEST_F(Database, failedStatementInsideScopeRollsBackTheWholeScope) {
    {
        TransactionScope tx;
        ASSERT_TRUE(tx.ok());
        ASSERT_TRUE(ExecSql(QStringLiteral("INSERT INTO t (a) VALUES ('kept?')")));
        EXPECT_EQ(QueryValue(QStringLiteral("SELECT COUNT(*) FROM t")).toInt(), 1);
        // A failing statement inside the scope marks it failed, so commit returns false and
        // leaving the scope also rolls back the earlier insert.
        EXPECT_FALSE(ExecSql(QStringLiteral("INSERT INTO nowhere VALUES (1)")));
        EXPECT_FALSE(tx.commit());
    }
    EXPECT_EQ(QueryValue(QStringLiteral("SELECT COUNT(*) FROM t")).toInt(), 0);

    {
        TransactionScope tx;
        ASSERT_TRUE(ExecSql(QStringLiteral("INSERT INTO t (a) VALUES ('one')")));
        {
            // The savepoint wraps a child insert that fails because parent 77 does not exist. The
            // failure is undone at the savepoint, so the outer transaction stays ok and commits
            // the 'one' row.
            SavepointScope sp(QStringLiteral("optional_rows"));
            ExecSql(QStringLiteral("INSERT INTO child (id, id_parent) VALUES (5, 77)"));
        }
        EXPECT_TRUE(tx.ok());
        EXPECT_TRUE(tx.commit());
    }
    EXPECT_EQ(QueryValue(QStringLiteral("SELECT COUNT(*) FROM t")).toInt(), 1);

    {
        // A scope left without commit rolls back, so the count stays at 1.
        TransactionScope tx;
        ASSERT_TRUE(ExecSql(QStringLiteral("INSERT INTO t (a) VALUES ('dropped')")));
    }
    EXPECT_EQ(QueryValue(QStringLiteral("SELECT COUNT(*) FROM t")).toInt(), 1);
}

namespace {
// One row of the open-database table. expected is the result OpenDatabase must return, and
// boxShown says whether any error box may appear.
struct OpenCase {
    const char *name;
    const char *setup; // SQL for a raw SQLite file; "-" for none, "text" for a text file
    bool expected;
    bool boxShown;
};
// Lets gtest print the case name in failure messages instead of raw struct bytes.
void PrintTo(const OpenCase &c, std::ostream *os) {
    *os << c.name;
}
class OpenDatabaseCases : public ::testing::TestWithParam<OpenCase> {};
} // namespace

TEST_P(OpenDatabaseCases, opensOnlyUsableDatabases) {
    const OpenCase &c = GetParam();
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("db.db"));
    // Holds the file's bytes before the open, so a rejected open can be checked not to have
    // changed the file.
    QByteArray before;
    if (QByteArray(c.setup) == "text") {
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("not a database at all, just some text\n");
    } else if (QByteArray(c.setup) != "-") {
        makeRawDb(path, c.setup);
    }
    if (QFile::exists(path)) {
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::ReadOnly));
        before = f.readAll();
    }
    EXPECT_EQ(OpenDatabase(path), c.expected) << c.name;
    EXPECT_EQ(!Recorder().errors().isEmpty(), c.boxShown) << c.name;
    // A path that had no file must still have none, so an open never creates a database there. A
    // rejected existing file must be byte-identical and leave no database path set.
    if (before.isEmpty()) {
        EXPECT_FALSE(QFile::exists(path)) << c.name;
    } else if (!c.expected) {
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::ReadOnly));
        EXPECT_EQ(f.readAll(), before) << c.name;
        EXPECT_TRUE(DatabasePath().isEmpty());
    }
    // Closing after each case keeps an accepted database from carrying over into the next case.
    CloseDatabase();
}

// Only a config table holding the version '3.0' opens. A file without a config table is turned
// away without a box. A text file, or a config table whose version is missing, null or malformed,
// shows a box.
INSTANTIATE_TEST_SUITE_P(
    Table, OpenDatabaseCases,
    ::testing::Values(
        OpenCase{"missing path", "-", false, false}, OpenCase{"text file", "text", false, true},
        OpenCase{"no config", "CREATE TABLE other (id INTEGER);", false, false},
        OpenCase{"version 3.0", "CREATE TABLE config (ver TEXT); INSERT INTO config VALUES ('3.0');", true, false},
        OpenCase{"no version row", "CREATE TABLE config (ver TEXT);", false, true},
        OpenCase{"version 3", "CREATE TABLE config (ver TEXT); INSERT INTO config VALUES ('3');", false, true},
        OpenCase{"version a.b", "CREATE TABLE config (ver TEXT); INSERT INTO config VALUES ('a.b');", false, true},
        OpenCase{"null version", "CREATE TABLE config (ver TEXT); INSERT INTO config VALUES (NULL);", false, true}),
    [](const ::testing::TestParamInfo<OpenCase> &info) {
        // "missing path" -> "missingPath"
        std::string out;
        // Spaces and dots are dropped and the next character is upper-cased, so "version a.b"
        // becomes "versionAB".
        bool upper = false;
        for (const char *p = info.param.name; *p; ++p) {
            if (*p == ' ' || *p == '.') {
                upper = true;
                continue;
            }
            out += upper ? char(std::toupper(static_cast<unsigned char>(*p))) : *p;
            upper = false;
        }
        return out;
    });

// With no connection, the query routines return empty results and show no box. LoadBlobToFile
// alone shows the no-connection box, and it creates no file.
TEST(DatabaseAbsent, routinesReturnEmptyWithoutADatabase) {
    CloseDatabase();
    EXPECT_TRUE(QueryValue(QStringLiteral("SELECT 1")).isNull());
    EXPECT_FALSE(ExecSql(QStringLiteral("SELECT 1")));
    EXPECT_TRUE(QueryRows(QStringLiteral("SELECT 1")).isEmpty());
    EXPECT_TRUE(LoadBlobToStrings(QStringLiteral("t"), QStringLiteral("d"), 1).isEmpty());
    EXPECT_TRUE(Recorder().errors().isEmpty());
    QTemporaryDir dir;
    const QString target = dir.filePath(QStringLiteral("x"));
    LoadBlobToFile(QStringLiteral("t"), QStringLiteral("d"), target, 1);
    EXPECT_EQ(Recorder().errors(), QStringList{DbText::NoConnection});
    EXPECT_FALSE(QFile::exists(target));
}

TEST(Secrets, encryptedAtRestAndLegacyPlainReadAsIs) {
    TempDataFolder data;
    const QString stored = EncryptSecret(QStringLiteral("12345678a"));
    EXPECT_TRUE(stored.startsWith(QStringLiteral("enc1:")));
    EXPECT_FALSE(stored.contains(QStringLiteral("12345678a")));
    EXPECT_NE(stored, EncryptSecret(QStringLiteral("12345678a"))); // fresh nonce each time
    EXPECT_EQ(DecryptSecret(stored), QStringLiteral("12345678a"));
    // A value without the enc1: prefix is returned unchanged, so secrets stored in plain text
    // still read back.
    EXPECT_EQ(DecryptSecret(QStringLiteral("legacy plain")), QStringLiteral("legacy plain"));
    // In QFile::Permissions, 0x0077 covers the group and other bits, so the key file must be
    // accessible to its owner only.
    EXPECT_EQ(QFile::permissions(DataFile(QStringLiteral("secret.key"))) & 0x0077, 0);

    QString tampered = stored;
    // Offset 5 skips the "enc1:" prefix. Changing one character of the ciphertext must make
    // decryption return empty text rather than altered text.
    const int at = 5 + 20; // inside the ciphertext, clear of Base64 padding bits
    tampered[at] = tampered[at] == QLatin1Char('A') ? QLatin1Char('B') : QLatin1Char('A');
    EXPECT_TRUE(DecryptSecret(tampered).isEmpty());
}
