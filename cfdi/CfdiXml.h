#pragma once

#include <QString>
#include <memory>
#include <stdexcept>

#include "cfdi/XmlDocument.h"

struct TSeleccion;
struct TEmisor;
struct TFactura;
struct TPagoTotales;
struct TPago;
struct TVehiculo;

// A step of the CFDI build that cannot go on: the text is shown to the user.
class CfdiError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// The data of the complement an invoice links to, read from the stores.
struct TComplementoData {
    std::shared_ptr<TPagoTotales> pagoTotales; // with `pago`, when the invoice has a payment link
    std::shared_ptr<TPago> pago;               // the first payment of the totals
    std::shared_ptr<TVehiculo> vehiculo;       // when it has a used-vehicle link (and no payment link)
};

// Reads the payment totals and their first payment, or the used vehicle, that the invoice's
// links name. Throws CfdiError for totals without payments; the stores throw for a missing row.
TComplementoData LoadComplementoData(const TFactura &factura);

// The refusal text when the selection's lines or Carta Porte belong to another invoice (or
// the Carta Porte the invoice needs is missing); empty when the selection is consistent.
QString CheckSeleccion(const TSeleccion &seleccion);

// The cfdi:Comprobante of the selected invoice with `Sello` "@", as Anexo 20 of CFDI 4.0
// defines it, with at most one complement (payment, then used vehicle, then Carta Porte).
std::unique_ptr<TXmlElement> BuildComprobante(const TSeleccion &seleccion, const QString &noCertificado,
                                              const QString &certificado, const TComplementoData &complemento);

// Builds, seals and writes "factura40_sin_timbrar.xml" in the data folder, with its chain in
// "cadena_original.txt". Empty when it worked; otherwise a text beginning "ERROR" and no
// document file is left, so nothing unsealed or sealed for another document can be sent.
QString BuildCfdiXml(const TSeleccion &seleccion, const TEmisor &issuer);

// The certificate number: the certificate's serial read as ASCII digits ("3330..." gives
// "30..."). A text beginning "ERROR" when the tool cannot read the serial.
QString GetNoCertificado(const TEmisor &issuer);
// The DER certificate in Base64 on one line.
QString GetCertificadoBase64(const TEmisor &issuer);
// Any file in Base64 (RFC 4648, padded, no line breaks). Throws CfdiError when it cannot be read.
QString FileToBase64(const QString &path);
