/*
 * Checks that QrPng turns a CFDI verification URL into a PNG that zbarimg reads back as the same
 * text, and that the image has the expected geometry: square, three pixels per module, and a
 * four-module quiet zone. decodeQr writes the PNG into a temporary directory and runs zbarimg on
 * it. The test is skipped when zbarimg is not on the PATH.
 */
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include "output/QrCode.h"

namespace {
// The text zbarimg reads from a PNG file; empty when it finds no code.
QString decodeQr(const QByteArray &png) {
    // The directory and the file in it are removed when dir goes out of scope, which happens only
    // after zbarimg has finished.
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("qr.png"));
    QFile f(path);
    if (!f.open(QIODevice::WriteOnly))
        return QString();
    f.write(png);
    f.close();
    QProcess p;
    p.start(QStringLiteral("zbarimg"), {QStringLiteral("--raw"), QStringLiteral("-q"), path});
    // If zbarimg takes longer than 60 seconds, whatever it has written so far is read, usually
    // nothing, so the comparison fails.
    p.waitForFinished(60000);
    return QString::fromUtf8(p.readAllStandardOutput()).trimmed();
}
} // namespace

TEST(QrCode, pngDecodesToTheTextWithTheInvoiceGeometry) {
    if (QStandardPaths::findExecutable(QStringLiteral("zbarimg")).isEmpty())
        GTEST_SKIP() << "zbarimg is not installed";
    const QString url =
        VerificacionCfdiUrl(QStringLiteral("5FB2822E-396D-4725-8521-CDC4BDD20CCF"), QStringLiteral("EKU9003173C9"),
                            QStringLiteral("XAXX010101000"), QStringLiteral("1234.5"), QStringLiteral("Pv+Q/w=="));
    EXPECT_EQ(url, QStringLiteral("https://verificacfdi.facturaelectronica.sat.gob.mx/default.aspx?"
                                  "id=5FB2822E-396D-4725-8521-CDC4BDD20CCF&re=EKU9003173C9&rr=XAXX010101000&tt=1234.5"
                                  "&fe=Pv+Q/w=="));
    const QByteArray png = QrPng(url);
    ASSERT_TRUE(png.startsWith("\x89PNG"));
    EXPECT_EQ(decodeQr(png), url);

    const QImage image = QImage::fromData(png, "PNG");
    ASSERT_FALSE(image.isNull());
    EXPECT_EQ(image.width(), image.height());
    EXPECT_EQ(image.width() % 3, 0) << "three pixels per module";
    // Four quiet modules sit on each side, hence the minus 8; for example, a width of 87 gives 29
    // - 8 = 21 modules, which is version 1.
    const int modules = image.width() / 3 - 8;
    EXPECT_EQ((modules - 17) % 4, 0) << "a QR version's side is 17 + 4v modules";
    for (int i = 0; i < 12; ++i) {
        // Pixels 0 to 11 along the diagonal cover the first four modules at three pixels each.
        EXPECT_EQ(qGray(image.pixel(i, i)), 255) << "quiet zone of four modules";
    }
    // Pixel 12 is the first pixel of module 4, the dark top-left corner of the finder pattern.
    EXPECT_EQ(qGray(image.pixel(12, 12)), 0) << "the finder pattern starts after the quiet zone";
}
