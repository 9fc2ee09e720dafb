/*
 * Tests the upgrade of old databases to schema 3.0, the column helpers it relies on and the
 * embedded SQL scripts. RawDb reaches SQLite directly, so both the setup and the checks bypass the
 * layer under test. buildLegacyDb writes a 1.0-shaped file from a SQL script plus a few rows. The
 * Upgrade fixture supplies its path and collects debug log lines. Each test opens the file with
 * OpenDatabase, which upgrades it in up to three steps, then closes it and inspects the result.
 * The checks cover which steps ran per version, the migrated values, a schema identical to a fresh
 * database, rollback, idempotence and refusal of foreign files.
 */
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <sqlite3.h>

#include "resources/Resources.h"
#include "storage/Global.h"
#include "storage/NewDatabase.h"
#include "storage/Schema.h"
#include "storage/database.h"
#include "tests/TestSupport.h"

namespace {
// Raw access to a file, outside the layer under test.
class RawDb {
public:
    // sqlite3_open creates the file if it is absent. The path is passed in the platform's
    // file-name encoding.
    explicit RawDb(const QString &path) { sqlite3_open(QFile::encodeName(path).constData(), &m_db); }
    // Instances live in short scopes or as temporaries, so the file is released before
    // OpenDatabase touches it again.
    ~RawDb() { sqlite3_close(m_db); }
    void exec(const QString &sql) {
        char *err = nullptr;
        // sqlite3_exec runs every statement in the text. A failure is a fatal test failure that
        // returns from exec and prints SQLite's message with the statement.
        const int rc = sqlite3_exec(m_db, sql.toUtf8().constData(), nullptr, nullptr, &err);
        ASSERT_EQ(rc, SQLITE_OK) << (err ? err : "") << "\n" << sql.toStdString();
    }
    // Every row of a query, its columns joined by "|".
    QStringList rows(const QString &sql) {
        QStringList out;
        sqlite3_stmt *st = nullptr;
        // A prepare error comes back as a single "ERROR: ..." row, so an equality check fails and
        // shows the message instead of comparing an empty list.
        if (sqlite3_prepare_v2(m_db, sql.toUtf8().constData(), -1, &st, nullptr) != SQLITE_OK)
            return {QStringLiteral("ERROR: ") + QString::fromUtf8(sqlite3_errmsg(m_db))};
        // Stepping stops at the first result that is not a row, which covers both the end of the
        // rows and an error.
        while (sqlite3_step(st) == SQLITE_ROW) {
            QStringList cols;
            for (int i = 0; i < sqlite3_column_count(st); ++i) {
                const auto *t = reinterpret_cast<const char *>(sqlite3_column_text(st, i));
                // NULL prints as "<null>", so it stays distinct from empty text. Values a, NULL
                // and '' give "a|<null>|".
                cols << (t ? QString::fromUtf8(t) : QStringLiteral("<null>"));
            }
            out << cols.join(QLatin1Char('|'));
        }
        sqlite3_finalize(st);
        return out;
    }
    QString value(const QString &sql) {
        const QStringList r = rows(sql);
        // Yields a null QString when there are no rows. A clean foreign_key_check therefore
        // compares equal to QString().
        return r.isEmpty() ? QString() : r.first();
    }

private:
    sqlite3 *m_db = nullptr;
};

// The issuers table as a 1.x database had it, with the columns the upgrade to 2 drops.
const char *OldEmisores =
    "CREATE TABLE emisores (id INTEGER PRIMARY KEY AUTOINCREMENT NOT NULL, nameEmisor TEXT NOT NULL, rfc TEXT NOT "
    "NULL, id_regimen INTEGER, lugarExpedicion TEXT NOT NULL, pathCer TEXT DEFAULT (''), pathKey TEXT DEFAULT (''), "
    "passKey TEXT DEFAULT (''), passPac TEXT DEFAULT (''), email TEXT DEFAULT (''), passEmail TEXT DEFAULT (''), smtp "
    "TEXT DEFAULT (''), port INTEGER DEFAULT (0), isSsl INTEGER DEFAULT (0), isTls INTEGER DEFAULT (0), FOREIGN KEY "
    "(id_regimen) REFERENCES regimenes (id) ON UPDATE CASCADE ON DELETE SET NULL )";

struct LegacyOptions {
    // version is written to config.ver. withEmisores creates the old issuers table. withTestRows
    // inserts into emisores, so it needs withEmisores as well.
    QString version = QStringLiteral("1.0");
    bool withEmisores = true;
    bool withTestRows = true;
};

// A small database of schema 1.0: the old shape of every table the upgrade changes, with one
// invoice of two lines (one taxed, one not) and, when asked, issuer 0 and customer 0.
void buildLegacyDb(const QString &path, const LegacyOptions &o = {}) {
    // The script is split and run one statement at a time, so a failure message names the single
    // statement that failed.
    QFile f(TestDataFile(QStringLiteral("storage/legacy_1_0.sql")));
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    RawDb db(path);
    for (const QString &sql : SplitSqlStatements(QString::fromUtf8(f.readAll())))
        db.exec(sql);
    // The issuer and customer rows below refer to id_regimen 1.
    db.exec(QStringLiteral("INSERT INTO regimenes (clave, nameRegimen) VALUES ('601', 'General'), ('616', 'Sin')"));
    // userPruebas and passPruebas are old columns that the upgrade must drop.
    db.exec(QStringLiteral("INSERT INTO config (ver, json, userPruebas, passPruebas) VALUES ('%1', '{\"0\":true}', "
                           "'u', 'p')")
                .arg(o.version));
    db.exec(QStringLiteral("INSERT INTO users (id, nameUser, pass) VALUES (0, 'admin', 'x')"));
    if (o.withEmisores)
        db.exec(QString::fromLatin1(OldEmisores));
    if (o.withTestRows) {
        // The old certificate paths must be replaced by the test seal paths. The clear passKey
        // 'secreto' must come through unchanged.
        db.exec(QStringLiteral("INSERT INTO emisores (id, nameEmisor, rfc, id_regimen, lugarExpedicion, pathCer, "
                               "pathKey, passKey, passPac) VALUES (0, 'PRUEBA', 'EKU9003173C9', 1, '42501', "
                               "'c:\\old.cer', 'c:\\old.key', 'secreto', 'pac')"));
        db.exec(QStringLiteral("INSERT INTO receptores (id, nameReceptor, rfc, id_regimen, domicilioFiscal) VALUES "
                               "(0, 'CLIENTE', 'URE180429TM6', 1, '65000')"));
    }
    // Invoice 7 carries an integer total of 116. Its two lines use the old tax columns: the taxed
    // one with 16% on 100, the exempt one with isObjetoImp 0.
    db.exec(QStringLiteral("INSERT INTO facturas (id, version, fechaExpedicion, serie, folio, total) VALUES "
                           "(7, '4.0', '2023-01-02 03:04:05', 'A', 12, 116)"));
    db.exec(QStringLiteral("INSERT INTO conceptos (id_factura, descripcion, importe, isObjetoImp, impuesto, base, "
                           "tipoFactor, tasaOCuota, importeImp) VALUES "
                           "(7, 'gravado', 100, 1, '002', 100, 'Tasa', 0.16, 16), "
                           "(7, 'exento', 50, 0, '', 0, '', 0, 0)"));
}

// A fixture for building a legacy file at path, opening it and reading what the upgrade logged.
class Upgrade : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(EnsureDataFolder());
        path = DataFile(QStringLiteral("old.db"));
        // The sink captures this, so TearDown must clear it before the fixture is destroyed.
        SetDebugLogSink([this](const QString &line) { log << line; });
    }
    void TearDown() override {
        SetDebugLogSink({});
        CloseDatabase();
    }
    TempDataFolder data;
    QString path;
    QStringList log;
};

// Each marker detects one structural change of one step: step 1 adds config.serie, step 2 creates
// tiposRelacion, step 3 creates cartasPorte. Each query reads "1" or "0".
const QString Marker1 = QStringLiteral("SELECT COUNT(*) FROM pragma_table_info('config') WHERE name = 'serie'");
const QString Marker2 = QStringLiteral("SELECT COUNT(*) FROM sqlite_master WHERE name = 'tiposRelacion'");
const QString Marker3 = QStringLiteral("SELECT COUNT(*) FROM sqlite_master WHERE name = 'cartasPorte'");

// opens is OpenDatabase's expected result. step1 to step3 say which markers must be present, and
// finalVersion is the expected config.ver afterwards.
struct VersionCase {
    const char *version;
    bool opens;
    bool step1, step2, step3;
    const char *finalVersion;
};

// Names the parameter in test output instead of dumping its bytes.
void PrintTo(const VersionCase &c, std::ostream *os) {
    *os << "version " << c.version;
}

class VersionDispatch : public Upgrade, public ::testing::WithParamInterface<VersionCase> {};

// The database is closed and then read raw, so the markers reflect what was written to the file.
TEST_P(VersionDispatch, runsTheStepsOfItsVersion) {
    const VersionCase &c = GetParam();
    buildLegacyDb(path, {QString::fromLatin1(c.version)});
    EXPECT_EQ(OpenDatabase(path), c.opens);
    CloseDatabase();
    RawDb db(path);
    EXPECT_EQ(db.value(Marker1), c.step1 ? QStringLiteral("1") : QStringLiteral("0"));
    EXPECT_EQ(db.value(Marker2), c.step2 ? QStringLiteral("1") : QStringLiteral("0"));
    EXPECT_EQ(db.value(Marker3), c.step3 ? QStringLiteral("1") : QStringLiteral("0"));
    EXPECT_EQ(db.value(QStringLiteral("SELECT ver FROM config")), QLatin1String(c.finalVersion));
}

// Versions 3.0 and above run no step, but 3.1 and 4.0 still end as "3.0". 2.1 runs step 3 only,
// 2.0 and 1.5 run steps 2 and 3, and 1.0 and 0.9 run all three. "3" and "a.b" fail to open and
// keep their version.
INSTANTIATE_TEST_SUITE_P(Versions, VersionDispatch,
                         ::testing::Values(VersionCase{"3.0", true, false, false, false, "3.0"},
                                           VersionCase{"3.1", true, false, false, false, "3.0"},
                                           VersionCase{"4.0", true, false, false, false, "3.0"},
                                           VersionCase{"2.1", true, false, false, true, "3.0"},
                                           VersionCase{"2.0", true, false, true, true, "3.0"},
                                           VersionCase{"1.5", true, false, true, true, "3.0"},
                                           VersionCase{"1.0", true, true, true, true, "3.0"},
                                           VersionCase{"0.9", true, true, true, true, "3.0"},
                                           VersionCase{"3", false, false, false, false, "3"},
                                           VersionCase{"a.b", false, false, false, false, "a.b"}),
                         [](const auto &info) {
                             // Test names may hold only letters, digits and underscores, so "1.0"
                             // becomes "v1_0".
                             QString n = QString::fromLatin1(info.param.version);
                             n.replace(QLatin1Char('.'), QLatin1Char('_'));
                             return "v" + n.toStdString();
                         });

TEST_F(Upgrade, bringsA10DatabaseToTheCurrentSchema) {
    buildLegacyDb(path);
    ASSERT_TRUE(OpenDatabase(path));
    // On failure, every recorded error is printed, one per line.
    EXPECT_TRUE(Recorder().errors().isEmpty()) << Recorder().errors().join(QLatin1Char('\n')).toStdString();
    CloseDatabase();
    RawDb db(path);

    // Columns are joined by "|", and an empty field is empty text. New settings get defaults such
    // as serie A, folio 0, 40 characters and port 465, with isSsl on.
    EXPECT_EQ(db.value(QStringLiteral("SELECT ver, serie, folio, isTicketPdf, ticketPrinter, isTicketDescriptionLines, "
                                      "ticketCharsCount, sender, email, host, port, passEmail, isSsl FROM config")),
              QStringLiteral("3.0|A|0|0||0|40||||465||1"));
    EXPECT_EQ(db.value(QStringLiteral(
                  "SELECT COUNT(*) FROM pragma_table_info('config') WHERE name IN ('userPruebas', 'passPruebas')")),
              QStringLiteral("0"));

    // The new invoice columns get defaults: pac "MF", empty texts and 0.0. Both foreign keys are
    // NULL. The folio is kept, and the integer total now reads back as 116.0.
    EXPECT_EQ(db.value(QStringLiteral("SELECT pac, cfdiRelacionado, tipoRelacion, totalImpuestosRetenidos, "
                                      "motivoCancelacion, fechaCancelacion, folioSustitucion, acuseCancelacion, "
                                      "id_pagoTotales, id_cartaPorte, folio, total FROM facturas WHERE id = 7")),
              QStringLiteral("MF|||0.0|||||<null>|<null>|12|116.0"));

    // The old tax columns move into the Iva ones. The taxed line keeps base 100, 0.16 and 16 with
    // objetoImp "02". The exempt line gets "01" with zeros. Both have isIva 1.
    EXPECT_EQ(db.rows(QStringLiteral(
                  "SELECT descripcion, objetoImp, baseIva, tipoFactorIva, tasaOCuotaIva, importeIva, isIva, isIsrRet, "
                  "baseIsrRet, tipoFactorIsrRet, tasaOCuotaIsrRet, importeIsrRet, isIvaRet, baseIvaRet, "
                  "tipoFactorIvaRet, tasaOCuotaIvaRet, importeIvaRet, numeroPedimento FROM conceptos ORDER BY id")),
              (QStringList{QStringLiteral("gravado|02|100.0|Tasa|0.16|16.0|1|0|0.0||0.0|0.0|0|0.0||0.0|0.0|"),
                           QStringLiteral("exento|01|0.0||0.0|0.0|1|0|0.0||0.0|0.0|0|0.0||0.0|0.0|")}));
    EXPECT_EQ(db.value(QStringLiteral("SELECT COUNT(*) FROM pragma_table_info('conceptos') WHERE name IN "
                                      "('impuesto', 'isObjetoImp', 'base', 'tipoFactor', 'tasaOCuota', 'importeImp')")),
              QStringLiteral("0"));

    // The certificate paths now point at the copied test seal files. passKey keeps its old text.
    EXPECT_EQ(db.value(QStringLiteral("SELECT pathCer, pathKey, passKey FROM emisores WHERE id = 0")),
              TestCsdCerPath() + QLatin1Char('|') + TestCsdKeyPath() + QStringLiteral("|secreto"));
    EXPECT_EQ(db.value(QStringLiteral("SELECT COUNT(*) FROM pragma_table_info('emisores') WHERE name IN "
                                      "('passPac', 'email', 'passEmail', 'smtp', 'port', 'isSsl', 'isTls')")),
              QStringLiteral("0"));
    EXPECT_TRUE(QFile::exists(TestCsdCerPath()));
    EXPECT_TRUE(QFile::exists(TestCsdKeyPath()));

    // After the upgrade, the same seed counts as a new database, including the id 0 placeholders
    // and their locations.
    const std::pair<const char *, int> seeds[] = {
        {"ubicacionesPolo", 6},
        {"tiposMateria", 5},
        {"tiposPermiso", 26},
        {"configsAutotransporte", 34},
        {"subTiposRem", 31},
        {"figurasTransporte", 5},
        {"regimenesAduaneros", 10},
        {"autotransportesCatalogo", 1},
        {"figurasTransporteCatalogo", 1},
        {"emisor_ubicaciones", 2},
        {"receptor_ubicaciones", 1},
        {"tiposRelacion", 7},
    };
    for (const auto &[table, rows] : seeds)
        EXPECT_EQ(db.value(QStringLiteral("SELECT COUNT(*) FROM %1").arg(QLatin1String(table))), QString::number(rows))
            << table;
    // Concatenating id and clave checks each row's id against its code: id 1 with clave "01" gives
    // "101".
    EXPECT_EQ(db.rows(QStringLiteral("SELECT id || clave FROM tiposRelacion ORDER BY id")),
              (QStringList{QStringLiteral("101"), QStringLiteral("202"), QStringLiteral("303"), QStringLiteral("404"),
                           QStringLiteral("505"), QStringLiteral("606"), QStringLiteral("707")}));
    EXPECT_EQ(db.value(QStringLiteral("SELECT name FROM tiposRelacion WHERE clave = '01'")),
              QStringLiteral("Nota de crédito de los documentos relacionados"));
    // Ids run 1 to 31 without gaps, even though the claves skip one value before id 30, which
    // holds CTR031.
    EXPECT_EQ(db.value(QStringLiteral("SELECT group_concat(id) FROM (SELECT id FROM subTiposRem ORDER BY id)")),
              QStringLiteral("1,2,3,4,5,6,7,8,9,10,11,12,13,14,15,16,17,18,19,20,21,22,23,24,25,26,27,28,29,30,31"));
    // The expected trailing space checks that the description is copied exactly.
    EXPECT_EQ(db.value(QStringLiteral("SELECT clave || '=' || descripcion FROM subTiposRem WHERE id = 16")),
              QStringLiteral("CTR016=Grua "));
    EXPECT_EQ(db.value(QStringLiteral("SELECT clave FROM subTiposRem WHERE id = 30")), QStringLiteral("CTR031"));
    // The postal code must be stored as text, not as an integer.
    EXPECT_EQ(db.value(QStringLiteral("SELECT codigoPostalFigura, typeof(codigoPostalFigura) FROM "
                                      "figurasTransporteCatalogo WHERE id = 0")),
              QStringLiteral("58000|text"));
    EXPECT_EQ(db.rows(QStringLiteral("SELECT id FROM emisor_ubicaciones ORDER BY id")),
              (QStringList{QStringLiteral("-1"), QStringLiteral("0")}));
    // No dangling references: foreign_key_check returns no rows, so value gives a null string.
    EXPECT_EQ(db.value(QStringLiteral("PRAGMA foreign_key_check")), QString());
    EXPECT_EQ(db.value(QStringLiteral("PRAGMA integrity_check")), QStringLiteral("ok"));
}

// A second open must not upgrade again, since no "upgrading" line is logged. The upgraded tables
// must then accept a carta porte row and an invoice that refers to carta porte 1.
TEST_F(Upgrade, runsOnceAndANewInvoiceCanBeStoredAfterwards) {
    buildLegacyDb(path);
    ASSERT_TRUE(OpenDatabase(path));
    log.clear();
    ASSERT_TRUE(OpenDatabase(path));
    EXPECT_FALSE(log.join(QLatin1Char('\n')).contains(QStringLiteral("upgrading")));
    EXPECT_TRUE(ExecSql(QStringLiteral("INSERT INTO cartasPorte DEFAULT VALUES")));
    EXPECT_FALSE(
        QueryValue(QStringLiteral("INSERT INTO facturas (id_cartaPorte, pac) VALUES (1, '') RETURNING id")).isNull());
    EXPECT_TRUE(Recorder().errors().isEmpty());
}

// The columns and keys of every table, as SQLite reports them.
QStringList schemaOf(const QString &path) {
    RawDb db(path);
    QStringList out;
    const QStringList tables = db.rows(QStringLiteral(
        "SELECT name FROM sqlite_master WHERE type = 'table' AND name <> 'sqlite_sequence' ORDER BY name"));
    for (const QString &t : tables) {
        for (const QString &c : db.rows(QStringLiteral("SELECT cid, name, type, \"notnull\", dflt_value, pk FROM "
                                                       "pragma_table_info('%1') ORDER BY cid")
                                            .arg(t)))
            out << t + QStringLiteral(" col ") + c;
        for (const QString &k : db.rows(QStringLiteral("SELECT \"table\", \"from\", \"to\", on_update, on_delete FROM "
                                                       "pragma_foreign_key_list('%1') ORDER BY \"from\"")
                                            .arg(t)))
            out << t + QStringLiteral(" fk ") + k;
    }
    // sql IS NULL marks indexes SQLite makes for UNIQUE and PRIMARY KEY constraints. Only indexes
    // made by statements are listed.
    for (const QString &i : db.rows(QStringLiteral("SELECT name || ' ' || tbl_name FROM sqlite_master WHERE type = "
                                                   "'index' AND sql IS NOT NULL ORDER BY name")))
        out << QStringLiteral("index ") + i;
    return out;
}

TEST_F(Upgrade, endsWithTheSchemaOfANewDatabase) {
    const QString fresh = DataFile(QStringLiteral("new.db"));
    ASSERT_TRUE(CreateNewDatabase(fresh));
    const QStringList created = schemaOf(fresh);
    // A floor on the line count, so an empty or failed schema read cannot pass the comparison.
    EXPECT_GT(created.size(), 300);

    // With the issuers table of a 1.x database (its old columns dropped) and without one (created).
    for (const bool withEmisores : {true, false}) {
        SCOPED_TRACE(withEmisores ? "old issuers table" : "no issuers table");
        QFile::remove(path);
        // withEmisores is also passed as withTestRows, because the test rows need the issuers
        // table.
        buildLegacyDb(path, {QStringLiteral("1.0"), withEmisores, withEmisores});
        ASSERT_TRUE(OpenDatabase(path));
        CloseDatabase();
        const QStringList upgraded = schemaOf(path);
        // The two containment loops name each line found on only one side. The final equality
        // catches lines that match but appear in another order.
        for (const QString &line : created)
            EXPECT_TRUE(upgraded.contains(line)) << "only in the new database: " << line.toStdString();
        for (const QString &line : upgraded)
            EXPECT_TRUE(created.contains(line)) << "only in the upgraded database: " << line.toStdString();
        EXPECT_TRUE(upgraded == created) << "same columns, in another order";
    }
}

TEST_F(Upgrade, aFailureInStep2RollsEverythingBack) {
    buildLegacyDb(path);
    // A line column already carrying its new name makes the rename of step 2 fail.
    RawDb(path).exec(QStringLiteral("ALTER TABLE conceptos ADD baseIva REAL"));
    const QStringList before = schemaOf(path);

    // OpenDatabase must fail with exactly one SaveError, log a line naming step 2 and leave no
    // database open. The schema, config.ver and issuer path stay as before, so step 1's changes
    // were undone too.
    EXPECT_FALSE(OpenDatabase(path));
    EXPECT_EQ(Recorder().errors(), QStringList{DbText::SaveError});
    EXPECT_TRUE(log.join(QLatin1Char('\n')).contains(QStringLiteral("step 2")));
    EXPECT_EQ(DatabasePath(), QString());

    EXPECT_EQ(schemaOf(path), before);
    RawDb db(path);
    EXPECT_EQ(db.value(QStringLiteral("SELECT ver FROM config")), QStringLiteral("1.0"));
    EXPECT_EQ(db.value(QStringLiteral("SELECT pathCer FROM emisores WHERE id = 0")), QStringLiteral("c:\\old.cer"));
}

TEST_F(Upgrade, leavesSampleLocationsOutWithoutTheirOwners) {
    // With no issuer or customer rows, only the catalogue placeholders are seeded. The location
    // rows for owners 0 are skipped, and this is logged.
    buildLegacyDb(path, {QStringLiteral("1.0"), false, false});
    ASSERT_TRUE(OpenDatabase(path));
    EXPECT_TRUE(Recorder().errors().isEmpty());
    EXPECT_EQ(QueryValue(QStringLiteral("SELECT COUNT(*) FROM emisor_ubicaciones")).toInt(), 0);
    EXPECT_EQ(QueryValue(QStringLiteral("SELECT COUNT(*) FROM receptor_ubicaciones")).toInt(), 0);
    EXPECT_EQ(QueryValue(QStringLiteral("SELECT COUNT(*) FROM autotransportesCatalogo")).toInt(), 1);
    EXPECT_EQ(QueryValue(QStringLiteral("SELECT COUNT(*) FROM figurasTransporteCatalogo")).toInt(), 1);
    EXPECT_EQ(QueryValue(QStringLiteral("SELECT ver FROM config")).toString(), QStringLiteral("3.0"));
    EXPECT_TRUE(log.join(QLatin1Char('\n')).contains(QStringLiteral("emisor_ubicaciones left out")));
}

TEST_F(Upgrade, halfDoneStep2AddsOnlyWhatIsMissing) {
    buildLegacyDb(path, {QStringLiteral("2.0")});
    {
        // Simulates a 2.0 file on which step 2 already ran partly: objetoImp exists, base has been
        // renamed, and tiposRelacion holds one row.
        RawDb db(path);
        // An earlier run added the tax object code and the relation types, and renamed one column.
        db.exec(QStringLiteral("ALTER TABLE conceptos ADD objetoImp TEXT NOT NULL DEFAULT ('02')"));
        db.exec(QStringLiteral("ALTER TABLE conceptos RENAME COLUMN base TO baseIva"));
        db.exec(QStringLiteral("CREATE TABLE tiposRelacion (id INTEGER PRIMARY KEY AUTOINCREMENT NOT NULL UNIQUE, "
                               "clave TEXT NOT NULL, name TEXT NOT NULL)"));
        db.exec(QStringLiteral("INSERT INTO tiposRelacion (clave, name) VALUES ('01', 'x')"));
    }
    ASSERT_TRUE(OpenDatabase(path));
    EXPECT_TRUE(Recorder().errors().isEmpty());
    // Not recomputed: only the run that adds the column reads the old flag.
    EXPECT_EQ(QueryValue(QStringLiteral("SELECT objetoImp FROM conceptos WHERE descripcion = 'exento'")).toString(),
              QStringLiteral("02"));
    // The renamed column keeps its value. tiposRelacion is not reseeded, and the renames still
    // missing, such as tasaOCuotaIva, are still made.
    EXPECT_EQ(QueryValue(QStringLiteral("SELECT baseIva FROM conceptos WHERE descripcion = 'gravado'")).toInt(), 100);
    EXPECT_EQ(QueryValue(QStringLiteral("SELECT COUNT(*) FROM tiposRelacion")).toInt(), 1);
    EXPECT_TRUE(HasColumn(QStringLiteral("conceptos"), QStringLiteral("tasaOCuotaIva")));
}

TEST_F(Upgrade, refusesAFileOfAnotherProgram) {
    // A file with config and facturas but none of the other tables must be refused and left
    // untouched, version included.
    RawDb(path).exec(QStringLiteral("CREATE TABLE config (id INTEGER PRIMARY KEY, ver TEXT); INSERT INTO config (ver) "
                                    "VALUES ('1.0'); CREATE TABLE facturas (id INTEGER PRIMARY KEY)"));
    const QStringList before = schemaOf(path);
    EXPECT_FALSE(OpenDatabase(path));
    EXPECT_EQ(schemaOf(path), before);
    EXPECT_EQ(RawDb(path).value(QStringLiteral("SELECT ver FROM config")), QStringLiteral("1.0"));
}

TEST_F(Upgrade, columnChangesReportWhetherTheyRan) {
    buildLegacyDb(path, {QStringLiteral("3.0")});
    ASSERT_TRUE(OpenDatabase(path));
    const QString t = QStringLiteral("config");
    // AddColumn returns false for a missing table and for a column that already exists. A default
    // containing a quote is stored intact.
    EXPECT_FALSE(AddColumn(QStringLiteral("nope"), QStringLiteral("c"), QString(), QStringLiteral("TEXT")));
    EXPECT_FALSE(HasTable(QStringLiteral("nope")));
    EXPECT_TRUE(AddColumn(t, QStringLiteral("nota"), QStringLiteral("it's"), QStringLiteral("TEXT")));
    EXPECT_FALSE(AddColumn(t, QStringLiteral("nota"), QString(), QStringLiteral("TEXT")));
    EXPECT_EQ(QueryValue(QStringLiteral("SELECT nota FROM config")).toString(), QStringLiteral("it's"));
    // cuenta, given a default, is created NOT NULL. libre, given none, is nullable and reads NULL.
    EXPECT_TRUE(AddColumn(t, QStringLiteral("cuenta"), QStringLiteral("7"), QStringLiteral("INTEGER")));
    EXPECT_TRUE(AddColumn(t, QStringLiteral("libre"), QString(), QStringLiteral("INTEGER")));
    EXPECT_TRUE(QueryValue(QStringLiteral("SELECT libre FROM config")).isNull());
    EXPECT_TRUE(ColumnExists(t, QStringLiteral("cuenta")));
    EXPECT_TRUE(HasColumn(t, QStringLiteral("cuenta")));
    // HasColumn compares names case-sensitively.
    EXPECT_FALSE(HasColumn(t, QStringLiteral("Cuenta")));
    EXPECT_EQ(
        QueryValue(QStringLiteral("SELECT \"notnull\" FROM pragma_table_info('config') WHERE name = 'cuenta'")).toInt(),
        1);

    // Names and defaults that are not plain never reach the statement.
    EXPECT_FALSE(AddColumn(t, QStringLiteral("x INTEGER; DROP TABLE users"), QString(), QStringLiteral("INTEGER")));
    EXPECT_FALSE(
        AddColumn(t, QStringLiteral("y"), QStringLiteral("0); DROP TABLE users; --"), QStringLiteral("INTEGER")));
    EXPECT_FALSE(HasColumn(QStringLiteral("config); DROP TABLE users; --"), QStringLiteral("ver")));
    EXPECT_TRUE(HasTable(QStringLiteral("users")));

    // Rename and drop return false when the column or table is absent. None of these false results
    // counts as a recorded error.
    EXPECT_TRUE(RenameColumn(t, QStringLiteral("cuenta"), QStringLiteral("total")));
    EXPECT_FALSE(RenameColumn(t, QStringLiteral("cuenta"), QStringLiteral("total2")));
    EXPECT_TRUE(DropColumn(t, QStringLiteral("total")));
    EXPECT_FALSE(DropColumn(t, QStringLiteral("total")));
    EXPECT_FALSE(DropColumn(QStringLiteral("nope"), QStringLiteral("total")));
    EXPECT_TRUE(Recorder().errors().isEmpty());
}

// Every embedded script must be a single statement for its own table, ending in ';'. A script's
// name is two words whose second is the table in upper case, such as "TABLE NOPE".
TEST(EmbeddedScripts, eachIsExactlyOneStatementForItsTable) {
    sqlite3 *db = nullptr;
    ASSERT_EQ(sqlite3_open(":memory:", &db), SQLITE_OK);
    int inserts = 0;
    for (const ScriptedTable &t : ScriptedTables()) {
        const QString table = QString::fromLatin1(t.table);
        QStringList names{QString::fromLatin1(t.tableScript)};
        if (t.insertScript) {
            names << QString::fromLatin1(t.insertScript);
            ++inserts;
        }
        for (const QString &name : names) {
            SCOPED_TRACE(name.toStdString());
            // An unknown name would come back empty, so the assertion stops the test before empty
            // SQL is checked.
            const QByteArray sql = SqlScript(name).toUtf8();
            ASSERT_FALSE(sql.isEmpty());
            EXPECT_EQ(name.section(QLatin1Char(' '), 1), table.toUpper());
            const QString head = QString::fromUtf8(sql).simplified();
            EXPECT_TRUE(head.startsWith(QStringLiteral("CREATE TABLE ") + table + QLatin1Char(' ')) ||
                        head.startsWith(QStringLiteral("INSERT INTO ") + table + QLatin1Char(' ')));
            // Prepare and run it: the whole text must be consumed by the first statement.
            sqlite3_stmt *st = nullptr;
            const char *tail = nullptr;
            // The tail left after the first statement must be blank, or the script holds more than
            // one statement.
            ASSERT_EQ(sqlite3_prepare_v2(db, sql.constData(), int(sql.size()), &st, &tail), SQLITE_OK)
                << sqlite3_errmsg(db);
            ASSERT_NE(st, nullptr);
            EXPECT_EQ(QByteArray(tail).trimmed(), QByteArray());
            EXPECT_TRUE(sql.trimmed().endsWith(';'));
            // Each script runs in the same in-memory database, so a table's insert runs after its
            // CREATE. The step result is not checked.
            sqlite3_step(st);
            sqlite3_finalize(st);
        }
    }
    sqlite3_close(db);
    // 16 scripted tables, 11 of which have an insert script.
    EXPECT_EQ(ScriptedTables().size(), 16);
    EXPECT_EQ(inserts, 11);
    EXPECT_TRUE(SqlScript(QStringLiteral("TABLE NOPE")).isEmpty());
    // A name that looks like a path returns no script.
    EXPECT_TRUE(SqlScript(QStringLiteral("../sql/base_schema")).isEmpty());
}
} // namespace
