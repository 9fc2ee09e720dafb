/*
 * Starts the program: RunProgram installs the widget hooks, regional settings and globals, creates
 * the data files on a first start and shows the splash modally. It then opens the main window, and
 * runs the event loop only when the window's first session starts. The hooks object lives on
 * RunProgram's stack, so the hooks are cleared before RunProgram returns.
 */
#include "app/Startup.h"

#include <QApplication>
#include <QDir>
#include <QFile>

#include "storage/Global.h"
#include "storage/IniFile.h"
#include "storage/NewDatabase.h"
#include "windows/WidgetHooks.h"
#include "windows/uMain.h"
#include "windows/uWelcome.h"

bool FirstStart() {
    const QString ini = DataFile(QStringLiteral("data.ini"));
    const QString db = DataFile(QStringLiteral("database.db"));
    // Either file alone counts as an earlier start, so nothing is created or overwritten.
    if (QFile::exists(ini) || QFile::exists(db))
        return true;
    DebugLog(QStringLiteral("First start: creating ") + QDir::toNativeSeparators(db));
    if (!EnsureDataFolder() || !CreateNewDatabase(db)) {
        ShowError(QStringLiteral("No se pudo crear la base de datos en ") + QDir::toNativeSeparators(db));
        return false;
    }
    // The ini is written only after the database was created, so a failed creation leaves no ini
    // naming it.
    IniFile file(ini);
    file.setValue(QStringLiteral("DB"), QStringLiteral("path"), QDir::toNativeSeparators(db));
    return file.save();
}

int RunProgram() {
    TWidgetHooks hooks;
    SetUiHooks(&hooks);
    SetRegional(SystemRegionalSettings());
    InitGlobal();
    DebugLog(QStringLiteral("Database.initialization"));
    DebugLog(QStringLiteral("ConfigRemote.Initialization"));
    DebugLog(QStringLiteral("uMain.Initialization"));
    FirstStart();

    {
        TfWelcome splash;
        splash.exec();
    }
    int code = 0;
    {
        TfMain fMain;
        fMain.show();
        // Started from here, not from a show event, so restoring the window never logs out.
        // A cancelled first login ends the program before the event loop runs.
        if (fMain.StartSession())
            code = QApplication::exec();
    }
    // Cleared after fMain is destroyed and before `hooks` goes out of scope, so no pointer to it
    // outlives it.
    SetUiHooks(nullptr);
    return code;
}
