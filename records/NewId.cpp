/*
 * Turns a RETURNING id value into an int through TQueryRow's conversion.
 */
#include "records/NewId.h"

#include "storage/database.h"

int NewIdFromValue(const QVariant &value) {
    TQueryRow row;
    row.insert(QStringLiteral("id"), value);
    return row.toInt(QStringLiteral("id"));
}
