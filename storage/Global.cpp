/*
 * Holds process-wide helpers: the data folder, a debug log with a replaceable sink, message boxes
 * and confirmations through Ui(), the production flag and the regional settings. Display
 * formatting reads Regional(), which SetRegional replaces; the CFDI, SQL and importe forms use
 * fixed separators instead. Money amounts are formatted and parsed in ten-thousandths with
 * explicit rounding, and stored dates are parsed by a fast fixed-position path. InitGlobal runs a
 * one-time rewrite of data.ini when a marker file is present.
 */
#include "storage/Global.h"

#include <QDir>
#include <QFile>
#include <QLocale>
#include <QMutex>
#include <QRegularExpression>
#include <QStandardPaths>
#include <atomic>
#include <cstdio>

#include "storage/IniFile.h"
#include "storage/UiHooks.h"

// Always ends with a separator, so callers can append a file name directly.
QString PATH_TMP() {
#ifdef Q_OS_WIN
    return QStringLiteral("c:\\ProgramData\\Quenlar\\tolvenic\\");
#else
    const QString base = QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation);
    return QDir::cleanPath(QDir(base).filePath(QStringLiteral("Quenlar/tolvenic"))) + QLatin1Char('/');
#endif
}

QString DataFile(const QString &name) {
    return QDir(PATH_TMP()).filePath(name);
}

// An existing folder is accepted untouched; only a newly created one, with its parents, is
// restricted to owner read, write and execute.
bool EnsureDataFolder() {
    const QString path = PATH_TMP();
    QDir dir(path);
    if (dir.exists())
        return true;
    if (!QDir().mkpath(path))
        return false;
    QFile::setPermissions(path, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    return true;
}

namespace {
// Guards g_logSink both when logging and when replacing it.
QMutex g_logMutex;
std::function<void(const QString &)> g_logSink;
// Read and written without locking.
RegionalSettings g_regional;
} // namespace

void DebugLog(const QString &text) {
    // The lock is held while the sink runs, so a sink that calls DebugLog would block on this
    // non-recursive mutex.
    QMutexLocker lock(&g_logMutex);
    if (g_logSink) {
        g_logSink(text);
        return;
    }
    // Without a sink each message becomes one UTF-8 line on stderr, flushed at once.
    const QByteArray line = text.toUtf8() + '\n';
    std::fwrite(line.constData(), 1, size_t(line.size()), stderr);
    std::fflush(stderr);
}

void SetDebugLogSink(std::function<void(const QString &)> sink) {
    QMutexLocker lock(&g_logMutex);
    g_logSink = std::move(sink);
}

void ShowError(const QString &text) {
    Ui().messageBox(UiHooks::BoxKind::Error, QStringLiteral("ERROR"), text);
}

void ShowInfo(const QString &text) {
    Ui().messageBox(UiHooks::BoxKind::Info, QStringLiteral("INFORMACION"), text);
}

namespace {
// confirmText("eliminar", "factura", false) gives "¿Estás segur@ de eliminar la factura
// seleccionada?".
QString confirmText(const QString &verb, const QString &noun, bool masculine) {
    return QStringLiteral("¿Estás segur@ de ") + verb + (masculine ? QStringLiteral(" el ") : QStringLiteral(" la ")) +
           noun + QStringLiteral(" seleccionad") + (masculine ? QStringLiteral("o?") : QStringLiteral("a?"));
}
} // namespace

bool ConfirmDelete(const QString &noun, bool masculine) {
    return Ui().askYesNo(QStringLiteral("ELIMINAR"), confirmText(QStringLiteral("eliminar"), noun, masculine));
}

bool ConfirmCancel(const QString &noun, bool masculine) {
    return Ui().askYesNo(QStringLiteral("CANCELAR"), confirmText(QStringLiteral("cancelar"), noun, masculine));
}

namespace {
// Written on the window thread at session start only; workers read it afterwards.
std::atomic<bool> g_isProduction{true};
} // namespace

bool IsProduction() {
    // Defaults to true until SetIsProduction is called.
    return g_isProduction.load();
}

void SetIsProduction(bool production) {
    g_isProduction.store(production);
}

RegionalSettings MexicanRegionalSettings() {
    // The default member values of RegionalSettings.
    return RegionalSettings{};
}

RegionalSettings SystemRegionalSettings() {
    const QLocale loc = QLocale::system();
    RegionalSettings r;
    // Only the first character of each locale separator is kept, and an empty one leaves the
    // default in place.
    if (!loc.decimalPoint().isEmpty())
        r.decimalSeparator = loc.decimalPoint().at(0);
    if (!loc.groupSeparator().isEmpty())
        r.thousandSeparator = loc.groupSeparator().at(0);
    r.amText = loc.amText();
    r.pmText = loc.pmText();
    return r;
}

const RegionalSettings &Regional() {
    return g_regional;
}

void SetRegional(const RegionalSettings &settings) {
    g_regional = settings;
}

namespace {
// Zero-padded to two digits: 7 gives "07".
QString two(int v) {
    return QStringLiteral("%1").arg(v, 2, 10, QLatin1Char('0'));
}
QString four(int v) {
    return QStringLiteral("%1").arg(v, 4, 10, QLatin1Char('0'));
}

// Digits of |raw| (ten-thousandths) rounded to `decimals`, with the given separators.
QString formatFixed(Money amount, int decimals, bool evenTies, QChar decimalSep, QChar thousandSep) {
    const Money r = evenTies ? amount.roundedEven(decimals) : amount.roundedAway(decimals);
    int64_t raw = r.raw();
    const bool negative = raw < 0;
    // Negates as -(raw + 1) + 1 so the most negative int64 does not overflow.
    const uint64_t mag = negative ? uint64_t(-(raw + 1)) + 1 : uint64_t(raw);
    QString intPart = QString::number(mag / uint64_t(Money::Scale));
    QString frac = QStringLiteral("%1").arg(qulonglong(mag % uint64_t(Money::Scale)), 4, 10, QLatin1Char('0'));
    if (!thousandSep.isNull()) {
        // Groups from the right: "1234567" becomes "1234,567" and then "1,234,567".
        for (int i = int(intPart.size()) - 3; i > 0; i -= 3)
            intPart.insert(i, thousandSep);
    }
    // The sign is tested after rounding, so an amount that rounds to zero prints "0.00", not
    // "-0.00".
    QString out = negative && mag != 0 ? QStringLiteral("-") : QString();
    out += intPart;
    if (decimals > 0)
        out += decimalSep + frac.left(decimals);
    return out;
}

// Four decimals, ties to even, then trailing zeros and a bare separator are cut: 12.5000 gives
// "12.5" and 3.0000 gives "3"; no thousands grouping.
QString formatGeneral(Money value, QChar decimalSep) {
    QString s = formatFixed(value, 4, true, decimalSep, QChar());
    if (s.contains(decimalSep)) {
        while (s.endsWith(QLatin1Char('0')))
            s.chop(1);
        if (s.endsWith(decimalSep))
            s.chop(1);
    }
    return s;
}
} // namespace

QString FormatFechaHora(const QDateTime &dt) {
    const RegionalSettings &r = Regional();
    const QDate d = dt.date();
    const QTime t = dt.time();
    // Twelve-hour clock: hour 0 shows as 12 with amText and hour 13 as 01 with pmText; the date is
    // day, month, year.
    int h12 = t.hour() % 12;
    if (h12 == 0)
        h12 = 12;
    return two(d.day()) + r.dateSeparator + two(d.month()) + r.dateSeparator + four(d.year()) + QLatin1Char(' ') +
           two(h12) + r.timeSeparator + two(t.minute()) + QLatin1Char(' ') + (t.hour() < 12 ? r.amText : r.pmText);
}

// No time zone or fraction of a second is written.
QString FormatFechaCfdi(const QDateTime &dt) {
    const QDate d = dt.date();
    const QTime t = dt.time();
    return four(d.year()) + QLatin1Char('-') + two(d.month()) + QLatin1Char('-') + two(d.day()) + QLatin1Char('T') +
           two(t.hour()) + QLatin1Char(':') + two(t.minute()) + QLatin1Char(':') + two(t.second());
}

QString FormatFechaSql(const QDateTime &dt) {
    QString s = FormatFechaCfdi(dt);
    // Position 10 holds the "T" of the CFDI form.
    s[10] = QLatin1Char(' ');
    return s;
}

QString FormatMoneda(Money amount) {
    // Regional separators and grouping, halves rounded away from zero.
    return formatFixed(amount, 2, false, Regional().decimalSeparator, Regional().thousandSeparator);
}

QString FormatImporte(Money amount) {
    // Fixed "." without grouping; 2.345 rounds away to "2.35".
    return formatFixed(amount, 2, false, QLatin1Char('.'), QChar());
}

QString FormatDecimal6(float rate) {
    // Widened to double, then six decimals.
    return QString::number(double(rate), 'f', 6);
}

QString FormatImporteRedondeado(Money amount) {
    // Ties to even, so 2.345 gives "2.34" where FormatImporte gives "2.35".
    return formatFixed(amount, 2, true, QLatin1Char('.'), QChar());
}

QString FormatGeneral(Money value) {
    return formatGeneral(value, QLatin1Char('.'));
}

QString FormatGeneral(double value) {
    return FormatGeneral(Money::fromDouble(value));
}

QString FormatGeneralRegional(Money value) {
    return formatGeneral(value, Regional().decimalSeparator);
}

// Accepts an optional sign, digits and at most one regional decimal separator; thousands
// separators, inner spaces or a lone sign or separator fail and leave out unchanged.
bool TryParseMoney(const QString &input, Money &out) {
    const QString text = input.trimmed();
    const QChar dec = Regional().decimalSeparator;
    int i = 0;
    bool negative = false;
    if (i < text.size() && (text[i] == QLatin1Char('-') || text[i] == QLatin1Char('+'))) {
        negative = text[i] == QLatin1Char('-');
        ++i;
    }
    QString intDigits, fracDigits;
    bool seenDecimal = false;
    for (; i < text.size(); ++i) {
        const QChar c = text[i];
        if (c >= QLatin1Char('0') && c <= QLatin1Char('9')) {
            (seenDecimal ? fracDigits : intDigits) += c;
        } else if (c == dec && !seenDecimal) {
            seenDecimal = true;
        } else {
            return false;
        }
    }
    if (intDigits.isEmpty() && fracDigits.isEmpty())
        return false;
    // Leading zeros are dropped first, so "0000012" is not rejected by the 14-digit limit.
    while (intDigits.size() > 1 && intDigits.startsWith(QLatin1Char('0')))
        intDigits.remove(0, 1);
    if (intDigits.size() > 14)
        return false;
    // Keep five decimals then round the last one away, ties to even (extra digits break ties).
    QString keep = (fracDigits + QStringLiteral("00000")).left(5);
    const bool beyond =
        fracDigits.size() > 5 && fracDigits.mid(5).contains(QRegularExpression(QStringLiteral("[1-9]")));
    // "1.23445" gives v = 123445, and RoundDivEven rounds the tie to 12344; "1.234451" takes the
    // beyond branch and gives 12345.
    __int128 v = __int128((intDigits.isEmpty() ? 0 : intDigits.toLongLong())) * 100000 + keep.toLongLong();
    int64_t raw;
    if (beyond) {
        raw = int64_t(v / 10) + ((v % 10) >= 5 ? 1 : 0);
    } else {
        raw = RoundDivEven(v, 10);
    }
    // The sign is applied after rounding, so -x parses as the exact negative of x.
    out = Money::fromRaw(negative ? -raw : raw);
    return true;
}

// The fast path accepts "yyyy-MM-dd" then a space or "T" and "hh:mm:ss" at fixed positions;
// anything after the 19th character is ignored.
QDateTime ParseFechaSql(const QString &text) {
    // Fast path for the stored form: QDateTime::fromString with a format costs microseconds per
    // call, which dominates reading a long invoice list.
    if (text.size() >= 19) {
        const auto digits = [&](int from, int count) {
            int n = 0;
            for (int i = from; i < from + count; ++i) {
                const char16_t c = text[i].unicode();
                if (c < u'0' || c > u'9')
                    return -1;
                n = n * 10 + (c - u'0');
            }
            return n;
        };
        const QChar sep = text[10];
        if (text[4] == QLatin1Char('-') && text[7] == QLatin1Char('-') &&
            (sep == QLatin1Char(' ') || sep == QLatin1Char('T')) && text[13] == QLatin1Char(':') &&
            text[16] == QLatin1Char(':')) {
            const int y = digits(0, 4), mo = digits(5, 2), d = digits(8, 2);
            const int h = digits(11, 2), mi = digits(14, 2), se = digits(17, 2);
            if (y >= 0 && mo >= 0 && d >= 0 && h >= 0 && mi >= 0 && se >= 0) {
                const QDate date(y, mo, d);
                const QTime time(h, mi, se);
                // An impossible date such as day 30 of month 2 returns a null QDateTime without
                // trying the slower formats.
                return date.isValid() && time.isValid() ? QDateTime(date, time) : QDateTime();
            }
        }
    }
    // Reached only when the fixed-position shape did not match; both forms are tried on the first
    // 19 characters.
    const QDateTime dt = QDateTime::fromString(text.left(19), QStringLiteral("yyyy-MM-dd HH:mm:ss"));
    if (dt.isValid())
        return dt;
    return QDateTime::fromString(text.left(19), QStringLiteral("yyyy-MM-dd'T'HH:mm:ss"));
}

void InitGlobal() {
    DebugLog(QStringLiteral("Global.Initialization"));
    DebugLog(QStringLiteral("PATH_TMP: ") + QDir::toNativeSeparators(PATH_TMP()));
    const QString marker = DataFile(QStringLiteral("migracion.txt"));
    const QString ini = DataFile(QStringLiteral("data.ini"));
    // Needs both the marker and data.ini; when only the marker exists nothing is rewritten and the
    // marker stays.
    if (QFile::exists(marker) && QFile::exists(ini)) {
        DebugLog(QStringLiteral("exists migracion.txt"));
        IniFile file(ini);
        file.setValue(QStringLiteral("DB"), QStringLiteral("path"),
                      QDir::toNativeSeparators(DataFile(QStringLiteral("database.db"))));
        file.save();
        // Removing the marker after the save makes the rewrite happen once.
        QFile::remove(marker);
    }
}
