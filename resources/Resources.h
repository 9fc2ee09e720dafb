#pragma once

#include <QByteArray>
#include <QString>

// Reads a compiled-in data file by its resource path (":/..."); empty when missing.
QByteArray ReadResource(const QString &path);
