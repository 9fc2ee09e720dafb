/*
 * Lays out a row of sunken plain-text labels, each but the last fixed at 50 px at first, with the
 * last stretching to fill the row. SetPanel resizes a fixed panel to its text.
 */
#include "windows/StatusPanels.h"

#include <QHBoxLayout>

TStatusPanels::TStatusPanels(int count, QWidget *parent) : QFrame(parent) {
    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(1, 1, 1, 1);
    row->setSpacing(2);
    for (int i = 0; i < count; ++i) {
        auto *panel = new QLabel(this);
        panel->setObjectName(QStringLiteral("panel%1").arg(i));
        panel->setFrameShape(QFrame::Panel);
        panel->setFrameShadow(QFrame::Sunken);
        panel->setContentsMargins(2, 0, 2, 0);
        panel->setTextFormat(Qt::PlainText);
        // The last panel gets no fixed width and stretch factor 1, so it takes the remaining
        // space.
        if (i + 1 < count)
            panel->setFixedWidth(50);
        row->addWidget(panel, i + 1 < count ? 0 : 1);
        m_panels << panel;
    }
    setFixedHeight(fontMetrics().height() + 10);
}

void TStatusPanels::SetPanel(int index, const QString &text, int margin) {
    // Out-of-range indexes are ignored.
    if (index < 0 || index >= m_panels.size())
        return;
    QLabel *panel = m_panels.at(index);
    panel->setText(text);
    if (index + 1 < m_panels.size()) {
        // Covers both sides' frame plus the 2 px contents margin set in the constructor: a 1 px
        // frame adds 6.
        const int frame = 2 * (panel->frameWidth() + 2);
        panel->setFixedWidth(panel->fontMetrics().horizontalAdvance(text) + margin + frame);
    }
}

QString TStatusPanels::PanelText(int index) const {
    return index >= 0 && index < m_panels.size() ? m_panels.at(index)->text() : QString();
}
