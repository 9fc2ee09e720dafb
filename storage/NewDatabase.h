#pragma once

#include <QString>

// Creates a database at the current schema "3.0" in a file that does not exist yet:
// base tables, the upgrade's tables and seed rows, the tax authority's catalogues,
// the test issuer (its seal files copied into the data folder), the test and public
// customers, the settings row and the administrator. Used by the first start of the
// program and by every test fixture, so both always get the same schema.
// On failure nothing is left at `path` and false is returned.
bool CreateNewDatabase(const QString &path);
