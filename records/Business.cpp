/*
 * Reads and writes the business name and logo path of table config. GetBusiness takes the first
 * row, and UpdateBusiness, which has no WHERE clause, sets every row.
 */
#include "records/Business.h"

#include "storage/database.h"

TBusiness::TBusiness(const QVariant &pathLogo, const QString &nameBusiness)
    : pathLogo(pathLogo), nameBusiness(nameBusiness) {}

std::shared_ptr<TBusiness> GetBusiness() {
    const TQueryRow r = QueryRow(QStringLiteral("SELECT pathLogo, nameBusiness FROM config LIMIT 1"));
    // toVariant keeps a NULL logo null.
    const QVariant pathLogo = r.toVariant(QStringLiteral("pathLogo"));
    return std::make_shared<TBusiness>(pathLogo, r.toText(QStringLiteral("nameBusiness")));
}

bool UpdateBusiness(const TBusiness &b) {
    return ExecSql(QStringLiteral("UPDATE config SET pathLogo = :pathLogo, nameBusiness = :nameBusiness"),
                   {b.pathLogo, b.nameBusiness});
}
