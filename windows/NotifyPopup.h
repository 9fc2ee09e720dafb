#pragma once

#include <QLabel>
#include <QTimer>
#include <QWidget>

// The validation pop-up: a light red box titled "ERROR" that shows a message centred on the
// rectangle of the window that raised it and hides itself 2000 ms after the latest message.
// It never takes the focus, so the user goes on typing in the dialog underneath.
class TNotifyPopup : public QWidget {
    Q_OBJECT
public:
    explicit TNotifyPopup(QWidget *parent = nullptr);

    void ShowNotify(const QString &message, const QRect &rect);
    // Centred on the rectangle's centre, even when that puts part of it off the screen.
    static QPoint PlaceOver(const QRect &rect, const QSize &popup);

    QString message() const { return m_text->text(); }
    QTimer *tmrError;

private:
    void tmrErrorTimer();

    QLabel *m_text;
};
