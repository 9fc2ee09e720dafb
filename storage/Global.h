#pragma once

#include <QDateTime>
#include <QString>
#include <functional>

#include "storage/Money.h"

// ---- Data folder ----------------------------------------------------------------
// The folder that holds "data.ini", "database.db" and the work files, with a trailing
// separator. On Windows the fixed c:\ProgramData\Quenlar\tolvenic\; elsewhere under the
// generic data location. Read on every call so tests can point HOME/XDG_DATA_HOME elsewhere.
QString PATH_TMP();
// A file inside the data folder.
QString DataFile(const QString &name);
// Creates the data folder (owner-only where the platform allows); true when it exists.
bool EnsureDataFolder();

// ---- Messages --------------------------------------------------------------------
// One line to the debugger channel (stderr here); safe from any thread.
void DebugLog(const QString &text);
// Tests capture the log through this; an empty function restores stderr.
void SetDebugLogSink(std::function<void(const QString &)> sink);

void ShowError(const QString &text);
void ShowInfo(const QString &text);
bool ConfirmDelete(const QString &noun, bool masculine);
bool ConfirmCancel(const QString &noun, bool masculine);

// ---- Regional settings -----------------------------------------------------------
// Only screen formats and typed amounts follow these; wire and file formats never do.
struct RegionalSettings {
    QChar decimalSeparator = QLatin1Char('.');
    QChar thousandSeparator = QLatin1Char(',');
    QChar dateSeparator = QLatin1Char('/');
    QChar timeSeparator = QLatin1Char(':');
    QString amText = QStringLiteral("a. m.");
    QString pmText = QStringLiteral("p. m.");
};
RegionalSettings MexicanRegionalSettings();
RegionalSettings SystemRegionalSettings();
const RegionalSettings &Regional();
void SetRegional(const RegionalSettings &settings);

// ---- Session mode ----------------------------------------------------------------
// Test or production mode ([PAC] isProduction of "data.ini"), set at each session start;
// true until then, as the file's default. Test mode shows the sample rows of id 0.
bool IsProduction();
void SetIsProduction(bool production);

// ---- Formats ---------------------------------------------------------------------
QString FormatFechaHora(const QDateTime &dt);  // dd/MM/yyyy hh:mm ampm, regional
QString FormatFechaCfdi(const QDateTime &dt);  // yyyy-MM-ddThh:mm:ss
QString FormatFechaSql(const QDateTime &dt);   // yyyy-MM-dd hh:mm:ss
QString FormatMoneda(Money amount);            // ,0.00 regional
QString FormatImporte(Money amount);           // 0.00
QString FormatDecimal6(float rate);            // 0.000000
QString FormatImporteRedondeado(Money amount); // 0.00 after rounding half to even
// Shortest general form: no trailing zeros, at most four decimals ("20", "3.5", "0.1234").
QString FormatGeneral(Money value);
QString FormatGeneral(double value);
// The same with the regional decimal separator, for amounts put into edits.
QString FormatGeneralRegional(Money value);
// A typed amount with the regional decimal separator; more than four decimals round
// half to even; a thousands separator, blanks inside or any other character refuse it.
bool TryParseMoney(const QString &text, Money &out);
// Parses the stored "yyyy-MM-dd hh:mm:ss" text; invalid QDateTime when it does not match.
QDateTime ParseFechaSql(const QString &text);

// ---- Start-up --------------------------------------------------------------------
// The installer's hand-over: when "migracion.txt" sits beside "data.ini", the database
// path in "data.ini" is reset to the data folder's "database.db" and the marker removed.
void InitGlobal();
