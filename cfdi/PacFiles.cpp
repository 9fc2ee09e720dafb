/*
 * Helpers shared by the provider calls: whole-file writes and reads that throw std::runtime_error
 * with the path and Qt's error text, XML escaping of text, and a check for the canonical UUID
 * form.
 */
#include "cfdi/PacFiles.h"

#include <QFile>
#include <QRegularExpression>
#include <stdexcept>

void SavePacFile(const QString &path, const QByteArray &data, bool ownerOnly) {
    QFile file(path);
    // An existing file is removed first because QFile applies the given permissions only when it
    // creates the file; an old file would otherwise keep its old mode.
    if (ownerOnly)
        file.remove();
    const bool opened = ownerOnly ? file.open(QIODevice::WriteOnly | QIODevice::Truncate,
                                              QFileDevice::ReadOwner | QFileDevice::WriteOwner)
                                  : file.open(QIODevice::WriteOnly | QIODevice::Truncate);
    // A short write counts as a failure, just as a failed open does.
    if (!opened || file.write(data) != data.size())
        throw std::runtime_error(
            QStringLiteral("No se pudo escribir el archivo %1: %2").arg(path, file.errorString()).toStdString());
}

QByteArray LoadPacFile(const QString &path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        throw std::runtime_error(
            QStringLiteral("No se pudo leer el archivo %1: %2").arg(path, file.errorString()).toStdString());
    return file.readAll();
}

// Each of the five special characters becomes its entity, so "a<b&c" becomes "a&lt;b&amp;c"; all
// other characters are copied.
QString XmlEscaped(const QString &text) {
    QString out;
    out.reserve(text.size());
    for (const QChar c : text) {
        switch (c.unicode()) {
        case '&':
            out += QStringLiteral("&amp;");
            break;
        case '<':
            out += QStringLiteral("&lt;");
            break;
        case '>':
            out += QStringLiteral("&gt;");
            break;
        case '"':
            out += QStringLiteral("&quot;");
            break;
        case '\'':
            out += QStringLiteral("&apos;");
            break;
        default:
            out += c;
        }
    }
    return out;
}

bool IsCanonicalUuid(const QString &uuid) {
    // Anchored at both ends, so the whole text must be 36 characters in 8-4-4-4-12 groups; either
    // letter case is accepted, and braces are not.
    static const QRegularExpression re(
        QStringLiteral("^[0-9A-Fa-f]{8}-[0-9A-Fa-f]{4}-[0-9A-Fa-f]{4}-[0-9A-Fa-f]{4}-[0-9A-Fa-f]{12}$"));
    return re.match(uuid).hasMatch();
}
