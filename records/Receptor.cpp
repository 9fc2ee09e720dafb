/*
 * Maps customers between TReceptor records and table receptores. Reads go through SelectSql and
 * ReceptorFromRow, which read the same column names. Writes and lookups send named parameters
 * through QueryValue or ExecSql, each value list following the order of its statement's
 * placeholders.
 */
#include "records/Receptor.h"

#include "records/NewId.h"
#include "records/Values.h"
#include "storage/database.h"

namespace {
// Ends in a space so callers append their WHERE clause directly; id_regimen is aliased to
// idRegimen, the key ReceptorFromRow reads.
const QString SelectSql =
    QStringLiteral("SELECT id, nameReceptor, rfc, id_regimen idRegimen, domicilioFiscal, email FROM receptores ");
} // namespace

TReceptor::TReceptor(int id, const QString &nameReceptor, const QString &rfc, int idRegimen,
                     const QString &domicilioFiscal, const QString &email)
    : id(id), nameReceptor(nameReceptor), rfc(rfc), idRegimen(idRegimen), domicilioFiscal(domicilioFiscal),
      email(email) {}

// Each field is read by key, and a missing key or a NULL throws before any record exists; the id
// is read last but passed first to the constructor.
TReceptor ReceptorFromRow(const TQueryRow &r) {
    const QString nameReceptor = r.toText(QStringLiteral("nameReceptor"));
    const QString rfc = r.toText(QStringLiteral("rfc"));
    const int idRegimen = r.toInt(QStringLiteral("idRegimen"));
    const QString domicilioFiscal = r.toText(QStringLiteral("domicilioFiscal"));
    const QString email = r.toText(QStringLiteral("email"));
    return TReceptor(r.toInt(QStringLiteral("id")), nameReceptor, rfc, idRegimen, domicilioFiscal, email);
}

// RETURNING id turns the insert into a one-value query that NewIdFromValue converts; rec.id is not
// sent, so the database assigns it.
int InsertReceptor(const TReceptor &r) {
    return NewIdFromValue(QueryValue(QStringLiteral("INSERT INTO receptores (nameReceptor, rfc, id_regimen, "
                                                    "domicilioFiscal, email) VALUES (:nameReceptor, :rfc, :idRegimen, "
                                                    ":domicilioFiscal, :email) RETURNING id"),
                                     {r.nameReceptor, r.rfc, r.idRegimen, r.domicilioFiscal, r.email}));
}

TReceptores GetReceptores(const QString &txt, bool includeTest) {
    // One value fills all three :txt placeholders.
    QString sql = SelectSql + QStringLiteral("WHERE (nameReceptor LIKE :txt OR rfc LIKE :txt OR domicilioFiscal "
                                             "LIKE :txt) ");
    // Customer 0, the test one, is left out by id > 0, while customer 1, the public one, stays.
    if (!includeTest)
        sql += QStringLiteral("AND id > 0 ");
    sql += QStringLiteral("ORDER BY nameReceptor");
    // The text is wrapped in wildcards, so "ab" becomes "%ab%"; an empty txt gives "%%", which
    // matches any non-NULL value.
    const TQueryRows rows = QueryRows(sql, {QStringLiteral("%") + txt + QStringLiteral("%")});
    TReceptores list;
    list.reserve(rows.size());
    for (const TQueryRow &row : rows)
        list.append(std::make_shared<TReceptor>(ReceptorFromRow(row)));
    return list;
}

std::shared_ptr<TReceptor> GetReceptor(int id) {
    // QueryRow throws DbKeyNotFound when no row has this id, so a null pointer is never returned.
    return std::make_shared<TReceptor>(ReceptorFromRow(QueryRow(SelectSql + QStringLiteral("WHERE id = :id"), {id})));
}

int GetIdReceptorByRfc(const QString &rfc) {
    const QVariant id = QueryValue(QStringLiteral("SELECT id FROM receptores WHERE rfc = :rfc"), {rfc});
    // QueryValue gives NULL when no row matched, which is mapped to -1 before NewIdFromValue could
    // reject it.
    return id.isNull() ? -1 : NewIdFromValue(id);
}

QString GetEmailReceptor(int id) {
    // ValueToText throws DbConversionError for an unknown id or a NULL email, instead of returning
    // an empty text.
    return ValueToText(QueryValue(QStringLiteral("SELECT email FROM receptores WHERE id = :id"), {id}));
}

bool ExistsRfcReceptor(const QString &rfc, int exceptId) {
    // exceptId lets an edited customer keep its own RFC; a new record's id of -1 excludes no row.
    return ValueToBool(QueryValue(
        QStringLiteral("SELECT EXISTS(SELECT 1 FROM receptores WHERE rfc = :rfc AND id <> :id)"), {rfc, exceptId}));
}

bool UpdateReceptor(const TReceptor &r) {
    // The id comes last, matching the :id of the WHERE clause.
    return ExecSql(QStringLiteral("UPDATE receptores SET nameReceptor = :nameReceptor,rfc = :rfc,id_regimen = "
                                  ":idRegimen,domicilioFiscal = :domicilioFiscal, email = :email WHERE id = :id"),
                   {r.nameReceptor, r.rfc, r.idRegimen, r.domicilioFiscal, r.email, r.id});
}

bool DeleteReceptor(int id) {
    return ExecSql(QStringLiteral("DELETE FROM receptores WHERE id = :id"), {id});
}
