#pragma once

#include <QPointer>

#include "storage/UiHooks.h"
#include "windows/NotifyPopup.h"

// The hooks the program installs: Qt message boxes, the wait cursor, native file dialogs,
// the notify pop-up and the desktop's viewer for a file.
class TWidgetHooks : public UiHooks {
public:
    TWidgetHooks() = default;
    ~TWidgetHooks() override;

    void messageBox(BoxKind kind, const QString &caption, const QString &text) override;
    bool askYesNo(const QString &caption, const QString &text) override;
    void setBusy(bool busy) override;
    QString chooseOpenFile(const QString &caption, const QString &folder, const QString &filter) override;
    QString chooseSaveFile(const QString &caption, const QString &path, const QString &filter) override;
    void notify(const QString &text, const QRect &area) override;
    bool openFile(const QString &path) override;

    TNotifyPopup *popup();

private:
    QPointer<TNotifyPopup> m_popup;
};

// "Base de datos|*.db|Todos|*.*" (description and pattern pairs, patterns joined by ";")
// as Qt writes it: "Base de datos (*.db);;Todos (*.*)". A text without "|" is kept.
QString QtFileFilter(const QString &filter);
