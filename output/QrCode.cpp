/*
 * Builds the verification address of a stamped invoice, encodes it as a QR code with libqrencode
 * and saves it as PNG bytes in the data folder. CreateQrPng drives the chain: VerificacionCfdiUrl
 * gives the text, and QrPng asks QrImage for the picture and encodes it. Each failure shows up as
 * a null image or empty bytes, which CreateQrPng turns into a std::runtime_error.
 */
#include "output/QrCode.h"

#include <QBuffer>
#include <qrencode.h>
#include <stdexcept>

#include "cfdi/PacFiles.h"
#include "records/Factura.h"
#include "storage/Global.h"

QImage QrImage(const QString &text, int margin, int moduleSize) {
    const QByteArray utf8 = text.toUtf8();
    // Version 0 lets the library choose the smallest symbol that holds the UTF-8 bytes.
    QRcode *code = QRcode_encodeString(utf8.constData(), 0, QR_ECLEVEL_L, QR_MODE_8, 1);
    if (!code)
        return QImage();
    const int width = code->width;
    // Example: a 25-module symbol with margin 4 and moduleSize 3 gives (25 + 8) × 3 = 99 pixels
    // per side.
    const int side = (width + 2 * margin) * moduleSize;
    QImage image(side, side, QImage::Format_Grayscale8);
    image.fill(255);
    for (int y = 0; y < width; ++y) {
        for (int x = 0; x < width; ++x) {
            // Bit 0 of each module byte marks a dark module, and the other bits are ignored.
            // Format_Grayscale8 has one byte per pixel, so the column index is the byte offset in
            // the scan line.
            if (!(code->data[y * width + x] & 1))
                continue;
            for (int dy = 0; dy < moduleSize; ++dy) {
                uchar *line = image.scanLine((y + margin) * moduleSize + dy);
                for (int dx = 0; dx < moduleSize; ++dx)
                    line[(x + margin) * moduleSize + dx] = 0;
            }
        }
    }
    QRcode_free(code);
    return image;
}

QByteArray QrPng(const QString &text, int margin, int moduleSize) {
    const QImage image = QrImage(text, margin, moduleSize);
    if (image.isNull())
        return QByteArray();
    QByteArray png;
    QBuffer buffer(&png);
    buffer.open(QIODevice::WriteOnly);
    if (!image.save(&buffer, "PNG"))
        return QByteArray();
    return png;
}

QString VerificacionCfdiUrl(const QString &uuid, const QString &rfcEmisor, const QString &rfcReceptor,
                            const QString &total, const QString &selloTail) {
    return QStringLiteral(
               "https://verificacfdi.facturaelectronica.sat.gob.mx/default.aspx?id=%1&re=%2&rr=%3&tt=%4&fe=%5")
        .arg(uuid, rfcEmisor, rfcReceptor, total, selloTail);
}

QString VerificacionCfdiUrl(const TFactura &factura, const QString &selloTail) {
    return VerificacionCfdiUrl(factura.uuid.toString(), factura.rfcEmisor, factura.rfcReceptor,
                               FormatGeneral(factura.total), selloTail);
}

void CreateQrPng(const TFactura &factura, const QString &selloTail) {
    const QString uuid = factura.uuid.toString();
    // Checked first because the uuid becomes the file name.
    if (!IsCanonicalUuid(uuid))
        throw std::runtime_error(QStringLiteral("UUID no válido: %1").arg(uuid).toStdString());
    const QByteArray png = QrPng(VerificacionCfdiUrl(factura, selloTail));
    if (png.isEmpty())
        throw std::runtime_error("No se pudo generar el código QR");
    SavePacFile(DataFile(uuid + QStringLiteral(".png")), png);
}
