/*
 * Turns exceptions into a debug-log line and an error box at two boundaries: around one handler
 * call, and around every event QApplication delivers. A standard exception shows its what() text,
 * read as UTF-8, and anything else shows a fixed generic message. After catching, notify returns
 * false, as it would for an unhandled event.
 */
#include "windows/Guard.h"

#include "storage/Global.h"

void ShowException(const std::exception &e) {
    const QString text = QString::fromUtf8(e.what());
    DebugLog(QStringLiteral("[exception] ") + text);
    ShowError(text);
}

void RunGuarded(const std::function<void()> &handler) {
    try {
        handler();
    } catch (const std::exception &e) {
        ShowException(e);
    } catch (...) {
        DebugLog(QStringLiteral("[exception] unknown"));
        ShowError(QStringLiteral("Error inesperado"));
    }
}

TApplication::TApplication(int &argc, char **argv) : QApplication(argc, argv) {}

bool TApplication::notify(QObject *receiver, QEvent *event) {
    try {
        return QApplication::notify(receiver, event);
    } catch (const std::exception &e) {
        ShowException(e);
    } catch (...) {
        DebugLog(QStringLiteral("[exception] unknown"));
        ShowError(QStringLiteral("Error inesperado"));
    }
    return false;
}
