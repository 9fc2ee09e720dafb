#pragma once

#include <QString>
#include <QVariant>
#include <memory>

// The business name and logo printed on the documents (columns of the `config` row).
struct TBusiness {
    QVariant pathLogo; // null when there is no logo
    QString nameBusiness;

    TBusiness(const QVariant &pathLogo, const QString &nameBusiness);
};

// Throws DbKeyNotFound without a settings row.
std::shared_ptr<TBusiness> GetBusiness();
bool UpdateBusiness(const TBusiness &business);
