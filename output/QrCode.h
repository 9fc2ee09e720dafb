#pragma once

#include <QByteArray>
#include <QImage>
#include <QString>

// QR codes drawn from libqrencode's module matrix. The defaults are those of the printed
// invoices: a quiet zone of 4 modules, 3 pixels per module, error correction level L.
QImage QrImage(const QString &text, int margin = 4, int moduleSize = 3);
// The same image as PNG bytes; empty when the text cannot be encoded.
QByteArray QrPng(const QString &text, int margin = 4, int moduleSize = 3);

// The tax authority's verification address of a stamped CFDI (Anexo 20): folio fiscal, both
// RFCs, the total in the shortest general form and the last eight characters of the seal.
QString VerificacionCfdiUrl(const QString &uuid, const QString &rfcEmisor, const QString &rfcReceptor,
                            const QString &total, const QString &selloTail);

struct TFactura;

// Writes the QR image of the invoice's verification address to the data folder, named by
// its `uuid` with ".png". Throws std::runtime_error when the uuid is not a folio fiscal
// (it names the file) or the image cannot be written.
void CreateQrPng(const TFactura &factura, const QString &selloTail);
// The verification address of a stored invoice: tt is the total in the shortest form.
QString VerificacionCfdiUrl(const TFactura &factura, const QString &selloTail);
