/*
 * Keeps users in table users and their administrator flags in the JSON of config. New passwords
 * are stored as salted PBKDF2-SHA256 strings; LoginUser accepts either that form or the older
 * unsalted hex digest and rewrites the older one after a match. Flag changes read the whole object
 * through GetPermissions, change one member and save it back with SavePermissions. InsertUser,
 * UpdateUser and DeleteUser run inside a TransactionScope and commit only after every step
 * succeeded, so the user row and its flag change together.
 */
#include "records/User.h"

#include <QCryptographicHash>
#include <QJsonDocument>
#include <QPasswordDigestor>
#include <QRandomGenerator>
#include <QRegularExpression>

#include "records/NewId.h"
#include "records/Values.h"
#include "storage/Global.h"
#include "storage/database.h"

namespace {
// Stored password: "pbkdf2-sha256$<iterations>$<salt>$<key>", salt and key in Base64.
// The iteration count travels with each password, so it can be raised without breaking
// stored ones.
const QString Scheme = QStringLiteral("pbkdf2-sha256");
// Used only for new passwords; stored ones keep the count written into their own string.
constexpr int Iterations = 310000;
// Upper bound accepted when reading a stored count, so a stored value cannot make a single check
// run for an unbounded time.
constexpr int MaxIterations = 10000000;
// In bytes; filled as 32-bit words, so it must stay a multiple of 4.
constexpr int SaltSize = 16;
constexpr int KeySize = 32;

// Hashes the UTF-8 bytes of the password and always yields KeySize bytes, the length
// verifyPassword requires of a stored key.
QByteArray deriveKey(const QString &pass, const QByteArray &salt, int iterations) {
    return QPasswordDigestor::deriveKeyPbkdf2(QCryptographicHash::Sha256, pass.toUtf8(), salt, iterations, KeySize);
}

// With 16 salt bytes and 32 key bytes the result is "pbkdf2-sha256$310000$" followed by 24 Base64
// characters, a "$" and 44 more.
QString makePassword(const QString &pass) {
    QByteArray salt(SaltSize, '\0');
    // SaltSize / 4 = 4 words of 4 bytes cover the 16-byte buffer exactly.
    QRandomGenerator::system()->fillRange(reinterpret_cast<quint32 *>(salt.data()), SaltSize / 4);
    return QStringLiteral("%1$%2$%3$%4")
        .arg(Scheme)
        .arg(Iterations)
        .arg(QString::fromLatin1(salt.toBase64()), QString::fromLatin1(deriveKey(pass, salt, Iterations).toBase64()));
}

// ORs together every byte difference instead of stopping at the first one, so the time taken
// depends only on the length.
bool sameBytes(const QByteArray &a, const QByteArray &b) {
    if (a.size() != b.size())
        return false;
    unsigned char diff = 0;
    for (qsizetype i = 0; i < a.size(); ++i)
        diff |= static_cast<unsigned char>(a[i] ^ b[i]);
    return diff == 0;
}

bool isLegacyDigest(const QString &stored) {
    // Exactly 64 hex digits in either case, the length of HashPass output for a 32-byte SHA-256.
    static const QRegularExpression hex64(QStringLiteral("^[0-9a-fA-F]{64}$"));
    return hex64.match(stored).hasMatch();
}

// True when `pass` is the password that `stored` describes, in either stored form.
bool verifyPassword(const QString &pass, const QString &stored) {
    if (isLegacyDigest(stored))
        return sameBytes(HashPass(pass).toLatin1(), stored.toLower().toLatin1());
    const QStringList parts = stored.split(QLatin1Char('$'));
    // Anything that is not four "$"-separated fields starting with the scheme is a non-match,
    // never an error.
    if (parts.size() != 4 || parts[0] != Scheme)
        return false;
    bool ok = false;
    const int iterations = parts[1].toInt(&ok);
    // A count that is not a number or lies outside 1..MaxIterations is rejected before any key is
    // derived.
    if (!ok || iterations < 1 || iterations > MaxIterations)
        return false;
    const QByteArray salt = QByteArray::fromBase64(parts[2].toLatin1());
    const QByteArray key = QByteArray::fromBase64(parts[3].toLatin1());
    if (salt.isEmpty() || key.size() != KeySize)
        return false;
    return sameBytes(deriveKey(pass, salt, iterations), key);
}

// Members are keyed by the decimal id, so {"3": true} marks user 3; a missing or non-boolean
// member is logged and read as false.
bool isAdminIn(const QJsonObject &permissions, int id) {
    const QJsonValue flag = permissions.value(QString::number(id));
    if (!flag.isBool()) {
        DebugLog(QStringLiteral("[user] no administrator flag for user %1: not an administrator").arg(id));
        return false;
    }
    return flag.toBool();
}

// Read-modify-write of the whole object; insert replaces an existing member for this id.
bool setAdmin(int id, bool isAdmin) {
    QJsonObject permissions = GetPermissions();
    permissions.insert(QString::number(id), isAdmin);
    return SavePermissions(QString::fromUtf8(QJsonDocument(permissions).toJson(QJsonDocument::Compact)));
}

std::shared_ptr<TUser> userFromRow(const TQueryRow &row, const QJsonObject &permissions) {
    const QString nameUser = row.toText(QStringLiteral("nameUser"));
    const int id = row.toInt(QStringLiteral("id"));
    // Records built from the store carry an empty pass, so handing one back to UpdateUser keeps
    // the stored password.
    return std::make_shared<TUser>(id, nameUser, isAdminIn(permissions, id), QString());
}
} // namespace

TUser::TUser(int id, const QString &nameUser, bool isAdmin, const QString &pass)
    : id(id), nameUser(nameUser), isAdmin(isAdmin), pass(pass) {}

QString HashPass(const QString &pass) {
    return QString::fromLatin1(QCryptographicHash::hash(pass.toUtf8(), QCryptographicHash::Sha256).toHex());
}

QJsonObject GetPermissions() {
    // Only the first row of config is read.
    const QVariant json = QueryValue(QStringLiteral("SELECT json FROM config LIMIT 1"));
    if (json.isNull() || json.toString().trimmed().isEmpty())
        return QJsonObject();
    QJsonParseError error;
    const QJsonDocument doc = QJsonDocument::fromJson(json.toString().toUtf8(), &error);
    // A parse error leaves doc without an object, as does a JSON array; both are read as an empty
    // object.
    if (!doc.isObject()) {
        DebugLog(QStringLiteral("[user] the administrator flags are not a JSON object; read as empty"));
        return QJsonObject();
    }
    return doc.object();
}

bool SavePermissions(const QString &json) {
    // No WHERE clause, so the column is written on every row of config.
    return ExecSql(QStringLiteral("UPDATE config SET json = :permissions"), {json});
}

bool ExistsNameUser(const QString &nameUser, int exceptId) {
    return ValueToBool(
        QueryValue(QStringLiteral("SELECT EXISTS(SELECT 1 FROM users WHERE nameUser = :nameUser AND id <> :id)"),
                   {nameUser, exceptId}));
}

int InsertUser(const TUser &user) {
    TransactionScope tx;
    const int id = NewIdFromValue(
        QueryValue(QStringLiteral("INSERT INTO users (nameUser, pass) VALUES (:nameUser, :pass) RETURNING id"),
                   {user.nameUser, makePassword(user.pass)}));
    // A failed flag write or commit throws after the insert; the id is returned only when both
    // steps succeeded.
    if (!setAdmin(id, user.isAdmin) || !tx.commit())
        throw DbError("the new user could not be stored");
    return id;
}

TUsers GetUsers() {
    const QJsonObject permissions = GetPermissions();
    const TQueryRows rows = QueryRows(QStringLiteral("SELECT id, nameUser FROM users ORDER BY nameUser"));
    TUsers list;
    list.reserve(rows.size());
    for (const TQueryRow &row : rows)
        list.append(userFromRow(row, permissions));
    return list;
}

std::shared_ptr<TUser> GetUser(int id) {
    const TQueryRow row = QueryRow(QStringLiteral("SELECT id, nameUser FROM users WHERE id = :id"), {id});
    return userFromRow(row, GetPermissions());
}

int LoginUser(const QString &nameUser, const QString &pass) {
    const TQueryRows rows =
        QueryRows(QStringLiteral("SELECT id, pass FROM users WHERE nameUser = :nameUser ORDER BY id"), {nameUser});
    for (const TQueryRow &row : rows) {
        const QString stored = row.toText(QStringLiteral("pass"));
        if (!verifyPassword(pass, stored))
            continue;
        const int id = row.toInt(QStringLiteral("id"));
        // The older unsalted digest is replaced by the salted form while the password is at hand.
        if (isLegacyDigest(stored))
            UpdatePass(pass, id);
        return id;
    }
    return -1;
}

bool UpdatePass(const QString &pass, int id) {
    // makePassword draws a new salt on each call, so the same password is stored as different text
    // each time.
    return ExecSql(QStringLiteral("UPDATE users SET pass = :pass WHERE id = :id"), {makePassword(pass), id});
}

bool UpdateUser(const TUser &user) {
    TransactionScope tx;
    if (!ExecSql(QStringLiteral("UPDATE users SET nameUser = :nameUser WHERE id = :id"), {user.nameUser, user.id}))
        return false;
    if (!user.pass.isEmpty() && !UpdatePass(user.pass, user.id))
        return false;
    if (!setAdmin(user.id, user.isAdmin))
        return false;
    return tx.commit();
}

bool DeleteUser(int id) {
    TransactionScope tx;
    // The flag is removed before the row; a failure at either step returns before commit.
    QJsonObject permissions = GetPermissions();
    permissions.remove(QString::number(id));
    if (!SavePermissions(QString::fromUtf8(QJsonDocument(permissions).toJson(QJsonDocument::Compact))))
        return false;
    if (!ExecSql(QStringLiteral("DELETE FROM users WHERE id = :id"), {id}))
        return false;
    return tx.commit();
}
