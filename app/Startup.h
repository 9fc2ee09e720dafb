#pragma once

// The first start: when the data folder holds neither "data.ini" nor "database.db", creates
// the folder, a new database and "data.ini" naming it. A "data.ini" whose path no longer
// opens is left to the login, which reports it; it never leads to an empty new database.
// False only when something had to be created and could not be.
bool FirstStart();

// The whole program after the application object exists: hooks, regional settings, the
// first start, the splash, the main window and its first session. The exit code.
int RunProgram();
