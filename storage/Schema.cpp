#include "storage/Schema.h"

#include "storage/Global.h"
#include "storage/database.h"

bool MigrateDatabase(const QString &version) {
    DebugLog(QStringLiteral("[DB] no upgrade from version ") + version);
    ShowError(DbText::Error);
    return false;
}
