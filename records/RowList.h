#pragma once

#include <QList>
#include <memory>

#include "storage/database.h"

// One new record per row, in the rows' order; a builder's exception goes to the caller.
template <typename T> QList<std::shared_ptr<T>> RowList(const TQueryRows &rows, T (*build)(const TQueryRow &)) {
    QList<std::shared_ptr<T>> out;
    out.reserve(rows.size());
    for (const TQueryRow &row : rows)
        out.append(std::make_shared<T>(build(row)));
    return out;
}
