#pragma once

#include <QRect>
#include <QString>
#include <QWidget>
#include <functional>

// The notify callback every validating window holds in its `OnNotify`: a message and the
// bounds, in screen coordinates, of the window that raised it. The opener sets it; until
// then it reaches the notify pop-up through the UI hooks.
using TNotifyEvent = std::function<void(const QString &message, const QRect &rect)>;

TNotifyEvent DefaultNotify();

// Reports a failed check of `window` through its callback, over the window's own bounds.
void NotifyOver(const TNotifyEvent &onNotify, const QWidget *window, const QString &message);
