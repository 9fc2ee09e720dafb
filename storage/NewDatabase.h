#pragma once

#include <QString>

// Creates a database at the current schema "3.0" in a file that does not exist yet:
// base tables, the upgrade's tables and seed rows, the tax authority's catalogues,
// the test issuer (its seal files copied into the data folder), the test and public
// customers, the settings row and the administrator. Used by the first start of the
// program and by every test fixture, so both always get the same schema.
// On failure nothing is left at `path` and false is returned. No database is in use
// afterwards: open it with OpenDatabase.
bool CreateNewDatabase(const QString &path);

// The administrator account (user 0) of a new database: section `ADMIN` of "data.ini",
// keys `user` and `pass`, with the defaults "admin" and "admin". The login's first-start
// hint shows the same values.
QString InitialAdminName();
QString InitialAdminPass();

// The test issuer's key password, the tax authority's published one for its test seal files.
inline const QString TestCsdPassword = QStringLiteral("12345678a");
