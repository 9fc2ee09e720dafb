#include "resources/Resources.h"

#include <QFile>

QByteArray ReadResource(const QString &path) {
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return {};
    return f.readAll();
}
