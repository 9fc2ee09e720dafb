/*
 * Delivers a validation message to a window's callback, or to the UI hooks when no callback is
 * set, with the window's frame bounds or an empty rectangle for a null window.
 */
#include "windows/Notify.h"

#include "storage/UiHooks.h"

TNotifyEvent DefaultNotify() {
    return [](const QString &message, const QRect &rect) { Ui().notify(message, rect); };
}

void NotifyOver(const TNotifyEvent &onNotify, const QWidget *window, const QString &message) {
    const QRect rect = window ? window->frameGeometry() : QRect();
    if (onNotify)
        onNotify(message, rect);
    else
        Ui().notify(message, rect);
}
