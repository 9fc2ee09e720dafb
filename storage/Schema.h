#pragma once

#include <QString>

// Brings an older database up to the current schema "3.0"; true when it is usable.
bool MigrateDatabase(const QString &version);
