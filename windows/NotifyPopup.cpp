/*
 * Builds the validation pop-up and runs its show/hide cycle: ShowNotify sets the text, resizes to
 * fit, centres with PlaceOver and restarts the single-shot timer, whose timeout hides it again.
 */
#include "windows/NotifyPopup.h"

#include <QHBoxLayout>
#include <QStyle>
#include <QVBoxLayout>

TNotifyPopup::TNotifyPopup(QWidget *parent)
    : QWidget(parent, Qt::ToolTip | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint), tmrError(new QTimer(this)),
      m_text(new QLabel(this)) {
    setObjectName(QStringLiteral("error"));
    // Together with the tool-tip flag, showing without activation leaves the keyboard focus in the
    // dialog underneath.
    setAttribute(Qt::WA_ShowWithoutActivating);
    // Without filling the background, the palette's light red Window colour would not be painted.
    setAutoFillBackground(true);
    QPalette pal = palette();
    pal.setColor(QPalette::Window, QColor(0xFF, 0x80, 0x80));
    pal.setColor(QPalette::WindowText, Qt::black);
    setPalette(pal);

    auto *icon = new QLabel(this);
    icon->setPixmap(style()->standardIcon(QStyle::SP_MessageBoxCritical).pixmap(32, 32));
    icon->setAlignment(Qt::AlignTop);
    auto *title = new QLabel(QStringLiteral("ERROR"), this);
    QFont bold = title->font();
    bold.setBold(true);
    title->setFont(bold);
    m_text->setWordWrap(true);
    // Bounding the width makes long messages wrap and grow downward instead of stretching the
    // pop-up.
    m_text->setMinimumWidth(240);
    m_text->setMaximumWidth(360);

    auto *texts = new QVBoxLayout;
    texts->addWidget(title);
    texts->addWidget(m_text);
    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(10, 8, 12, 10);
    row->addWidget(icon);
    row->addLayout(texts);

    tmrError->setObjectName(QStringLiteral("tmrError"));
    tmrError->setInterval(2000);
    tmrError->setSingleShot(true);
    connect(tmrError, &QTimer::timeout, this, &TNotifyPopup::tmrErrorTimer);
    hide();
}

QPoint TNotifyPopup::PlaceOver(const QRect &rect, const QSize &popup) {
    // Integer division truncates toward zero, as the placement rule asks.
    const int x = rect.left() + rect.width() / 2 - popup.width() / 2;
    const int y = rect.top() + rect.height() / 2 - popup.height() / 2;
    return {x, y};
}

void TNotifyPopup::ShowNotify(const QString &message, const QRect &rect) {
    m_text->setText(message);
    // Resizing must come before placing, so that centring uses the size of the new text and not
    // that of the previous message.
    adjustSize();
    move(PlaceOver(rect, size()));
    show();
    raise();
    // Restarting keeps the pop-up a full 2000 ms after the latest message.
    tmrError->stop();
    tmrError->start();
}

void TNotifyPopup::tmrErrorTimer() {
    tmrError->stop();
    hide();
}
