#pragma once

#include <QVariant>

// The id a "... RETURNING id" insert gave back through QueryValue. A failed insert gave
// NULL (its box is already shown), which throws DbConversionError here under the strict
// null rule, so the caller's save stops instead of going on with a missing id.
int NewIdFromValue(const QVariant &value);
