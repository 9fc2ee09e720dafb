#pragma once

#include <QString>
#include <QVariant>

// Strict conversions of a single value from QueryValue, under the same rules as the row
// builders: a NULL (a failed statement or no row) throws DbConversionError.
bool ValueToBool(const QVariant &value);
QString ValueToText(const QVariant &value);
