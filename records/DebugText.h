#pragma once

#include <QString>
#include <QStringList>
#include <initializer_list>
#include <utility>

#include "storage/Global.h"
#include "storage/Money.h"

// The debug texts of the records: "TName {field: value, field: value}", numbers in the
// shortest form.
inline QString DebugNumber(Money value) {
    return FormatGeneral(value);
}
inline QString DebugNumber(int value) {
    return QString::number(value);
}

inline QString DebugText(const char *type, std::initializer_list<std::pair<const char *, QString>> fields) {
    QStringList parts;
    for (const auto &f : fields)
        parts << QLatin1String(f.first) + QStringLiteral(": ") + f.second;
    return QLatin1String(type) + QStringLiteral(" {") + parts.join(QStringLiteral(", ")) + QLatin1Char('}');
}
