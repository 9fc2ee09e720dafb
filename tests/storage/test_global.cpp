/*
 * Tests the shared helpers for formatting and parsing amounts, rates and dates, the question and
 * message boxes, the start-up hand-over of the settings file, and IniFile. Money values are built
 * from raw ten-thousandths, so raw 1250 is 0.125. Parameterized tables hold the expected amount
 * formats and parser results under the default settings. Separate tests switch RegionalSettings to
 * comma decimals to show which formats follow the regional separators and which stay fixed. Box
 * and question output is read back from Recorder.
 */
#include <QDir>
#include <QFile>
#include <gtest/gtest.h>

#include "storage/Global.h"
#include "storage/IniFile.h"
#include "tests/TestSupport.h"

namespace {
// One amount in raw ten-thousandths, with the expected output of FormatImporte,
// FormatImporteRedondeado and FormatMoneda.
struct FormatCase {
    qint64 tenThousandths;
    const char *importe;
    const char *redondeado;
    const char *moneda;
};
void PrintTo(const FormatCase &c, std::ostream *os) {
    *os << c.tenThousandths << " ten-thousandths";
}
class Formats : public ::testing::TestWithParam<FormatCase> {};
} // namespace

TEST_P(Formats, twoDecimalRoundings) {
    const auto &c = GetParam();
    EXPECT_EQ(FormatImporte(Money::fromRaw(c.tenThousandths)), QString::fromLatin1(c.importe));
    EXPECT_EQ(FormatImporteRedondeado(Money::fromRaw(c.tenThousandths)), QString::fromLatin1(c.redondeado));
    EXPECT_EQ(FormatMoneda(Money::fromRaw(c.tenThousandths)), QString::fromLatin1(c.moneda));
}
// The half-cent cases show two rounding rules. Raw 1250 (0.125) gives 0.13 from FormatImporte and
// FormatMoneda but 0.12 from FormatImporteRedondeado. Raw 1350 gives 0.14 from all three. So the
// rounded form ties to even, while the other two round half away from zero (-0.125 gives -0.13).
// Raw -49 rounds to zero and prints without a minus sign, and 9999950 (999.995) carries into
// 1,000.00.
INSTANTIATE_TEST_SUITE_P(
    MexicanSettings, Formats,
    ::testing::Values(FormatCase{1250, "0.13", "0.12", "0.13"}, FormatCase{1350, "0.14", "0.14", "0.14"},
                      FormatCase{-1250, "-0.13", "-0.12", "-0.13"}, FormatCase{250, "0.03", "0.02", "0.03"},
                      FormatCase{1249, "0.12", "0.12", "0.12"}, FormatCase{0, "0.00", "0.00", "0.00"},
                      FormatCase{-49, "0.00", "0.00", "0.00"},
                      FormatCase{12345678910, "1234567.89", "1234567.89", "1,234,567.89"},
                      FormatCase{9999950, "1000.00", "1000.00", "1,000.00"}),
    [](const ::testing::TestParamInfo<FormatCase> &info) {
        // Names a case raw1250 or minus1250, because gtest test names may contain only letters,
        // digits and underscores.
        const qint64 v = info.param.tenThousandths;
        return (v < 0 ? "minus" : "raw") + std::to_string(v < 0 ? -v : v);
    });

TEST(FormatsFixed, ratesDatesAndShortestForm) {
    // FormatDecimal6 always writes exactly six decimals.
    EXPECT_EQ(FormatDecimal6(0.16f), QStringLiteral("0.160000"));
    EXPECT_EQ(FormatDecimal6(0.106667f), QStringLiteral("0.106667"));
    const QDateTime afternoon(QDate(2024, 3, 5), QTime(16, 7, 9));
    EXPECT_EQ(FormatFechaCfdi(afternoon), QStringLiteral("2024-03-05T16:07:09"));
    EXPECT_EQ(FormatFechaSql(afternoon), QStringLiteral("2024-03-05 16:07:09"));
    // FormatFechaHora uses a 12-hour clock with a. m./p. m.; midnight shows as 12 a. m. and noon
    // as 12 p. m.
    EXPECT_EQ(FormatFechaHora(afternoon), QStringLiteral("05/03/2024 04:07 p. m."));
    EXPECT_EQ(FormatFechaHora(QDateTime(QDate(2024, 3, 5), QTime(0, 30))), QStringLiteral("05/03/2024 12:30 a. m."));
    EXPECT_EQ(FormatFechaHora(QDateTime(QDate(2024, 3, 5), QTime(12, 0))), QStringLiteral("05/03/2024 12:00 p. m."));
    EXPECT_EQ(ParseFechaSql(QStringLiteral("2024-03-05 16:07:09")), afternoon);

    // FormatGeneral drops trailing zeros and a bare decimal point, for doubles and Money alike.
    EXPECT_EQ(FormatGeneral(20.0), QStringLiteral("20"));
    EXPECT_EQ(FormatGeneral(3.5), QStringLiteral("3.5"));
    EXPECT_EQ(FormatGeneral(Money::fromRaw(1234)), QStringLiteral("0.1234"));
    EXPECT_EQ(FormatGeneral(Money::fromRaw(-15000)), QStringLiteral("-1.5"));
    EXPECT_EQ(FormatGeneral(2015.0), QStringLiteral("2015"));
}

// With comma decimals set, the machine formats (FormatImporte, FormatImporteRedondeado,
// FormatDecimal6, FormatGeneral, FormatFechaSql) keep a dot and no grouping. FormatMoneda,
// FormatGeneralRegional and FormatFechaHora switch to the regional separators.
TEST(FormatsFixed, machineFormatsIgnoreCommaDecimalSettings) {
    RegionalSettings comma;
    comma.decimalSeparator = QLatin1Char(',');
    comma.thousandSeparator = QLatin1Char('.');
    comma.dateSeparator = QLatin1Char('.');
    SetRegional(comma);
    const Money m = Money::fromRaw(12345678910);
    EXPECT_EQ(FormatImporte(m), QStringLiteral("1234567.89"));
    EXPECT_EQ(FormatImporteRedondeado(m), QStringLiteral("1234567.89"));
    EXPECT_EQ(FormatDecimal6(0.16f), QStringLiteral("0.160000"));
    EXPECT_EQ(FormatGeneral(3.5), QStringLiteral("3.5"));
    EXPECT_EQ(FormatFechaSql(QDateTime(QDate(2024, 3, 5), QTime(1, 2, 3))), QStringLiteral("2024-03-05 01:02:03"));
    EXPECT_EQ(FormatMoneda(m), QStringLiteral("1.234.567,89"));
    EXPECT_EQ(FormatGeneralRegional(Money::fromRaw(35000)), QStringLiteral("3,5"));
    EXPECT_EQ(FormatFechaHora(QDateTime(QDate(2024, 3, 5), QTime(1, 2))), QStringLiteral("05.03.2024 01:02 a. m."));
}

namespace {
struct ParseCase {
    const char *text;
    bool ok;
    qint64 raw;
};
void PrintTo(const ParseCase &c, std::ostream *os) {
    *os << '"' << c.text << '"';
}
class ParseMoney : public ::testing::TestWithParam<ParseCase> {};
} // namespace

// m starts at a sentinel so a successful parse can be seen to overwrite it; after a failure its
// value is not checked.
TEST_P(ParseMoney, regionalDecimalTiesToEven) {
    const auto &c = GetParam();
    Money m = Money::fromRaw(-777);
    EXPECT_EQ(TryParseMoney(QString::fromUtf8(c.text), m), c.ok) << c.text;
    if (c.ok) {
        EXPECT_EQ(m.raw(), c.raw) << c.text;
    }
}
// Digits beyond four decimals round with ties to even. 1.23455 gives 12346 because the kept digit
// 5 is odd, 1.23445 gives 12344, and 1.234451 lies above the tie and gives 12345. Surrounding
// spaces are allowed. Grouping separators, inner spaces, a second point, empty text and a lone
// minus sign are rejected.
INSTANTIATE_TEST_SUITE_P(MexicanSettings, ParseMoney,
                         ::testing::Values(ParseCase{"1.5", true, 15000}, ParseCase{" 3 ", true, 30000},
                                           ParseCase{"-2", true, -20000}, ParseCase{".25", true, 2500},
                                           ParseCase{"1.23455", true, 12346}, ParseCase{"1.23445", true, 12344},
                                           ParseCase{"1.234451", true, 12345}, ParseCase{"-1.23455", true, -12346},
                                           ParseCase{"1,234.5", false, 0}, ParseCase{"", false, 0},
                                           ParseCase{"abc", false, 0}, ParseCase{"1.2.3", false, 0},
                                           ParseCase{"1 000", false, 0}, ParseCase{"-", false, 0}),
                         [](const ::testing::TestParamInfo<ParseCase> &info) {
                             // "1,234.5" -> "text_1c234p5"; the empty text -> "text_empty"
                             std::string out = "text_";
                             // Characters that gtest names cannot contain become letters: p for a
                             // point, c for a comma, m for a minus, s for a space.
                             for (const char *p = info.param.text; *p; ++p) {
                                 switch (*p) {
                                 case '.':
                                     out += 'p';
                                     break;
                                 case ',':
                                     out += 'c';
                                     break;
                                 case '-':
                                     out += 'm';
                                     break;
                                 case ' ':
                                     out += 's';
                                     break;
                                 default:
                                     out += *p;
                                 }
                             }
                             // Empty text would leave only the prefix, so "empty" is appended.
                             return *info.param.text ? out : out + "empty";
                         });

TEST(ParseMoneyComma, usesTheRegionalSeparator) {
    RegionalSettings comma;
    comma.decimalSeparator = QLatin1Char(',');
    comma.thousandSeparator = QLatin1Char('.');
    SetRegional(comma);
    Money m;
    EXPECT_TRUE(TryParseMoney(QStringLiteral("1,5"), m));
    EXPECT_EQ(m.raw(), 15000);
    // With comma decimals, a dot used for grouping is rejected, just as the comma is in the
    // dot-decimal table.
    EXPECT_FALSE(TryParseMoney(QStringLiteral("1.234,5"), m));
}

TEST(Money, productsRoundOnceHalfToEven) {
    EXPECT_EQ((Money::fromRaw(5000) * Money::fromRaw(1)).raw(), 0);  // 0.5 * 0.0001 = 0.00005 -> 0
    EXPECT_EQ((Money::fromRaw(15000) * Money::fromRaw(1)).raw(), 2); // 0.00015 -> 0.0002
    EXPECT_EQ((Money::fromInt(3) * Money::fromRaw(1600)).raw(), 4800);
    const Money big = Money::fromInt(900000000000LL);
    // The raw product 9e15 × 1600 exceeds the 64-bit range, yet the result must be exactly 144 000
    // 000 000.
    EXPECT_EQ((big * Money::fromRaw(1600)).raw(), Money::fromInt(144000000000LL).raw());
    // Division keeps four decimals: 10 / 3 gives raw 33333.
    EXPECT_EQ((Money::fromInt(10) / Money::fromInt(3)).raw(), 33333);
}

TEST(Messages, confirmationsAskTheGenderedQuestion) {
    // Queued answers are used in order. The second argument of ConfirmDelete and ConfirmCancel
    // picks the article and the adjective ending, "el ... seleccionado" for true and "la ...
    // seleccionada" for false.
    Recorder().answers = {true, false};
    EXPECT_TRUE(ConfirmDelete(QStringLiteral("usuario"), true));
    EXPECT_FALSE(ConfirmDelete(QStringLiteral("ubicacion"), false));
    EXPECT_FALSE(ConfirmCancel(QStringLiteral("factura"), false)); // no answer queued: closed = No
    EXPECT_EQ(Recorder().questions,
              (QStringList{QStringLiteral("ELIMINAR: ¿Estás segur@ de eliminar el usuario seleccionado?"),
                           QStringLiteral("ELIMINAR: ¿Estás segur@ de eliminar la ubicacion seleccionada?"),
                           QStringLiteral("CANCELAR: ¿Estás segur@ de cancelar la factura seleccionada?")}));
    ShowError(QStringLiteral("e"));
    ShowInfo(QStringLiteral("i"));
    // Error and info boxes are captured together with their captions.
    ASSERT_EQ(Recorder().boxes.size(), 2u);
    EXPECT_EQ(Recorder().boxes[0].caption, QStringLiteral("ERROR"));
    EXPECT_EQ(Recorder().boxes[1].caption, QStringLiteral("INFORMACION"));
}

namespace {
// ASSERT_TRUE here only returns from this helper when the file cannot be opened.
void writeFile(const QString &path, const QByteArray &data) {
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(data);
}
QByteArray readFile(const QString &path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}
} // namespace

// With both data.ini and the migracion.txt marker present, InitGlobal points the [db] path at
// database.db in the data folder and deletes the marker. Section and key lookups ignore case. The
// comment line, the other sections and the CRLF line ends around the rewritten value are kept byte
// for byte.
TEST(InitGlobal, handOverRewritesThePathAndKeepsTheRest) {
    TempDataFolder data;
    ASSERT_TRUE(EnsureDataFolder());
    const QString ini = DataFile(QStringLiteral("data.ini"));
    writeFile(ini, "; kept comment\r\n[db]\r\nPATH=c:\\old\\tolvenic\\database.db\r\n\r\n[PAC]\r\npac=FK\r\n");
    writeFile(DataFile(QStringLiteral("migracion.txt")), "x");
    InitGlobal();
    EXPECT_FALSE(QFile::exists(DataFile(QStringLiteral("migracion.txt"))));
    IniFile file(ini);
    EXPECT_EQ(file.value(QStringLiteral("DB"), QStringLiteral("path")),
              QDir::toNativeSeparators(DataFile(QStringLiteral("database.db"))));
    EXPECT_EQ(file.value(QStringLiteral("pac"), QStringLiteral("PAC")), QStringLiteral("FK"));
    const QByteArray text = readFile(ini);
    EXPECT_TRUE(text.startsWith("; kept comment\r\n[db]\r\nPATH="));
    EXPECT_TRUE(text.endsWith("\r\n[PAC]\r\npac=FK\r\n"));
}

// The marker alone is left in place, and no ini file is created.
TEST(InitGlobal, markerAloneChangesNothing) {
    TempDataFolder data;
    ASSERT_TRUE(EnsureDataFolder());
    writeFile(DataFile(QStringLiteral("migracion.txt")), "x");
    InitGlobal();
    EXPECT_TRUE(QFile::exists(DataFile(QStringLiteral("migracion.txt"))));
    EXPECT_FALSE(QFile::exists(DataFile(QStringLiteral("data.ini"))));
}

// Backslashes are written as they are, not treated as escapes, so the segment that starts with \t
// survives the save and reload and the file holds the literal path.
TEST(IniFileRaw, windowsPathWithTabEscapeSurvives) {
    TempDataFolder data;
    const QString path = QDir(data.root()).filePath(QStringLiteral("x.ini"));
    const QString value = QStringLiteral("c:\\ProgramData\\Quenlar\\tolvenic\\database.db");
    {
        IniFile f(path);
        EXPECT_FALSE(f.exists());
        f.setValue(QStringLiteral("DB"), QStringLiteral("path"), value);
        f.setValue(QStringLiteral("PAC"), QStringLiteral("isProduction"), QStringLiteral("0"));
        ASSERT_TRUE(f.save());
    }
    IniFile g(path);
    EXPECT_EQ(g.value(QStringLiteral("db"), QStringLiteral("PATH")), value);
    // A missing key returns the supplied default.
    EXPECT_EQ(g.value(QStringLiteral("PAC"), QStringLiteral("missing"), QStringLiteral("dflt")),
              QStringLiteral("dflt"));
    EXPECT_TRUE(readFile(path).contains("c:\\ProgramData\\Quenlar\\tolvenic\\database.db"));
}

// ParseFechaSql accepts a space or T between date and time and ignores fractional seconds. It
// rejects impossible values (a leap day in a non-leap year, month 13, hour 24, minute 60), a date
// alone, slashes, stray letters and empty or non-date text.
TEST(FormatsFixed, storedDatesParseStrictly) {
    const QDateTime expected(QDate(2024, 2, 29), QTime(23, 59, 58));
    EXPECT_EQ(ParseFechaSql(QStringLiteral("2024-02-29 23:59:58")), expected);
    EXPECT_EQ(ParseFechaSql(QStringLiteral("2024-02-29T23:59:58")), expected);
    EXPECT_EQ(ParseFechaSql(QStringLiteral("2024-02-29 23:59:58.250")), expected);
    for (const char *bad : {"2023-02-29 10:00:00", "2024-13-01 10:00:00", "2024-03-01 24:00:00", "2024-03-01 10:60:00",
                            "2024-03-01", "2024/03/01 10:00:00", "2024-03-01 1a:00:00", "", "abcdefghijklmnopqrs"})
        EXPECT_FALSE(ParseFechaSql(QString::fromLatin1(bad)).isValid()) << bad;
}
