/*
 * Tests that creating a new database gives a sound schema at version 3.0 holding the seeded
 * catalogues, a test issuer, sample customers, default settings and an administrator. Most tests
 * query the database the NewDatabaseTest fixture leaves open at dbPath(). Others close it and
 * either rebuild it with CreateNewDatabase after editing data.ini, or check that creation refuses
 * an existing file or an unusable folder. The last test runs the openssl command-line tool to
 * prove that the stored seal files open with the password kept in the database.
 */
#include <QCryptographicHash>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <gtest/gtest.h>

#include "storage/Global.h"
#include "storage/IniFile.h"
#include "storage/NewDatabase.h"
#include "storage/Schema.h"
#include "storage/Secrets.h"
#include "storage/database.h"
#include "tests/DbFixture.h"

namespace {
// Reads a single-value query such as SELECT COUNT(*) as an integer, so row counts compare directly
// with the expected numbers.
qlonglong count(const QString &sql) {
    return QueryValue(sql).toLongLong();
}

QString sha256Hex(const QString &text) {
    return QString::fromLatin1(QCryptographicHash::hash(text.toUtf8(), QCryptographicHash::Sha256).toHex());
}
} // namespace

class NewDatabase : public NewDatabaseTest {};

// integrity_check answers with the single row "ok" when the file is sound, and foreign_key_check
// returns no rows when no reference dangles.
TEST_F(NewDatabase, isCurrentAndConsistent) {
    EXPECT_EQ(QueryValue(QStringLiteral("SELECT ver FROM config")).toString(), QStringLiteral("3.0"));
    EXPECT_EQ(QueryValue(QStringLiteral("PRAGMA integrity_check")).toString(), QStringLiteral("ok"));
    EXPECT_TRUE(QueryRows(QStringLiteral("PRAGMA foreign_key_check")).isEmpty());
    EXPECT_TRUE(Recorder().errors().isEmpty());
}

// Each case gives a table, its expected row count and the clave at its lowest and highest id. A
// catalogue that is truncated, padded or seeded out of order therefore changes one of the three
// checks.
TEST_F(NewDatabase, holdsCataloguesInPublishedOrderAndSeeds) {
    struct Case {
        const char *table;
        int rows;
        const char *first;
        const char *last;
    };
    const Case cases[] = {
        {"regimenes", 19, "601", "626"},
        {"formasPago", 22, "01", "99"},
        {"metodosPago", 2, "PUE", "PPD"},
        {"usosCfdi", 24, "G01", "CN01"},
        {"periodos", 5, "01", "05"},
        {"meses", 18, "01", "18"},
        {"tiposRelacion", 7, "01", "07"},
        {"ubicacionesPolo", 6, "01", "06"},
        {"tiposMateria", 5, "01", "05"},
        {"tiposPermiso", 26, "TPAF01", "TPXX00"},
        {"configsAutotransporte", 34, "VL", "GPLATD"},
        {"subTiposRem", 31, "CTR001", "CTR032"},
        {"figurasTransporte", 5, "01", "05"},
        {"regimenesAduaneros", 10, "IMD", "TRA"},
    };
    for (const Case &c : cases) {
        // Failures inside the loop would otherwise not say which table they came from.
        SCOPED_TRACE(c.table);
        const QString t = QString::fromLatin1(c.table);
        // The table name is spliced into the SQL text, but it only ever comes from the fixed list
        // above.
        EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM %1").arg(t)), c.rows);
        EXPECT_EQ(QueryValue(QStringLiteral("SELECT clave FROM %1 ORDER BY id LIMIT 1").arg(t)).toString(),
                  QLatin1String(c.first));
        EXPECT_EQ(QueryValue(QStringLiteral("SELECT clave FROM %1 ORDER BY id DESC LIMIT 1").arg(t)).toString(),
                  QLatin1String(c.last));
    }
    // The accented name checks that non-ASCII text survives the seed script as UTF-8.
    EXPECT_EQ(QueryValue(QStringLiteral("SELECT nameRegimen FROM regimenes WHERE clave = '622'")).toString(),
              QStringLiteral("Actividades Agrícolas, Ganaderas, Silvícolas y Pesqueras"));
    // Placeholder rows with id 0: the issuer 0 has two seeded locations and customer 0 has one.
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM autotransportesCatalogo WHERE id = 0")), 1);
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM figurasTransporteCatalogo WHERE id = 0")), 1);
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM emisor_ubicaciones WHERE id_emisor = 0")), 2);
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM receptor_ubicaciones WHERE id_receptor = 0")), 1);
}

TEST_F(NewDatabase, holdsTestIssuerCustomersSettingsAndAdministrator) {
    const TQueryRow e =
        QueryRow(QStringLiteral("SELECT e.nameEmisor, e.rfc, r.clave, e.pathCer, e.pathKey, e.passKey FROM emisores e "
                                "JOIN regimenes r ON r.id = e.id_regimen WHERE e.id = 0"));
    EXPECT_EQ(e.toText(QStringLiteral("nameEmisor")), QStringLiteral("ESCUELA KEMPER URGATE"));
    EXPECT_EQ(e.toText(QStringLiteral("rfc")), QStringLiteral("EKU9003173C9"));
    EXPECT_EQ(e.toText(QStringLiteral("clave")), QStringLiteral("601"));
    EXPECT_EQ(e.toText(QStringLiteral("pathCer")), TestCsdCerPath());
    EXPECT_EQ(e.toText(QStringLiteral("pathKey")), TestCsdKeyPath());
    // passKey must be in encrypted form, and decrypting it must give back the test seal's
    // password.
    const QString stored = e.toText(QStringLiteral("passKey"));
    EXPECT_TRUE(IsEncryptedSecret(stored)) << "the key password is never stored in clear";
    EXPECT_EQ(DecryptSecret(stored), QStringLiteral("12345678a"));

    const TQueryRow pub = QueryRow(QStringLiteral("SELECT c.nameReceptor, c.rfc, r.clave FROM receptores c JOIN "
                                                  "regimenes r ON r.id = c.id_regimen WHERE c.id = 1"));
    EXPECT_EQ(pub.toText(QStringLiteral("nameReceptor")), QStringLiteral("Publico en General"));
    EXPECT_EQ(pub.toText(QStringLiteral("rfc")), QStringLiteral("XAXX010101000"));
    EXPECT_EQ(pub.toText(QStringLiteral("clave")), QStringLiteral("616"));
    // Customer 0 exists with a five-character domicilioFiscal.
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM receptores c JOIN regimenes r ON r.id = c.id_regimen "
                                   "WHERE c.id = 0 AND length(c.domicilioFiscal) = 5")),
              1);

    const TQueryRow cfg = QueryRow(QStringLiteral("SELECT * FROM config"));
    EXPECT_EQ(cfg.toText(QStringLiteral("serie")), QStringLiteral("A"));
    EXPECT_EQ(cfg.toUInt32(QStringLiteral("folio")), 0u);
    EXPECT_EQ(cfg.toInt(QStringLiteral("ticketCharsCount")), 40);
    EXPECT_EQ(cfg.toInt(QStringLiteral("port")), 465);
    EXPECT_TRUE(cfg.toBool(QStringLiteral("isSsl")));
    EXPECT_FALSE(cfg.toBool(QStringLiteral("isTicketPdf")));
    // pathLogo must be SQL NULL, not an empty string.
    EXPECT_TRUE(cfg.toVariant(QStringLiteral("pathLogo")).isNull());
    // toBool(false) makes a missing or non-boolean "0" key fail, and the size check rules out
    // extra keys.
    const QJsonObject json = QJsonDocument::fromJson(cfg.toText(QStringLiteral("json")).toUtf8()).object();
    EXPECT_EQ(json.value(QStringLiteral("0")).toBool(false), true);
    EXPECT_EQ(json.size(), 1);

    const TQueryRow admin = QueryRow(QStringLiteral("SELECT nameUser, pass FROM users WHERE id = 0"));
    EXPECT_EQ(admin.toText(QStringLiteral("nameUser")), QStringLiteral("admin"));
    EXPECT_EQ(admin.toText(QStringLiteral("pass")), sha256Hex(QStringLiteral("admin")));
}

// The file is closed and deleted first because CreateNewDatabase refuses a path that already
// exists. The ADMIN user and pass in data.ini are saved before creation so the new users row 0
// takes them. The password is stored as its SHA-256 hex.
TEST_F(NewDatabase, administratorComesFromTheSettings) {
    CloseDatabase();
    QFile::remove(dbPath());
    IniFile ini(DataFile(QStringLiteral("data.ini")));
    ini.setValue(QStringLiteral("ADMIN"), QStringLiteral("user"), QStringLiteral("jefa"));
    ini.setValue(QStringLiteral("ADMIN"), QStringLiteral("pass"), QStringLiteral("Otra Clave1"));
    ASSERT_TRUE(ini.save());
    ASSERT_TRUE(CreateNewDatabase(dbPath()));
    ASSERT_TRUE(OpenDatabase(dbPath()));
    EXPECT_EQ(InitialAdminName(), QStringLiteral("jefa"));
    EXPECT_EQ(QueryValue(QStringLiteral("SELECT nameUser FROM users WHERE id = 0")).toString(), QStringLiteral("jefa"));
    EXPECT_EQ(QueryValue(QStringLiteral("SELECT pass FROM users WHERE id = 0")).toString(),
              sha256Hex(QStringLiteral("Otra Clave1")));
}

// The database is closed so no open connection changes the file between the two reads. If the file
// cannot be read, the snapshot is empty. After the refused call, the bytes must match exactly.
TEST_F(NewDatabase, refusesAnExistingFileAndLeavesItAlone) {
    CloseDatabase();
    const QByteArray before = [&] {
        QFile f(dbPath());
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }();
    EXPECT_FALSE(CreateNewDatabase(dbPath()));
    QFile f(dbPath());
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_EQ(f.readAll(), before);
}

TEST_F(NewDatabase, nothingIsLeftWhenTheFolderCannotHoldIt) {
    // The parent folder does not exist, so creation must fail and leave no file behind.
    const QString path = DataFile(QStringLiteral("missing-folder/database.db"));
    EXPECT_FALSE(CreateNewDatabase(path));
    EXPECT_FALSE(QFile::exists(path));
}

TEST_F(NewDatabase, testSealFilesAreCopiedAndOpenWithTheStoredPassword) {
    // The password is decrypted from the stored issuer row, not taken from a constant, so the test
    // proves the database and the files agree.
    const QString pass =
        DecryptSecret(QueryValue(QStringLiteral("SELECT passKey FROM emisores WHERE id = 0")).toString());
    ASSERT_TRUE(QFile::exists(TestCsdCerPath()));
    ASSERT_TRUE(QFile::exists(TestCsdKeyPath()));

    QProcess cer;
    // Reads the DER certificate and prints its subject, which must carry the issuer's RFC.
    cer.start(QStringLiteral("openssl"),
              {QStringLiteral("x509"), QStringLiteral("-inform"), QStringLiteral("DER"), QStringLiteral("-in"),
               TestCsdCerPath(), QStringLiteral("-noout"), QStringLiteral("-subject")});
    ASSERT_TRUE(cer.waitForFinished());
    EXPECT_EQ(cer.exitCode(), 0);
    EXPECT_TRUE(QString::fromUtf8(cer.readAllStandardOutput()).contains(QStringLiteral("EKU9003173C9")));

    // The password goes in on stdin, never on the command line.
    QProcess key;
    // Decrypts the DER PKCS#8 key. On success openssl prints it in PEM form, whose header contains
    // "PRIVATE KEY".
    key.start(QStringLiteral("openssl"),
              {QStringLiteral("pkcs8"), QStringLiteral("-inform"), QStringLiteral("DER"), QStringLiteral("-in"),
               TestCsdKeyPath(), QStringLiteral("-passin"), QStringLiteral("stdin")});
    // The process must be running before the password can be written to its stdin.
    ASSERT_TRUE(key.waitForStarted());
    key.write(pass.toUtf8() + "\n");
    // Closing stdin signals end of input, so openssl does not wait for more.
    key.closeWriteChannel();
    ASSERT_TRUE(key.waitForFinished());
    EXPECT_EQ(key.exitCode(), 0);
    EXPECT_TRUE(key.readAllStandardOutput().contains("PRIVATE KEY"));
}
