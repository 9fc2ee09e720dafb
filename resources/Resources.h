#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

// Reads a compiled-in data file by its resource path (":/..."); empty when missing.
QByteArray ReadResource(const QString &path);

// An embedded SQL script by its resource name: "TABLE " or "INSERT " followed by the table's
// name in capitals ("TABLE CARTASPORTE"). Each holds exactly one statement. Empty when unknown.
QString SqlScript(const QString &name);

// Splits a data file of several statements at its separator lines "-- ;;".
QStringList SplitSqlStatements(const QString &text);
