/*
 * Reads files compiled into the Qt resources and prepares SQL from them. SqlScript checks a script
 * name and maps it to its resource file, and SplitSqlStatements cuts a multi-statement file into
 * single statements.
 */
#include "resources/Resources.h"

#include <QFile>
#include <QRegularExpression>

QByteArray ReadResource(const QString &path) {
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return {};
    return f.readAll();
}

QString SqlScript(const QString &name) {
    // Only "TABLE " or "INSERT " followed by capitals and underscores is accepted; any other name
    // returns empty without touching the resources.
    static const QRegularExpression form(QStringLiteral("^(TABLE|INSERT) [A-Z_]+$"));
    if (!form.match(name).hasMatch())
        return QString();
    QString file = name;
    // "TABLE CARTASPORTE" becomes ":/sql/TABLE_CARTASPORTE.sql".
    file.replace(QLatin1Char(' '), QLatin1Char('_'));
    return QString::fromUtf8(ReadResource(QStringLiteral(":/sql/") + file + QStringLiteral(".sql")));
}

QStringList SplitSqlStatements(const QString &text) {
    // A separator is a whole line "-- ;;" with optional trailing spaces or tabs and an optional
    // CR, so CRLF files split too.
    static const QRegularExpression separator(QStringLiteral("^-- ;;[ \\t]*\\r?$"),
                                              QRegularExpression::MultilineOption);
    QStringList out;
    for (const QString &part : text.split(separator)) {
        // Each piece is trimmed and blank pieces are dropped, so leading, trailing or doubled
        // separators add no empty statements.
        if (!part.trimmed().isEmpty())
            out << part.trimmed();
    }
    return out;
}
