#pragma once

#include <QString>
#include <QVariant>
#include <cstdint>

// Strict conversions of a single value from QueryValue, under the same rules as the row
// builders: a NULL (a failed statement or no row) throws DbConversionError.
int32_t ValueToInt(const QVariant &value);
bool ValueToBool(const QVariant &value);
QString ValueToText(const QVariant &value);
