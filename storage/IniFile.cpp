/*
 * Reads an INI file into a list of raw lines when constructed, edits that list in memory and
 * writes it back whole on save, so untouched lines, comments and blank lines keep their text. Each
 * lookup scans the list again: findSection finds a header line, findKey scans from that header to
 * the next one, and value, contains and setValue build on these two. The line ending found in the
 * file is kept and reused on save.
 */
#include "storage/IniFile.h"

#include <QFile>
#include <QSaveFile>

namespace {
// True for a trimmed line wrapped in brackets; the name between them is trimmed too, so "[ PAC ]"
// names PAC.
bool isSectionLine(const QString &line, QString *name = nullptr) {
    const QString t = line.trimmed();
    if (!t.startsWith(QLatin1Char('[')) || !t.endsWith(QLatin1Char(']')))
        return false;
    if (name)
        *name = t.mid(1, t.size() - 2).trimmed();
    return true;
}
} // namespace

IniFile::IniFile(const QString &path) : m_path(path) {
#ifdef Q_OS_WIN
    m_eol = QStringLiteral("\r\n");
#else
    m_eol = QStringLiteral("\n");
#endif
    QFile f(path);
    // A missing or unreadable file leaves no lines and exists() false; setValue and save can still
    // build and write a new file.
    if (!f.open(QIODevice::ReadOnly))
        return;
    m_exists = true;
    QByteArray data = f.readAll();
    // A UTF-8 byte-order mark is dropped here, and save does not write one back.
    if (data.startsWith("\xEF\xBB\xBF"))
        data.remove(0, 3);
    // A single CRLF anywhere makes every saved line end in CRLF, even off Windows.
    if (data.contains("\r\n"))
        m_eol = QStringLiteral("\r\n");
    QString text = QString::fromUtf8(data);
    text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    m_lines = text.split(QLatin1Char('\n'));
    // The file's final newline would split into one empty trailing item; dropping it keeps each
    // save from adding a blank line.
    if (!m_lines.isEmpty() && m_lines.last().isEmpty())
        m_lines.removeLast();
}

bool IniFile::exists() const { return m_exists; }

int IniFile::findSection(const QString &section) const {
    QString name;
    for (int i = 0; i < m_lines.size(); ++i) {
        // The first matching header wins; later copies of a repeated section are never read or
        // changed.
        if (isSectionLine(m_lines[i], &name) && name.compare(section, Qt::CaseInsensitive) == 0)
            return i;
    }
    return -1;
}

int IniFile::findKey(int sectionLine, const QString &key) const {
    for (int i = sectionLine + 1; i < m_lines.size(); ++i) {
        const QString &line = m_lines[i];
        if (isSectionLine(line))
            break;
        const qsizetype eq = line.indexOf(QLatin1Char('='));
        // Skips lines with no '=' and lines that start with it, since they have no key.
        if (eq <= 0)
            continue;
        const QString t = line.trimmed();
        if (t.startsWith(QLatin1Char(';')) || t.startsWith(QLatin1Char('#')))
            continue;
        if (line.left(eq).trimmed().compare(key, Qt::CaseInsensitive) == 0)
            return i;
    }
    return -1;
}

QString IniFile::value(const QString &section, const QString &key, const QString &fallback) const {
    const int s = findSection(section);
    if (s < 0)
        return fallback;
    const int k = findKey(s, key);
    if (k < 0)
        return fallback;
    const QString &line = m_lines[k];
    // Everything after the first '=' is the value, so a value may itself hold '='; a present key
    // with an empty value returns empty, not the fallback.
    return line.mid(line.indexOf(QLatin1Char('=')) + 1).trimmed();
}

bool IniFile::contains(const QString &section, const QString &key) const {
    const int s = findSection(section);
    return s >= 0 && findKey(s, key) >= 0;
}

void IniFile::setValue(const QString &section, const QString &key, const QString &value) {
    int s = findSection(section);
    if (s < 0) {
        if (!m_lines.isEmpty() && !m_lines.last().trimmed().isEmpty())
            m_lines.append(QString());
        m_lines.append(QLatin1Char('[') + section + QLatin1Char(']'));
        m_lines.append(key + QLatin1Char('=') + value);
        return;
    }
    const int k = findKey(s, key);
    if (k >= 0) {
        const QString &line = m_lines[k];
        // Keeps the key's existing spelling and case, trimmed, and replaces only the value.
        m_lines[k] = line.left(line.indexOf(QLatin1Char('='))).trimmed() + QLatin1Char('=') + value;
        return;
    }
    // Append after the section's last non-blank line.
    int insertAt = s + 1;
    for (int i = s + 1; i < m_lines.size() && !isSectionLine(m_lines[i]); ++i) {
        if (!m_lines[i].trimmed().isEmpty())
            insertAt = i + 1;
    }
    // Example: lines [A], x=1, blank, [B] give insertAt 2, so a new y=2 goes before the blank line
    // that separates the sections.
    m_lines.insert(insertAt, key + QLatin1Char('=') + value);
}

bool IniFile::save() const {
    // QSaveFile writes to a temporary file and replaces the target only on commit, so a failed
    // write leaves the old file in place.
    QSaveFile f(m_path);
    if (!f.open(QIODevice::WriteOnly))
        return false;
    QString text;
    for (const QString &line : m_lines)
        text += line + m_eol;
    f.write(text.toUtf8());
    return f.commit();
}
