#pragma once

#include <QRect>
#include <QString>
#include <QStringList>

// How the layers below the windows talk to the user: boxes, confirmations, the busy
// cursor, file dialogs, the notify pop-up and opening a file. The application installs
// the widget implementation; tests install a recorder with scripted answers.
class UiHooks {
public:
    enum class BoxKind { Error, Info, Warning };

    virtual ~UiHooks() = default;
    virtual void messageBox(BoxKind kind, const QString &caption, const QString &text) = 0;
    // Yes/No question; closing the box counts as No.
    virtual bool askYesNo(const QString &caption, const QString &text) = 0;
    virtual void setBusy(bool busy) = 0;
    // Empty text when the user cancels.
    virtual QString chooseOpenFile(const QString &caption, const QString &folder, const QString &filter) = 0;
    virtual QString chooseSaveFile(const QString &caption, const QString &path, const QString &filter) = 0;
    virtual void notify(const QString &text, const QRect &area) = 0;
    virtual bool openFile(const QString &path) = 0;
};

// The hooks in force; never null (a logging fallback answers No and Cancel).
UiHooks &Ui();
// Installs hooks (not owned); null restores the fallback.
void SetUiHooks(UiHooks *hooks);

// Shows the busy cursor for the lifetime of the object.
class BusyCursor {
public:
    BusyCursor() { Ui().setBusy(true); }
    ~BusyCursor() { Ui().setBusy(false); }
    BusyCursor(const BusyCursor &) = delete;
    BusyCursor &operator=(const BusyCursor &) = delete;
};
