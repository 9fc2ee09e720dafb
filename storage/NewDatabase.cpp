#include "storage/NewDatabase.h"

#include "storage/Global.h"

bool CreateNewDatabase(const QString &path) {
    DebugLog(QStringLiteral("[DB] cannot create ") + path);
    return false;
}
