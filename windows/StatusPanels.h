#pragma once

#include <QFrame>
#include <QLabel>
#include <QList>

// A status bar of fixed panels. A panel whose text is set takes the width of that text plus
// a margin; the last panel fills what is left.
class TStatusPanels : public QFrame {
    Q_OBJECT
public:
    TStatusPanels(int count, QWidget *parent = nullptr);

    void SetPanel(int index, const QString &text, int margin = 8);
    void ClearPanel(int index) { SetPanel(index, QString()); }
    QString PanelText(int index) const;
    int PanelCount() const { return int(m_panels.size()); }

private:
    QList<QLabel *> m_panels;
};
