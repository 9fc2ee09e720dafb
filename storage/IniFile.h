#pragma once

#include <QString>
#include <QStringList>

// A small INI file of our own: values are kept raw (no escapes, so a Windows path such as
// c:\ProgramData\Quenlar\tolvenic\ survives), sections and keys compare case-insensitively,
// and lines we do not touch (comments, other sections) are written back as they were.
class IniFile {
public:
    explicit IniFile(const QString &path);

    bool exists() const;
    QString value(const QString &section, const QString &key, const QString &fallback = QString()) const;
    bool contains(const QString &section, const QString &key) const;
    void setValue(const QString &section, const QString &key, const QString &value);
    // Writes the file; false when it cannot be written.
    bool save() const;

private:
    int findSection(const QString &section) const;
    int findKey(int sectionLine, const QString &key) const;

    QString m_path;
    QStringList m_lines;
    QString m_eol;
    bool m_exists = false;
};
