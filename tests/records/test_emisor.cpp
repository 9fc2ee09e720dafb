/*
 * Tests the issuer records. The cases cover listing with and without test mode, carrying the
 * regime key and name into listed records, keeping the key password encrypted, hiding issuers
 * whose regime is unknown, and deleting an issuer with its locations. make builds a TEmisor with
 * regime "612" looked up by its key, fixed certificate paths and a given password. names reads
 * back GetEmisores names in list order. One case opens a raw sqlite3 connection to write a row
 * that the normal connection is not used for.
 */
#include <QFile>
#include <gtest/gtest.h>
#include <sqlite3.h>

#include "records/Emisor.h"
#include "storage/Secrets.h"
#include "storage/database.h"
#include "tests/DbFixture.h"

namespace {
class Emisores : public NewDatabaseTest {
protected:
    int regimen(const char *clave) {
        // Looks up the id of a regime in the regimenes table by its key.
        return QueryValue(QStringLiteral("SELECT id FROM regimenes WHERE clave = :c"), {QLatin1String(clave)}).toInt();
    }
    TEmisor make(const QString &name, const QString &rfc, const QString &pass = QStringLiteral("clave key")) {
        TEmisor e(-1, name, rfc, regimen("612"), QString(), QString(), QStringLiteral("06000"),
                  QStringLiteral("/x/a.cer"), QStringLiteral("/x/a.key"));
        e.passKey = pass;
        return e;
    }
    QStringList names(bool includeTest) {
        QStringList out;
        for (const auto &e : GetEmisores(includeTest))
            out << e->nameEmisor;
        return out;
    }
};

TEST_F(Emisores, testIssuerIsListedOnlyInTestMode) {
    const TEmisor zeta = make(QStringLiteral("ZETA"), QStringLiteral("ZET010101AAA"));
    InsertEmisor(zeta);
    InsertEmisor(make(QStringLiteral("ALFA"), QStringLiteral("ALF010101AAA")));
    ASSERT_TRUE(ExecSql(QStringLiteral("INSERT INTO emisores (id, nameEmisor, rfc, id_regimen, lugarExpedicion) "
                                       "VALUES (-5, 'NEGATIVO', 'NEG', 1, '')")));
    // Without test mode, issuers with ids of 0 and below are left out, which hides both the seeded
    // issuer 0 and the row with id -5. Either way the list comes back ordered by name.
    EXPECT_EQ(names(false), (QStringList{QStringLiteral("ALFA"), QStringLiteral("ZETA")}));
    EXPECT_EQ(names(true), (QStringList{QStringLiteral("ALFA"), QStringLiteral("ESCUELA KEMPER URGATE"),
                                        QStringLiteral("NEGATIVO"), QStringLiteral("ZETA")}));
    EXPECT_EQ(zeta.id, -1) << "the caller stores the new id";
}

TEST_F(Emisores, listsCarryTheRegimeButNeverThePassword) {
    const int id = InsertEmisor(make(QStringLiteral("ALFA"), QStringLiteral("ALF010101AAA")));
    const auto list = GetEmisores(false);
    ASSERT_EQ(list.size(), 1);
    const TEmisor &e = *list.first();
    EXPECT_EQ(e.id, id);
    EXPECT_EQ(e.claveRegimen, QStringLiteral("612"));
    EXPECT_EQ(e.nameRegimen, QStringLiteral("Personas Físicas con Actividades Empresariales y Profesionales"));
    EXPECT_EQ(e.lugarExpedicion, QStringLiteral("06000"));
    // Listed records leave passKey empty. Only GetEmisor for a single id returns the plain
    // password.
    EXPECT_TRUE(e.passKey.isEmpty());
    EXPECT_EQ(GetEmisor(id)->passKey, QStringLiteral("clave key"));
}

TEST_F(Emisores, passwordIsStoredEncryptedAndLegacyPlainValuesStillRead) {
    const int id = InsertEmisor(make(QStringLiteral("ALFA"), QStringLiteral("ALF010101AAA")));
    const QString stored = QueryValue(QStringLiteral("SELECT passKey FROM emisores WHERE id = :id"), {id}).toString();
    EXPECT_TRUE(IsEncryptedSecret(stored));
    EXPECT_FALSE(stored.contains(QStringLiteral("clave key")));

    ASSERT_TRUE(ExecSql(QStringLiteral("UPDATE emisores SET passKey = 'vieja' WHERE id = :id"), {id}));
    EXPECT_EQ(GetEmisor(id)->passKey, QStringLiteral("vieja"));
    // A value not in encrypted form is returned as stored, and the seeded issuer 0 reads the same
    // way.
    EXPECT_EQ(GetEmisor(0)->passKey, QStringLiteral("12345678a"));
}

TEST_F(Emisores, aLegacyPlainPasswordIsEncryptedAtTheNextSave) {
    const int id = InsertEmisor(make(QStringLiteral("ALFA"), QStringLiteral("ALF010101AAA")));
    ASSERT_TRUE(ExecSql(QStringLiteral("UPDATE emisores SET passKey = 'Legacy-Key-Pa55' WHERE id = :id"), {id}));
    auto e = GetEmisor(id);
    // Clearing passKey before UpdateEmisor keeps the stored password, and the save still rewrites
    // it in encrypted form.
    e->passKey.clear();
    ASSERT_TRUE(UpdateEmisor(*e));

    const QString stored = QueryValue(QStringLiteral("SELECT passKey FROM emisores WHERE id = :id"), {id}).toString();
    EXPECT_TRUE(IsEncryptedSecret(stored));
    EXPECT_EQ(GetEmisor(id)->passKey, QStringLiteral("Legacy-Key-Pa55"));
    QFile file(dbPath());
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    // Scanning the raw file shows the plain password no longer appears anywhere in it.
    EXPECT_FALSE(file.readAll().contains("Legacy-Key-Pa55"));
}

TEST_F(Emisores, anEmptyPasswordKeepsTheStoredOne) {
    const int id = InsertEmisor(make(QStringLiteral("ALFA"), QStringLiteral("ALF010101AAA")));
    auto e = GetEmisor(id);
    e->nameEmisor = QStringLiteral("ALFA DOS");
    e->passKey.clear();
    ASSERT_TRUE(UpdateEmisor(*e));
    EXPECT_EQ(GetEmisor(id)->nameEmisor, QStringLiteral("ALFA DOS"));
    EXPECT_EQ(GetEmisor(id)->passKey, QStringLiteral("clave key"));

    // Only an empty string means keep: a single space is saved as a new password.
    e->passKey = QStringLiteral(" ");
    ASSERT_TRUE(UpdateEmisor(*e));
    EXPECT_EQ(GetEmisor(id)->passKey, QStringLiteral(" "));
}

TEST_F(Emisores, aDanglingRegimeHidesTheIssuer) {
    const int id = InsertEmisor(make(QStringLiteral("ALFA"), QStringLiteral("ALF010101AAA")));
    const int other = InsertEmisor(make(QStringLiteral("BETA"), QStringLiteral("BET010101AAA")));
    // NULL can be set through the normal connection. The unknown regime 9999 is written through a
    // separate sqlite3 connection, which leaves foreign key checks off unless they are turned on.
    ASSERT_TRUE(ExecSql(QStringLiteral("UPDATE emisores SET id_regimen = NULL WHERE id = :id"), {id}));
    {
        // A row left by a file edited without foreign keys: its regime does not exist.
        sqlite3 *raw = nullptr;
        ASSERT_EQ(sqlite3_open(QFile::encodeName(dbPath()).constData(), &raw), SQLITE_OK);
        const QByteArray sql = "UPDATE emisores SET id_regimen = 9999 WHERE id = " + QByteArray::number(other);
        EXPECT_EQ(sqlite3_exec(raw, sql.constData(), nullptr, nullptr, nullptr), SQLITE_OK);
        sqlite3_close(raw);
    }
    // Issuers whose regime is NULL or unknown drop out of lists. For them, as for an id that does
    // not exist, GetEmisor returns an empty record with id -1 and records no error.
    EXPECT_TRUE(GetEmisores(false).isEmpty());
    for (int missing : {id, other, 12345}) {
        const auto e = GetEmisor(missing);
        EXPECT_EQ(e->id, -1);
        EXPECT_EQ(e->idRegimen, -1);
        EXPECT_TRUE(e->nameEmisor.isEmpty() && e->rfc.isEmpty() && e->pathCer.isEmpty() && e->passKey.isEmpty());
    }
    EXPECT_TRUE(Recorder().errors().isEmpty());
}

TEST_F(Emisores, rfcComparisonIsExact) {
    const int id = InsertEmisor(make(QStringLiteral("ALFA"), QStringLiteral("ALF010101AAA")));
    EXPECT_TRUE(ExistsRfcEmisor(QStringLiteral("ALF010101AAA"), -1));
    EXPECT_FALSE(ExistsRfcEmisor(QStringLiteral("ALF010101AAA"), id));
    EXPECT_FALSE(ExistsRfcEmisor(QStringLiteral("alf010101aaa"), -1));
    // The id to skip belongs to the new issuer, so the seeded issuer 0 that holds this RFC is
    // still found.
    EXPECT_TRUE(ExistsRfcEmisor(QStringLiteral("EKU9003173C9"), id));
}

TEST_F(Emisores, deletingTakesTheStoredLocations) {
    const int id = InsertEmisor(make(QStringLiteral("ALFA"), QStringLiteral("ALF010101AAA")));
    ASSERT_TRUE(ExecSql(QStringLiteral("INSERT INTO emisor_ubicaciones (id_emisor) VALUES (:id), (:id)"), {id}));
    ASSERT_TRUE(DeleteEmisor(id));
    EXPECT_EQ(QueryValue(QStringLiteral("SELECT COUNT(*) FROM emisor_ubicaciones WHERE id_emisor = :id"), {id}).toInt(),
              0);
    // The two rows added for the new issuer go with it; the 2 rows left are issuer 0's seeded
    // locations.
    EXPECT_EQ(QueryValue(QStringLiteral("SELECT COUNT(*) FROM emisor_ubicaciones")).toInt(), 2) << "issuer 0's stay";
}

TEST_F(Emisores, resetOfTheTestSealFiles) {
    ASSERT_TRUE(ExecSql(QStringLiteral("UPDATE emisores SET pathCer = 'a', pathKey = 'b' WHERE id = 0")));
    // ResetEmisorPruebasCsd points issuer 0 back at the test certificate and key files. Once
    // issuer 0 is deleted, the reset inserts nothing and records no error.
    ResetEmisorPruebasCsd();
    const auto e = GetEmisor(0);
    EXPECT_EQ(e->pathCer, TestCsdCerPath());
    EXPECT_EQ(e->pathKey, TestCsdKeyPath());
    EXPECT_TRUE(e->pathCer.endsWith(QStringLiteral("EKU9003173C9.cer")));

    ASSERT_TRUE(DeleteEmisor(0));
    ResetEmisorPruebasCsd();
    EXPECT_EQ(QueryValue(QStringLiteral("SELECT COUNT(*) FROM emisores")).toInt(), 0);
    EXPECT_TRUE(Recorder().errors().isEmpty());
}

TEST_F(Emisores, builderIsStrict) {
    // An empty row lacks every column and fails with a missing-key error. A column that is present
    // but NULL fails with a conversion error.
    EXPECT_THROW(EmisorFromRow(TQueryRow()), DbKeyNotFound);
    ASSERT_TRUE(ExecSql(QStringLiteral("UPDATE emisores SET pathCer = NULL WHERE id = 0")));
    EXPECT_THROW(GetEmisores(true), DbConversionError);
}
} // namespace
