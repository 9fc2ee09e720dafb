/*
 * Keeps issuers in the emisores table and reads them joined with their regime. Every read shares
 * SelectEmisores and EmisorFromRow, which leave passKey empty; GetEmisor alone adds the decrypted
 * key password. Both writes pass the password through storedPassKey, which stops the save when
 * encryption fails instead of storing clear text. UpdateEmisor writes the ordinary columns first
 * and the password in a second statement, only when there is a new one or a legacy plain one to
 * encrypt.
 */
#include "records/Emisor.h"

#include "records/NewId.h"
#include "storage/Global.h"
#include "storage/Secrets.h"
#include "storage/database.h"

namespace {
// Ends in a space so that a WHERE or ORDER BY clause can be appended directly; the inner JOIN
// drops any issuer without a matching regime.
const QString SelectEmisores =
    QStringLiteral("SELECT e.*, r.clave, r.nameRegimen FROM emisores e JOIN regimenes r ON r.id = e.id_regimen ");

// The stored form of a key password; empty when it cannot be encrypted (the box is shown),
// so a password is never written in clear.
bool storedPassKey(const QString &plain, QString &stored) {
    stored = EncryptSecret(plain);
    // An empty plain password is accepted whatever EncryptSecret gives for it; only a real
    // password that encrypts to nothing fails.
    if (!plain.isEmpty() && stored.isEmpty()) {
        DebugLog(QStringLiteral("[emisor] the key password cannot be encrypted"));
        ShowError(DbText::SaveError);
        return false;
    }
    return true;
}
} // namespace

TEmisor::TEmisor(int id, const QString &nameEmisor, const QString &rfc, int idRegimen, const QString &claveRegimen,
                 const QString &nameRegimen, const QString &lugarExpedicion, const QString &pathCer,
                 const QString &pathKey)
    : id(id), nameEmisor(nameEmisor), rfc(rfc), idRegimen(idRegimen), claveRegimen(claveRegimen),
      nameRegimen(nameRegimen), lugarExpedicion(lugarExpedicion), pathCer(pathCer), pathKey(pathKey) {}

TEmisor EmisorFromRow(const TQueryRow &row) {
    const QString nameEmisor = row.toText(QStringLiteral("nameEmisor"));
    const QString rfc = row.toText(QStringLiteral("rfc"));
    const int idRegimen = row.toInt(QStringLiteral("id_regimen"));
    const QString claveRegimen = row.toText(QStringLiteral("clave"));
    const QString nameRegimen = row.toText(QStringLiteral("nameRegimen"));
    const QString lugarExpedicion = row.toText(QStringLiteral("lugarExpedicion"));
    const QString pathCer = row.toText(QStringLiteral("pathCer"));
    const QString pathKey = row.toText(QStringLiteral("pathKey"));
    const int id = row.toInt(QStringLiteral("id"));
    return TEmisor(id, nameEmisor, rfc, idRegimen, claveRegimen, nameRegimen, lugarExpedicion, pathCer, pathKey);
}

int InsertEmisor(const TEmisor &emisor) {
    QString passKey;
    if (!storedPassKey(emisor.passKey, passKey))
        return NewIdFromValue(QVariant());
    return NewIdFromValue(QueryValue(
        QStringLiteral("INSERT INTO emisores(nameEmisor, rfc, id_regimen, lugarExpedicion, pathCer, pathKey, passKey) "
                       "VALUES(:nameEmisor, :rfc, :idRegimen, :lugarExpedicion, :pathCer, :pathKey, :passKey) "
                       "RETURNING id"),
        {emisor.nameEmisor, emisor.rfc, emisor.idRegimen, emisor.lugarExpedicion, emisor.pathCer, emisor.pathKey,
         passKey}));
}

TEmisores GetEmisores(bool includeTest) {
    QString sql = SelectEmisores;
    // Without includeTest the query ends in WHERE e.id > 0 ORDER BY e.nameEmisor, which leaves out
    // the test issuer 0.
    if (!includeTest)
        sql += QStringLiteral("WHERE e.id > 0 ");
    sql += QStringLiteral("ORDER BY e.nameEmisor");
    TEmisores list;
    for (const TQueryRow &row : QueryRows(sql))
        list.append(std::make_shared<TEmisor>(EmisorFromRow(row)));
    return list;
}

std::shared_ptr<TEmisor> GetEmisor(int id) {
    const TQueryRow row = QueryRow(SelectEmisores + QStringLiteral("WHERE e.id = :id"), {id});
    // An unknown id gives a default TEmisor rather than a null pointer, so the result is never
    // null and the miss shows as id -1.
    if (row.isEmpty())
        return std::make_shared<TEmisor>();
    auto emisor = std::make_shared<TEmisor>(EmisorFromRow(row));
    // A password saved before encryption came in reads as it was stored.
    emisor->passKey = DecryptSecret(row.toText(QStringLiteral("passKey")));
    return emisor;
}

bool ExistsRfcEmisor(const QString &rfc, int exceptId) {
    TQueryRow row;
    // The EXISTS result is put into a one-entry TQueryRow only to reuse toBool's conversion of the
    // database value.
    row.insert(QStringLiteral("exists"),
               QueryValue(QStringLiteral("SELECT EXISTS(SELECT 1 FROM emisores WHERE rfc = :rfc AND id <> :id)"),
                          {rfc, exceptId}));
    return row.toBool(QStringLiteral("exists"));
}

bool UpdateEmisor(const TEmisor &emisor) {
    if (!ExecSql(QStringLiteral("UPDATE emisores SET nameEmisor = :nameEmisor,rfc = :rfc,id_regimen = "
                                ":idRegimen,lugarExpedicion = :lugarExpedicion,pathCer = :pathCer,pathKey = :pathKey "
                                "WHERE id = :id"),
                 {emisor.nameEmisor, emisor.rfc, emisor.idRegimen, emisor.lugarExpedicion, emisor.pathCer,
                  emisor.pathKey, emisor.id}))
        return false;
    // An empty password keeps the stored one; a stored legacy plain one is encrypted now.
    QString plain = emisor.passKey;
    if (plain.isEmpty()) {
        const QVariant stored = QueryValue(QStringLiteral("SELECT passKey FROM emisores WHERE id = :id"), {emisor.id});
        // With no new password, a NULL or already encrypted stored value is left alone and the
        // call succeeds.
        if (stored.isNull() || IsEncryptedSecret(stored.toString()))
            return true;
        // A stored value in plain text is re-encrypted through the same path as a new password.
        plain = stored.toString();
        if (plain.isEmpty())
            return true;
    }
    QString passKey;
    return storedPassKey(plain, passKey) &&
           ExecSql(QStringLiteral("UPDATE emisores SET passKey = :passKey WHERE id = :id"), {passKey, emisor.id});
}

bool DeleteEmisor(int id) {
    return ExecSql(QStringLiteral("DELETE FROM emisores WHERE id = :id"), {id});
}
