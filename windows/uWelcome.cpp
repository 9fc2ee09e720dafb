/*
 * Builds the splash dialog, sizes it to its picture (128 by 128 when the picture is empty) and
 * centres it on the primary screen. The timer started here closes it on the first tick, and exec
 * waits on finished in its own loop.
 */
#include "windows/uWelcome.h"

#include <QEventLoop>
#include <QGuiApplication>
#include <QScreen>
#include <QVBoxLayout>

TfWelcome::TfWelcome(QWidget *parent)
    : QDialog(parent, Qt::FramelessWindowHint | Qt::SplashScreen), Image1(new QLabel(this)), m_timer(new QTimer(this)) {
    setObjectName(QStringLiteral("fWelcome"));
    setWindowTitle(QStringLiteral("Bienvenid@"));
    // Stands in for the layered style with a white colour key: the picture's own alpha.
    setAttribute(Qt::WA_TranslucentBackground);
    Image1->setObjectName(QStringLiteral("Image1"));
    Image1->setPixmap(QPixmap(QStringLiteral(":/images/welcome.png")));
    Image1->setAlignment(Qt::AlignCenter);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(Image1);
    setFixedSize(Image1->pixmap().size().isEmpty() ? QSize(128, 128) : Image1->pixmap().size());
    if (const QScreen *screen = QGuiApplication::primaryScreen())
        move(screen->availableGeometry().center() - rect().center());

    m_timer->setInterval(2000);
    connect(m_timer, &QTimer::timeout, this, &TfWelcome::timerTick);
    m_timer->start();
}

int TfWelcome::exec() {
    QEventLoop wait;
    connect(this, &QDialog::finished, &wait, &QEventLoop::quit);
    setModal(true);
    show();
    // Skipping the loop when the window is already hidden keeps an early close from blocking for
    // ever.
    if (isVisible())
        wait.exec(QEventLoop::DialogExec);
    return result();
}

void TfWelcome::timerTick() {
    // Stopping first keeps the 2000 ms timer from firing again after the close.
    m_timer->stop();
    close();
}
