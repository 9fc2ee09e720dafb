/*
 * Covers the user and settings records. User tests go through InsertUser, LoginUser, UpdateUser,
 * UpdatePass and DeleteUser, then inspect the raw pass column and the JSON object in the config
 * table. That object holds the admin flags, keyed by user id as text. Passwords are stored as
 * salted text with a pbkdf2-sha256$ prefix, while a plain HashPass digest logs in once and is then
 * rewritten in salted form. Settings tests round-trip TConfig and TBusiness, check folio counting,
 * and check that the SMTP password stays encrypted both in its column and in the raw database
 * file.
 */
#include <QFile>
#include <QJsonDocument>
#include <gtest/gtest.h>

#include "records/Business.h"
#include "records/Config.h"
#include "records/User.h"
#include "storage/Global.h"
#include "storage/NewDatabase.h"
#include "storage/Secrets.h"
#include "storage/database.h"
#include "tests/DbFixture.h"

namespace {
QString S(const char *text) {
    return QString::fromUtf8(text);
}

QString storedPass(int id) {
    // Reads the pass column directly, because GetUser hands pass back empty.
    return QueryValue(S("SELECT pass FROM users WHERE id = :id"), {id}).toString();
}

QJsonObject storedFlags() {
    // An unparsable or non-object json value gives an empty QJsonObject, so every lookup on it
    // reads as missing.
    return QJsonDocument::fromJson(QueryValue(S("SELECT json FROM config")).toString().toUtf8()).object();
}

// A user as an older version of the program stored it: unsalted digest, no flag member.
int legacyUser(const char *name, const char *pass) {
    // Writes the row directly with an unsalted HashPass digest and with no entry in the flags
    // object. This is the form that LoginUser must accept once and then upgrade.
    return QueryValue(S("INSERT INTO users (nameUser, pass) VALUES (:n, :p) RETURNING id"),
                      {S(name), HashPass(S(pass))})
        .toInt();
}

class Users : public NewDatabaseTest {};
class Settings : public NewDatabaseTest {};
} // namespace

TEST(HashPass, publishedSha256Vectors) {
    // Two fixed expected digests, one for the empty string and one for "abc", pin HashPass to
    // lowercase hex SHA-256.
    EXPECT_EQ(HashPass(QString()), S("e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855"));
    EXPECT_EQ(HashPass(S("abc")), S("ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad"));
}

TEST_F(Users, newUserIsStoredSaltedAndLogsIn) {
    const int id = InsertUser(TUser(-1, S("maria"), true, S("Secreto1")));
    const auto user = GetUser(id);
    EXPECT_EQ(user->id, id);
    EXPECT_EQ(user->nameUser, S("maria"));
    EXPECT_TRUE(user->isAdmin);
    // The password is never handed back. The admin bit is also written as a true value under the
    // user's id in the config flags object.
    EXPECT_TRUE(user->pass.isEmpty());
    EXPECT_EQ(storedFlags().value(QString::number(id)).toBool(false), true);

    const QString stored = storedPass(id);
    EXPECT_TRUE(stored.startsWith(S("pbkdf2-sha256$")));
    EXPECT_FALSE(stored.contains(S("Secreto1")));
    // The stored text differs from the unsalted digest too, so a new user is never stored in
    // digest form.
    EXPECT_NE(stored, HashPass(S("Secreto1")));
    // The same password for a second user gives another stored text (its own salt).
    const int other = InsertUser(TUser(-1, S("pedro"), false, S("Secreto1")));
    EXPECT_NE(storedPass(other), stored);
    EXPECT_FALSE(GetUser(other)->isAdmin);

    EXPECT_EQ(LoginUser(S("maria"), S("Secreto1")), id);
    EXPECT_EQ(LoginUser(S("pedro"), S("Secreto1")), other);
}

TEST_F(Users, loginRefusesEverythingButTheExactPair) {
    const int id = InsertUser(TUser(-1, S("maria"), false, S("Secreto1")));
    legacyUser("juan", "Clave9");
    // Names and passwords are compared with case, and an empty password fails. A digest-form user
    // is also held to the exact password. A result of -1 means no login.
    EXPECT_EQ(LoginUser(S("maria"), S("secreto1")), -1);
    EXPECT_EQ(LoginUser(S("Maria"), S("Secreto1")), -1);
    EXPECT_EQ(LoginUser(S("nadie"), S("Secreto1")), -1);
    EXPECT_EQ(LoginUser(S("maria"), QString()), -1);
    EXPECT_EQ(LoginUser(S("juan"), S("clave9")), -1);
    EXPECT_EQ(storedPass(id).left(14), S("pbkdf2-sha256$"));
    EXPECT_EQ(LoginUser(S("maria"), S("Secreto1")), id);
}

TEST_F(Users, legacyDigestLogsInOnceAndIsReplaced) {
    const int id = legacyUser("juan", "Clave9");
    EXPECT_EQ(LoginUser(S("juan"), S("Clave9")), id);
    // The first successful login replaces the digest with the salted form. The second login checks
    // that form and does not rewrite it, so the text stays identical.
    const QString upgraded = storedPass(id);
    EXPECT_TRUE(upgraded.startsWith(S("pbkdf2-sha256$")));
    EXPECT_EQ(LoginUser(S("juan"), S("Clave9")), id);
    EXPECT_EQ(storedPass(id), upgraded);
}

TEST_F(Users, theAdministratorOfANewDatabaseLogsInAndIsAnAdministrator) {
    const auto admin = GetUser(0);
    EXPECT_EQ(admin->nameUser, InitialAdminName());
    EXPECT_TRUE(admin->isAdmin);
    // A new database seeds user 0 in digest form. The later prefix check holds only because the
    // login upgrades it.
    ASSERT_TRUE(storedPass(0) == HashPass(InitialAdminPass()));
    EXPECT_EQ(LoginUser(InitialAdminName(), InitialAdminPass()), 0);
    EXPECT_TRUE(storedPass(0).startsWith(S("pbkdf2-sha256$")));
}

TEST_F(Users, existsNameUserLeavesOutTheGivenId) {
    const int id = InsertUser(TUser(-1, S("maria"), false, S("x")));
    EXPECT_TRUE(ExistsNameUser(S("maria"), -1));
    // The second argument is an id to leave out, so a user keeping its own name is not reported as
    // taken. An id of -1 leaves out nobody.
    EXPECT_FALSE(ExistsNameUser(S("maria"), id));
    EXPECT_FALSE(ExistsNameUser(S("MARIA"), -1));
    EXPECT_FALSE(ExistsNameUser(S("nadie"), -1));
}

TEST_F(Users, updateKeepsOrReplacesThePassword) {
    TUser user(-1, S("maria"), false, S("Primera1"));
    user.id = InsertUser(user);
    user.nameUser = S("maria.l");
    user.isAdmin = true;
    // An empty pass on UpdateUser keeps the stored password, while the new name and admin bit are
    // still saved.
    user.pass.clear();
    ASSERT_TRUE(UpdateUser(user));
    EXPECT_EQ(LoginUser(S("maria.l"), S("Primera1")), user.id);
    EXPECT_TRUE(GetUser(user.id)->isAdmin);

    user.pass = S("Segunda2");
    ASSERT_TRUE(UpdateUser(user));
    EXPECT_EQ(LoginUser(S("maria.l"), S("Primera1")), -1);
    EXPECT_EQ(LoginUser(S("maria.l"), S("Segunda2")), user.id);

    ASSERT_TRUE(UpdatePass(S("Tercera3"), user.id));
    EXPECT_EQ(LoginUser(S("maria.l"), S("Tercera3")), user.id);
}

TEST_F(Users, aUserWithoutAFlagIsNotAnAdministratorUntilSaved) {
    const int id = legacyUser("juan", "Clave9");
    // A user with no entry in the flags object reads as non-admin but is still listed. Saving that
    // user writes its flag without recording any error.
    ASSERT_FALSE(storedFlags().contains(QString::number(id)));
    EXPECT_FALSE(GetUser(id)->isAdmin);
    bool listed = false;
    for (const auto &u : GetUsers())
        listed = listed || u->id == id;
    EXPECT_TRUE(listed);

    ASSERT_TRUE(UpdateUser(TUser(id, S("juan"), true, QString())));
    EXPECT_TRUE(GetUser(id)->isAdmin);
    EXPECT_TRUE(Recorder().errors().isEmpty());
}

TEST_F(Users, unreadableFlagsReadAsEmpty) {
    // Each text is malformed or is not a JSON object. GetPermissions reads each one as empty, so
    // user 0 loses admin, and InsertUser must still write a working flag over it.
    for (const char *json : {"", "   ", "[true]", "not json", "{\"0\": tru"}) {
        ASSERT_TRUE(SavePermissions(S(json)));
        EXPECT_TRUE(GetPermissions().isEmpty()) << json;
        EXPECT_FALSE(GetUser(0)->isAdmin) << json;
        // The user is deleted at the end of each pass, so names that repeat between passes do not
        // collide. For example, both blank texts give "u".
        const int id = InsertUser(TUser(-1, S("u") + S(json).trimmed().left(3), true, S("x")));
        EXPECT_TRUE(GetUser(id)->isAdmin) << json;
        EXPECT_TRUE(storedFlags().value(QString::number(id)).toBool()) << json;
        ASSERT_TRUE(DeleteUser(id));
    }
}

TEST_F(Users, listIsOrderedByName) {
    InsertUser(TUser(-1, S("zoe"), false, S("x")));
    InsertUser(TUser(-1, S("beto"), true, S("x")));
    QStringList names;
    for (const auto &u : GetUsers()) {
        names << u->nameUser;
        EXPECT_TRUE(u->pass.isEmpty());
    }
    const int beto = names.indexOf(S("beto"));
    const int zoe = names.indexOf(S("zoe"));
    ASSERT_GE(beto, 0);
    // Only the relative order of the two users is checked, since the seeded administrator is
    // listed as well.
    EXPECT_GT(zoe, beto);
}

TEST_F(Users, deleteRemovesRowAndFlag) {
    const int id = InsertUser(TUser(-1, S("maria"), true, S("x")));
    ASSERT_TRUE(DeleteUser(id));
    EXPECT_THROW(GetUser(id), DbKeyNotFound);
    EXPECT_FALSE(storedFlags().contains(QString::number(id)));
    // DeleteUser drops only the deleted user's key; user 0's entry stays.
    EXPECT_TRUE(storedFlags().contains(S("0")));

    const int bare = legacyUser("juan", "Clave9");
    ASSERT_TRUE(DeleteUser(bare));
    EXPECT_THROW(GetUser(bare), DbKeyNotFound);
}

// ---- Settings ------------------------------------------------------------------------

TEST_F(Settings, roundTripOfEveryField) {
    // A folio of 4294967294 is one below the uint32 maximum, so the column must hold values beyond
    // the signed 32-bit range.
    const TConfig c(S("FAC"), 4294967294u, true, S("EPSON TM-T20"), 255, true, S("Mi Negocio"), S("ventas@example.com"),
                    S("smtp-clave"), S("smtp.example.com"), 587, false);
    ASSERT_TRUE(UpdateConfig(c));
    const auto back = GetConfig();
    EXPECT_EQ(back->serie, c.serie);
    EXPECT_EQ(back->folio, c.folio);
    EXPECT_EQ(back->isTicketPdf, c.isTicketPdf);
    EXPECT_EQ(back->ticketPrinter, c.ticketPrinter);
    EXPECT_EQ(back->ticketCharsCount, c.ticketCharsCount);
    EXPECT_EQ(back->isTicketDescriptionLines, c.isTicketDescriptionLines);
    EXPECT_EQ(back->sender, c.sender);
    EXPECT_EQ(back->email, c.email);
    EXPECT_EQ(back->passEmail, c.passEmail);
    EXPECT_EQ(back->host, c.host);
    EXPECT_EQ(back->port, c.port);
    EXPECT_EQ(back->isSsl, c.isSsl);
}

TEST_F(Settings, incFolioAddsOne) {
    auto c = GetConfig();
    c->folio = 41;
    ASSERT_TRUE(UpdateConfig(*c));
    ASSERT_TRUE(IncFolio());
    ASSERT_TRUE(IncFolio());
    // IncFolio adds one to the stored folio each time, so two calls after saving 41 read back 43.
    EXPECT_EQ(GetConfig()->folio, 43u);
}

TEST_F(Settings, smtpPasswordIsStoredEncryptedAndKeptWhenLeftEmpty) {
    auto c = GetConfig();
    c->passEmail = S("Sm7p-Pa55word!");
    ASSERT_TRUE(UpdateConfig(*c));
    const QString column = QueryValue(S("SELECT passEmail FROM config")).toString();
    EXPECT_TRUE(column.startsWith(S("enc1:")));
    // Scanning the whole database file shows that the plain password appears nowhere on disk, not
    // just that it is absent from the column.
    QFile file(dbPath());
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_FALSE(file.readAll().contains("Sm7p-Pa55word!"));

    // An empty passEmail keeps the stored one, while the host still changes.
    c->passEmail.clear();
    c->host = S("otro.example.com");
    ASSERT_TRUE(UpdateConfig(*c));
    EXPECT_EQ(GetConfig()->passEmail, S("Sm7p-Pa55word!"));
    EXPECT_EQ(GetConfig()->host, S("otro.example.com"));
}

TEST_F(Settings, legacyPlainPasswordIsReadAndEncryptedAtTheNextSave) {
    // A value without the enc1: prefix is returned as stored. The next save, even one with an
    // empty passEmail, rewrites it in encrypted form.
    ASSERT_TRUE(ExecSql(S("UPDATE config SET passEmail = 'legacy-plain'")));
    auto c = GetConfig();
    EXPECT_EQ(c->passEmail, S("legacy-plain"));
    c->passEmail.clear();
    ASSERT_TRUE(UpdateConfig(*c));
    EXPECT_TRUE(QueryValue(S("SELECT passEmail FROM config")).toString().startsWith(S("enc1:")));
    EXPECT_EQ(GetConfig()->passEmail, S("legacy-plain"));
    // The freed bytes of the old value must not keep it readable in the file.
    QFile file(dbPath());
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_FALSE(file.readAll().contains("legacy-plain"));
}

TEST_F(Settings, aNullColumnFailsTheRead) {
    // CREATE TABLE AS copies the data without the NOT NULL rules, so host can then be set to NULL.
    // GetConfig must throw on that NULL, and on an empty table it throws a missing-key error
    // instead.
    ASSERT_TRUE(ExecSql(S("CREATE TABLE config2 AS SELECT * FROM config")));
    ASSERT_TRUE(ExecSql(S("DROP TABLE config")));
    ASSERT_TRUE(ExecSql(S("ALTER TABLE config2 RENAME TO config")));
    ASSERT_TRUE(ExecSql(S("UPDATE config SET host = NULL")));
    EXPECT_THROW(GetConfig(), DbConversionError);
    ASSERT_TRUE(ExecSql(S("DELETE FROM config")));
    EXPECT_THROW(GetConfig(), DbKeyNotFound);
}

TEST_F(Settings, businessDataRoundTrip) {
    ASSERT_TRUE(UpdateBusiness(TBusiness(QVariant(), S("Abarrotes Ñandú"))));
    auto b = GetBusiness();
    // A null QVariant path reads back as null, not as an empty string.
    EXPECT_TRUE(b->pathLogo.isNull());
    EXPECT_EQ(b->nameBusiness, S("Abarrotes Ñandú"));

    const QString logo = DataFile(S("logo.png"));
    ASSERT_TRUE(UpdateBusiness(TBusiness(logo, S("Abarrotes"))));
    b = GetBusiness();
    EXPECT_EQ(b->pathLogo.toString(), logo);
    EXPECT_EQ(b->nameBusiness, S("Abarrotes"));
}
