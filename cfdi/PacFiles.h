#pragma once

#include <QByteArray>
#include <QString>

// Work files of the provider calls in the data folder. Both throw std::runtime_error with a
// readable message when the file cannot be written or read.
// ownerOnly: the file is created readable by its owner alone (it carries an account or a key).
void SavePacFile(const QString &path, const QByteArray &data, bool ownerOnly = false);
QByteArray LoadPacFile(const QString &path);
// Text for XML content and attribute values: & < > " ' as entities.
QString XmlEscaped(const QString &text);
// The canonical forms that outside text must have before it names a file.
bool IsCanonicalUuid(const QString &uuid); // 8-4-4-4-12 hexadecimal
