/*
 * Converts a single QueryValue result by wrapping it as the lone "value" column of a row, so it
 * follows exactly the NULL and type rules of TQueryRow's converters.
 */
#include "records/Values.h"

#include "storage/database.h"

namespace {
TQueryRow single(const QVariant &value) {
    TQueryRow row;
    row.insert(QStringLiteral("value"), value);
    return row;
}
} // namespace

int32_t ValueToInt(const QVariant &value) {
    return single(value).toInt(QStringLiteral("value"));
}

bool ValueToBool(const QVariant &value) {
    return single(value).toBool(QStringLiteral("value"));
}

QString ValueToText(const QVariant &value) {
    return single(value).toText(QStringLiteral("value"));
}
