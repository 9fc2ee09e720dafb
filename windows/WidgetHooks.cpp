/*
 * Implements the UI hooks on Qt widgets. Each dialog opens over the application's active window
 * and blocks until answered, the notify pop-up is created on first use and then reused, and
 * QtFileFilter rewrites the pipe-separated filter texts callers pass into Qt's ";;" form before
 * any file dialog sees them.
 */
#include "windows/WidgetHooks.h"

#include <QApplication>
#include <QDesktopServices>
#include <QFileDialog>
#include <QMessageBox>
#include <QUrl>

TWidgetHooks::~TWidgetHooks() {
    // m_popup is a QPointer, so if the pop-up was already destroyed it reads null and this delete
    // does nothing.
    delete m_popup;
}

void TWidgetHooks::messageBox(BoxKind kind, const QString &caption, const QString &text) {
    // Any kind other than Error or Warning gets the Information icon.
    QMessageBox::Icon icon = QMessageBox::Information;
    if (kind == BoxKind::Error)
        icon = QMessageBox::Critical;
    else if (kind == BoxKind::Warning)
        icon = QMessageBox::Warning;
    QMessageBox box(icon, caption, text, QMessageBox::Ok, QApplication::activeWindow());
    box.exec();
}

bool TWidgetHooks::askYesNo(const QString &caption, const QString &text) {
    QMessageBox box(QMessageBox::Warning, caption, text, QMessageBox::Yes | QMessageBox::No,
                    QApplication::activeWindow());
    // No is both default and escape button, so Enter or Escape answers no; only an explicit Yes
    // returns true.
    box.setDefaultButton(QMessageBox::No);
    box.setEscapeButton(QMessageBox::No);
    return box.exec() == QMessageBox::Yes;
}

void TWidgetHooks::setBusy(bool busy) {
    // Calls must pair: each true pushes onto Qt's override-cursor stack and each false pops one
    // entry.
    if (busy)
        QApplication::setOverrideCursor(Qt::WaitCursor);
    else
        QApplication::restoreOverrideCursor();
}

QString TWidgetHooks::chooseOpenFile(const QString &caption, const QString &folder, const QString &filter) {
    return QFileDialog::getOpenFileName(QApplication::activeWindow(), caption, folder, QtFileFilter(filter));
}

QString TWidgetHooks::chooseSaveFile(const QString &caption, const QString &path, const QString &filter) {
    return QFileDialog::getSaveFileName(QApplication::activeWindow(), caption, path, QtFileFilter(filter));
}

TNotifyPopup *TWidgetHooks::popup() {
    // Created without a parent on first use; the destructor frees it.
    if (!m_popup)
        m_popup = new TNotifyPopup;
    return m_popup;
}

void TWidgetHooks::notify(const QString &text, const QRect &area) {
    popup()->ShowNotify(text, area);
}

bool TWidgetHooks::openFile(const QString &path) {
    return QDesktopServices::openUrl(QUrl::fromLocalFile(path));
}

QString QtFileFilter(const QString &filter) {
    if (!filter.contains(QLatin1Char('|')))
        return filter;
    const QStringList parts = filter.split(QLatin1Char('|'));
    QStringList out;
    // Pairs are read two at a time and a trailing description without patterns is dropped:
    // "A|*.a|B" gives only "A (*.a)".
    for (int i = 0; i + 1 < parts.size(); i += 2) {
        QString patterns = parts.at(i + 1);
        // "*.db;*.bak" becomes "*.db *.bak", the space-separated list Qt expects inside the
        // parentheses.
        patterns.replace(QLatin1Char(';'), QLatin1Char(' '));
        out << parts.at(i) + QStringLiteral(" (") + patterns + QLatin1Char(')');
    }
    return out.join(QStringLiteral(";;"));
}
