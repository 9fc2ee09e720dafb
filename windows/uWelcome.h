#pragma once

#include <QDialog>
#include <QLabel>
#include <QTimer>

// The splash window shown modally while the program starts: the picture alone on a
// transparent, borderless window, closing itself after 2000 ms.
class TfWelcome : public QDialog {
    Q_OBJECT
public:
    explicit TfWelcome(QWidget *parent = nullptr);

    // Modal until it closes. Unlike QDialog::exec, a close that comes while the window is
    // still being shown (events are processed there) ends the wait instead of leaving an
    // invisible dialog waiting for ever.
    int exec() override;

    QLabel *Image1;
    QTimer *timer() const { return m_timer; }

private:
    void timerTick();

    QTimer *m_timer;
};
