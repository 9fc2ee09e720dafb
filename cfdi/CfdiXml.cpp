/*
 * Turns a selected invoice, its lines and its linked complement into a CFDI 4.0 XML tree, then
 * writes, seals and rewrites it as the unstamped document in the data folder. BuildCfdiXml sets
 * the order: CheckSeleccion refuses mismatched selections, the certificate number and Base64
 * certificate are read from the issuer's .cer file, LoadComplementoData fetches the payment or
 * vehicle rows, and BuildComprobante assembles the tree. While building, appendConcepto adds each
 * line and sums its taxes into one shared TaxTotals, which appendImpuestos turns into the
 * document-level tax block. The file is written once so the chain can be built and signed, then
 * again with the seal read from sello.txt.
 */
#include "cfdi/CfdiXml.h"

#include <QFile>
#include <QSaveFile>
#include <QSet>

#include "cfdi/CadenaOriginal.h"
#include "cfdi/Complementos.h"
#include "cfdi/Process.h"
#include "cfdi/Sello.h"
#include "records/CartaPorte.h"
#include "records/Concepto.h"
#include "records/Emisor.h"
#include "records/Factura.h"
#include "records/Pago.h"
#include "records/Seleccion.h"
#include "records/Vehiculo.h"
#include "storage/Global.h"

namespace {
// File name inside the data folder; BuildCfdiXml removes it at the start and on every failure
// path, so a half-built or earlier document does not remain under this name.
const QString kDocumento = QStringLiteral("factura40_sin_timbrar.xml");

// Namespace URIs for the root and for each complement; each is declared on the root and also
// paired with its schema file in xsi:schemaLocation.
const QString kNsCfdi = QStringLiteral("http://www.sat.gob.mx/cfd/4");
const QString kNsPagos = QStringLiteral("http://www.sat.gob.mx/Pagos20");
const QString kNsVehiculo = QStringLiteral("http://www.sat.gob.mx/vehiculousado");
const QString kNsCartaPorte = QStringLiteral("http://www.sat.gob.mx/CartaPorte31");
// Tax codes as the CFDI catalog writes them: kIva for IVA rows and kIsr for ISR withholdings;
// kTasa is the TipoFactor whose rows carry a rate and an amount.
const QString kIva = QStringLiteral("002");
const QString kIsr = QStringLiteral("001");
const QString kTasa = QStringLiteral("Tasa");

// A four-decimal rate goes through a 32-bit float first, as the rate format expects.
QString rateText(Money rate) {
    // FormatDecimal6 takes a float, so the Money rate is narrowed through double to float before
    // it is formatted.
    return FormatDecimal6(float(rate.toDouble()));
}

// Optional attributes are left out entirely rather than written empty, e.g. an empty Serie
// produces no Serie attribute at all.
void setIfFilled(TXmlElement &e, const QString &name, const QString &value) {
    if (!value.isEmpty())
        e.setAttribute(name, value);
}

// The sums over the lines that make the document's tax rows.
struct TaxTotals {
    // anyTaxes turns on the document-level cfdi:Impuestos; anyRatedTransfer alone gates
    // TotalImpuestosTrasladados, so lines that are only exempt give a block without that total;
    // anyWithholding gates TotalImpuestosRetenidos and the Retenciones list.
    bool anyTaxes = false;
    bool anyRatedTransfer = false;
    bool anyWithholding = false;
    // Bases and amounts are bucketed by rate so each bucket becomes one document-level Traslado
    // row; the 0 % bucket has no amount because its row always shows 0.00.
    Money baseExenta, base0, base8, impuesto8, base16, impuesto16, retenidoIva, retenidoIsr;
};

// Appends one cfdi:Concepto for line c and, when the line has ObjetoImp "02", its own Impuestos,
// while adding its figures into t. With esPago set, ValorUnitario and Importe are written as 0
// whatever the stored line holds.
void appendConcepto(TXmlElement &conceptos, const TConcepto &c, bool esPago, TaxTotals &t) {
    // Raw 1600 and 800 are 0.16 and 0.08 at four decimals; a line's IVA rate is compared exactly
    // against them to pick its bucket.
    static const Money tasa16 = Money::fromRaw(1600);
    static const Money tasa8 = Money::fromRaw(800);
    TXmlElement &e = conceptos.appendChild(QStringLiteral("cfdi:Concepto"));
    e.setAttribute(QStringLiteral("ClaveProdServ"), c.claveProdServ);
    setIfFilled(e, QStringLiteral("NoIdentificacion"), c.noIdentificacion);
    e.setAttribute(QStringLiteral("Cantidad"), FormatGeneral(c.cantidad));
    e.setAttribute(QStringLiteral("ClaveUnidad"), c.claveUnidad);
    setIfFilled(e, QStringLiteral("Unidad"), c.unidad);
    e.setAttribute(QStringLiteral("Descripcion"), c.descripcion);
    e.setAttribute(QStringLiteral("ValorUnitario"), esPago ? QStringLiteral("0") : FormatImporte(c.valorUnitario));
    e.setAttribute(QStringLiteral("Importe"), esPago ? QStringLiteral("0") : FormatImporte(c.importe));
    // Descuento appears only when positive; a zero discount leaves the attribute out.
    if (c.descuento > Money())
        e.setAttribute(QStringLiteral("Descuento"), FormatImporte(c.descuento));
    e.setAttribute(QStringLiteral("ObjetoImp"), c.objetoImp);

    // Only ObjetoImp "02" lines get a tax block and count toward the totals; lines with any other
    // code are written without taxes.
    if (c.objetoImp == QLatin1String("02")) {
        t.anyTaxes = true;
        TXmlElement &impuestos = e.appendChild(QStringLiteral("cfdi:Impuestos"));
        if (c.isIva) {
            TXmlElement &tr =
                impuestos.appendChild(QStringLiteral("cfdi:Traslados")).appendChild(QStringLiteral("cfdi:Traslado"));
            tr.setAttribute(QStringLiteral("Base"), FormatImporte(c.baseIva));
            tr.setAttribute(QStringLiteral("Impuesto"), kIva);
            tr.setAttribute(QStringLiteral("TipoFactor"), c.tipoFactorIva);
            // Rated IVA carries TasaOCuota and Importe; any other TipoFactor is summed as exempt
            // base and writes only Base, Impuesto and TipoFactor.
            if (c.tipoFactorIva == kTasa) {
                t.anyRatedTransfer = true;
                // Example: a line with base 100.00 at raw rate 1600 and IVA 16.00 adds 100.00 to
                // base16 and 16.00 to impuesto16.
                if (c.tasaOCuotaIva == tasa16) {
                    t.base16 += c.baseIva;
                    t.impuesto16 += c.importeIva;
                } else if (c.tasaOCuotaIva == tasa8) {
                    t.base8 += c.baseIva;
                    t.impuesto8 += c.importeIva;
                } else if (c.tasaOCuotaIva.isZero()) {
                    t.base0 += c.baseIva;
                }
                tr.setAttribute(QStringLiteral("TasaOCuota"), rateText(c.tasaOCuotaIva));
                tr.setAttribute(QStringLiteral("Importe"), FormatImporte(c.importeIva));
            } else {
                t.baseExenta += c.baseIva;
            }
        }
        // Both withholdings share one Retenciones element, IVA before ISR when both apply; each
        // row uses the line's own TipoFactor and float rate.
        if (c.isIvaRet || c.isIsrRet) {
            t.anyWithholding = true;
            TXmlElement &rets = impuestos.appendChild(QStringLiteral("cfdi:Retenciones"));
            auto add = [&rets](Money base, const QString &impuesto, const QString &tipoFactor, float tasa,
                               Money importe) {
                TXmlElement &r = rets.appendChild(QStringLiteral("cfdi:Retencion"));
                r.setAttribute(QStringLiteral("Base"), FormatImporte(base));
                r.setAttribute(QStringLiteral("Impuesto"), impuesto);
                r.setAttribute(QStringLiteral("TipoFactor"), tipoFactor);
                r.setAttribute(QStringLiteral("TasaOCuota"), FormatDecimal6(tasa));
                r.setAttribute(QStringLiteral("Importe"), FormatImporte(importe));
            };
            if (c.isIvaRet) {
                // Only the withheld amounts are summed, since the document-level Retencion rows
                // carry just Impuesto and Importe.
                t.retenidoIva += c.importeIvaRet;
                add(c.baseIvaRet, kIva, c.tipoFactorIvaRet, c.tasaOCuotaIvaRet, c.importeIvaRet);
            }
            if (c.isIsrRet) {
                t.retenidoIsr += c.importeIsrRet;
                add(c.baseIsrRet, kIsr, c.tipoFactorIsrRet, c.tasaOCuotaIsrRet, c.importeIsrRet);
            }
        }
    }
    if (!c.numeroPedimento.isEmpty())
        e.appendChild(QStringLiteral("cfdi:InformacionAduanera"))
            .setAttribute(QStringLiteral("NumeroPedimento"), c.numeroPedimento);
    if (!c.cuentaPredial.isEmpty())
        e.appendChild(QStringLiteral("cfdi:CuentaPredial")).setAttribute(QStringLiteral("Numero"), c.cuentaPredial);
}

// Builds the document-level cfdi:Impuestos. The two header totals are read from the invoice record
// as stored, not recomputed from t; t only decides whether they appear and supplies the per-rate
// rows.
void appendImpuestos(TXmlElement &root, const TFactura &f, const TaxTotals &t) {
    const Money zero;
    TXmlElement &impuestos = root.appendChild(QStringLiteral("cfdi:Impuestos"));
    if (t.anyWithholding)
        impuestos.setAttribute(QStringLiteral("TotalImpuestosRetenidos"), FormatImporte(f.totalImpuestosRetenidos));
    if (t.anyRatedTransfer)
        impuestos.setAttribute(QStringLiteral("TotalImpuestosTrasladados"), FormatImporte(f.totalImpuestosTrasladados));
    // A tax whose summed withholding is zero gets no Retencion row, even though anyWithholding is
    // set.
    if (t.anyWithholding) {
        TXmlElement &rets = impuestos.appendChild(QStringLiteral("cfdi:Retenciones"));
        auto add = [&rets](const QString &impuesto, Money importe) {
            TXmlElement &r = rets.appendChild(QStringLiteral("cfdi:Retencion"));
            r.setAttribute(QStringLiteral("Impuesto"), impuesto);
            r.setAttribute(QStringLiteral("Importe"), FormatImporte(importe));
        };
        if (t.retenidoIva > zero)
            add(kIva, t.retenidoIva);
        if (t.retenidoIsr > zero)
            add(kIsr, t.retenidoIsr);
    }
    // Rows are written exempt, 0 %, 8 %, 16 % in that order, each only when its base is positive;
    // the exempt row gets no TasaOCuota or Importe because its tasa is null.
    if (t.baseExenta > zero || t.base0 > zero || t.base8 > zero || t.base16 > zero) {
        TXmlElement &tras = impuestos.appendChild(QStringLiteral("cfdi:Traslados"));
        auto add = [&tras](Money base, const char *tipoFactor, const char *tasa, const QString &importe) {
            TXmlElement &r = tras.appendChild(QStringLiteral("cfdi:Traslado"));
            r.setAttribute(QStringLiteral("Base"), FormatImporte(base));
            r.setAttribute(QStringLiteral("Impuesto"), kIva);
            r.setAttribute(QStringLiteral("TipoFactor"), QString::fromLatin1(tipoFactor));
            if (tasa) {
                r.setAttribute(QStringLiteral("TasaOCuota"), QString::fromLatin1(tasa));
                r.setAttribute(QStringLiteral("Importe"), importe);
            }
        };
        if (t.baseExenta > zero)
            add(t.baseExenta, "Exento", nullptr, QString());
        // The 0 % row always shows Importe 0.00, since no amount is summed for it.
        if (t.base0 > zero)
            add(t.base0, "Tasa", "0.000000", QStringLiteral("0.00"));
        if (t.base8 > zero)
            add(t.base8, "Tasa", "0.080000", FormatImporte(t.impuesto8));
        if (t.base16 > zero)
            add(t.base16, "Tasa", "0.160000", FormatImporte(t.impuesto16));
    }
}

// QSaveFile writes to a temporary file and replaces path only on commit; if open or the full write
// fails, the short-circuit skips commit and the existing file at path is left as it was.
bool writeFile(const QString &path, const QByteArray &bytes) {
    QSaveFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size() && file.commit();
}
} // namespace

// A payment link takes precedence: the vehicle is read only when there is no payment totals link,
// and a Carta Porte link reads nothing here because BuildComprobante takes it from the selection.
// Only the first payment of the totals is kept.
TComplementoData LoadComplementoData(const TFactura &factura) {
    TComplementoData data;
    if (!factura.idPagoTotales.isNull()) {
        data.pagoTotales = GetPagoTotales(factura.idPagoTotales.toInt());
        const auto pagos = GetPagos(data.pagoTotales->id);
        if (pagos.isEmpty())
            throw CfdiError("el complemento de pago no tiene pagos");
        data.pago = pagos.first();
    } else if (!factura.idVehiculo.isNull()) {
        data.vehiculo = GetVehiculo(factura.idVehiculo.toInt());
    }
    return data;
}

// Checks ownership in order: the lines against the invoice, the Carta Porte against the invoice's
// link, its goods, locations and customs regimes against the Carta Porte, and last the quantities
// against the goods gathered just before, so the mercancias set must be filled first.
QString CheckSeleccion(const TSeleccion &s) {
    if (!s.factura)
        return QStringLiteral("ERROR: no hay una factura seleccionada");
    const TFactura &f = *s.factura;
    for (const auto &c : s.conceptos)
        if (c->idFactura != f.id)
            return QStringLiteral("ERROR: los conceptos no pertenecen a la factura seleccionada");

    const QString ajena = QStringLiteral("ERROR: la Carta Porte no pertenece a la factura seleccionada");
    // A Carta Porte is required only when the invoice has no payment or vehicle link, because
    // BuildComprobante uses those complements first; with no Carta Porte selected and none
    // required the selection passes.
    const bool llevaCartaPorte = f.idPagoTotales.isNull() && f.idVehiculo.isNull() && !f.idCartaPorte.isNull();
    if (!s.cartaPorte)
        return llevaCartaPorte ? QStringLiteral("ERROR: falta la Carta Porte de la factura seleccionada") : QString();
    // A selected Carta Porte is refused when the invoice links none or links a different id.
    if (f.idCartaPorte.isNull() || f.idCartaPorte.toInt() != s.cartaPorte->id)
        return ajena;
    const int id = s.cartaPorte->id;
    QSet<int> mercancias;
    for (const auto &m : s.mercancias) {
        if (m->idCartaPorte != id)
            return ajena;
        mercancias.insert(m->id);
    }
    for (const auto &u : s.ubicaciones)
        if (u->idCartaPorte != id)
            return ajena;
    for (const auto &r : s.regimenesAduaneros)
        if (r->idCartaPorte != id)
            return ajena;
    // Quantities are tied to goods rather than to the Carta Porte, so each must name a good
    // accepted by the loop above.
    for (const auto &q : s.cantidadesTransporta)
        if (!mercancias.contains(q->idMercancia))
            return ajena;
    return QString();
}

// Dereferences seleccion.factura, so it must be set; BuildCfdiXml runs CheckSeleccion first. Each
// link flag declares its namespace and schema, but only one complement node is added.
std::unique_ptr<TXmlElement> BuildComprobante(const TSeleccion &seleccion, const QString &noCertificado,
                                              const QString &certificado, const TComplementoData &complemento) {
    const TFactura &f = *seleccion.factura;
    // Only type "I" writes its SubTotal and Total; every other type writes "0" for both.
    const bool ingreso = f.tipoComprobante == QLatin1String("I");
    const bool conPago = !f.idPagoTotales.isNull();
    const bool conVehiculo = !f.idVehiculo.isNull();
    const bool conCartaPorte = !f.idCartaPorte.isNull();

    auto root = std::make_unique<TXmlElement>(QStringLiteral("cfdi:Comprobante"));
    TXmlElement &c = *root;
    c.setAttribute(QStringLiteral("xmlns:cfdi"), kNsCfdi);
    c.setAttribute(QStringLiteral("xmlns:xsi"), QStringLiteral("http://www.w3.org/2001/XMLSchema-instance"));
    // schemaLocation grows as space-separated pairs of namespace and schema file, in the order
    // root, payment, vehicle, Carta Porte.
    QString schemaLocation = kNsCfdi + QStringLiteral(" http://www.sat.gob.mx/sitio_internet/cfd/4/cfdv40.xsd");
    if (conPago) {
        c.setAttribute(QStringLiteral("xmlns:pago20"), kNsPagos);
        schemaLocation +=
            QLatin1Char(' ') + kNsPagos + QStringLiteral(" http://www.sat.gob.mx/sitio_internet/cfd/Pagos/Pagos20.xsd");
    }
    if (conVehiculo) {
        c.setAttribute(QStringLiteral("xmlns:vehiculousado"), kNsVehiculo);
        schemaLocation += QLatin1Char(' ') + kNsVehiculo +
                          QStringLiteral(" http://www.sat.gob.mx/sitio_internet/cfd/vehiculousado/vehiculousado.xsd");
    }
    if (conCartaPorte) {
        c.setAttribute(QStringLiteral("xmlns:cartaporte31"), kNsCartaPorte);
        schemaLocation += QLatin1Char(' ') + kNsCartaPorte +
                          QStringLiteral(" http://www.sat.gob.mx/sitio_internet/cfd/CartaPorte/CartaPorte31.xsd");
    }
    c.setAttribute(QStringLiteral("xsi:schemaLocation"), schemaLocation);
    c.setAttribute(QStringLiteral("Version"), QStringLiteral("4.0"));
    setIfFilled(c, QStringLiteral("Serie"), f.serie);
    // Folio is left out when it is zero or negative.
    if (f.folio > 0)
        c.setAttribute(QStringLiteral("Folio"), QString::number(f.folio));
    c.setAttribute(QStringLiteral("Fecha"), FormatFechaCfdi(f.fechaExpedicion));
    // Sello is "@" in this tree; BuildCfdiXml sets the real signature after the chain has been
    // signed.
    c.setAttribute(QStringLiteral("Sello"), QStringLiteral("@"));
    setIfFilled(c, QStringLiteral("FormaPago"), f.formaPago);
    c.setAttribute(QStringLiteral("NoCertificado"), noCertificado);
    c.setAttribute(QStringLiteral("Certificado"), certificado);
    setIfFilled(c, QStringLiteral("CondicionesDePago"), f.condicionesDePago);
    c.setAttribute(QStringLiteral("SubTotal"), ingreso ? FormatImporte(f.subtotal) : QStringLiteral("0"));
    if (f.descuento > Money())
        c.setAttribute(QStringLiteral("Descuento"), FormatImporte(f.descuento));
    c.setAttribute(QStringLiteral("Moneda"), f.moneda);
    // TipoCambio appears only when positive; a zero exchange rate omits it.
    if (f.tipoCambio > Money())
        c.setAttribute(QStringLiteral("TipoCambio"), FormatGeneral(f.tipoCambio));
    c.setAttribute(QStringLiteral("Total"), ingreso ? FormatImporte(f.total) : QStringLiteral("0"));
    c.setAttribute(QStringLiteral("TipoDeComprobante"), f.tipoComprobante);
    // Exportacion is always "01", whatever the invoice holds.
    c.setAttribute(QStringLiteral("Exportacion"), QStringLiteral("01"));
    setIfFilled(c, QStringLiteral("MetodoPago"), f.metodoPago);
    c.setAttribute(QStringLiteral("LugarExpedicion"), f.lugarExpedicion);

    if (f.isGlobal) {
        TXmlElement &g = c.appendChild(QStringLiteral("cfdi:InformacionGlobal"));
        g.setAttribute(QStringLiteral("Periodicidad"), f.periodicidad);
        g.setAttribute(QStringLiteral("Meses"), f.meses);
        g.setAttribute(QStringLiteral("Año"), f.anio);
    }
    // Only one related UUID is written, together with its TipoRelacion.
    if (!f.cfdiRelacionado.isEmpty()) {
        TXmlElement &r = c.appendChild(QStringLiteral("cfdi:CfdiRelacionados"));
        r.setAttribute(QStringLiteral("TipoRelacion"), f.tipoRelacion);
        r.appendChild(QStringLiteral("cfdi:CfdiRelacionado")).setAttribute(QStringLiteral("UUID"), f.cfdiRelacionado);
    }
    TXmlElement &emisor = c.appendChild(QStringLiteral("cfdi:Emisor"));
    emisor.setAttribute(QStringLiteral("Rfc"), f.rfcEmisor);
    emisor.setAttribute(QStringLiteral("Nombre"), f.nameEmisor);
    emisor.setAttribute(QStringLiteral("RegimenFiscal"), f.regimenFiscalEmisor);
    TXmlElement &receptor = c.appendChild(QStringLiteral("cfdi:Receptor"));
    receptor.setAttribute(QStringLiteral("Rfc"), f.rfcReceptor);
    receptor.setAttribute(QStringLiteral("Nombre"), f.nameReceptor);
    receptor.setAttribute(QStringLiteral("RegimenFiscalReceptor"), f.regimenFiscalReceptor);
    receptor.setAttribute(QStringLiteral("DomicilioFiscalReceptor"), f.domicilioFiscalReceptor);
    receptor.setAttribute(QStringLiteral("UsoCFDI"), f.usoCfdi);

    TXmlElement &conceptos = c.appendChild(QStringLiteral("cfdi:Conceptos"));
    // One TaxTotals accumulates across all lines; the document-level tax block is built only if at
    // least one line had ObjetoImp "02".
    TaxTotals totals;
    for (const auto &concepto : seleccion.conceptos)
        appendConcepto(conceptos, *concepto, conPago, totals);
    if (totals.anyTaxes)
        appendImpuestos(c, f, totals);

    // The complement data must have been loaded for the matching link; a missing part throws
    // CfdiError, which BuildCfdiXml returns as an ERROR text.
    if (conPago) {
        if (!complemento.pagoTotales || !complemento.pago)
            throw CfdiError("faltan los datos del complemento de pago");
        c.appendChild(QStringLiteral("cfdi:Complemento"))
            .appendChild(BuildPagosNode(*complemento.pagoTotales, *complemento.pago));
    } else if (conVehiculo) {
        if (!complemento.vehiculo)
            throw CfdiError("faltan los datos del vehículo usado");
        c.appendChild(QStringLiteral("cfdi:Complemento")).appendChild(BuildVehiculoUsadoNode(*complemento.vehiculo));
    } else if (conCartaPorte) {
        if (!seleccion.cartaPorte)
            throw CfdiError("falta la Carta Porte de la factura");
        c.appendChild(QStringLiteral("cfdi:Complemento")).appendChild(BuildCartaPorteNode(seleccion));
    }
    return root;
}

// Runs the steps in a fixed order: check, certificate, complement data, tree, first write, chain,
// signature, second write with the seal. Any std::exception, including CfdiError from the stores
// or FileToBase64, is caught and returned as text after removing the file.
QString BuildCfdiXml(const TSeleccion &seleccion, const TEmisor &issuer) {
    const QString path = DataFile(kDocumento);
    // No earlier document may stand in for this one if the build stops half-way.
    QFile::remove(path);
    auto fail = [&path](const QString &message) {
        QFile::remove(path);
        return message;
    };
    try {
        QString result = CheckSeleccion(seleccion);
        if (!result.isEmpty())
            return result;
        // GetNoCertificado reports failure as text beginning "ERROR" instead of throwing, so that
        // prefix is tested here.
        const QString noCertificado = GetNoCertificado(issuer);
        if (noCertificado.startsWith(QStringLiteral("ERROR")))
            return noCertificado;
        const QString certificado = GetCertificadoBase64(issuer);
        const TComplementoData complemento = LoadComplementoData(*seleccion.factura);
        const auto root = BuildComprobante(seleccion, noCertificado, certificado, complemento);

        // BuildCadenaOriginal and SignCadenaOriginal receive no tree, so the document must already
        // be on disk, still with Sello "@", before they run.
        if (!EnsureDataFolder() || !writeFile(path, WriteXmlDocument(*root)))
            return fail(QStringLiteral("ERROR: no se pudo escribir ") + path);
        result = BuildCadenaOriginal();
        if (!result.isEmpty())
            return fail(result);
        result = SignCadenaOriginal(issuer);
        if (!result.isEmpty())
            return fail(result);

        // The signature comes back through sello.txt in the data folder; its whole content becomes
        // the Sello attribute.
        QFile selloFile(DataFile(QStringLiteral("sello.txt")));
        if (!selloFile.open(QIODevice::ReadOnly))
            return fail(QStringLiteral("ERROR: no se pudo leer el sello"));
        root->setAttribute(QStringLiteral("Sello"), QString::fromUtf8(selloFile.readAll()));
        // The second write replaces the first through QSaveFile; if it fails, fail removes the
        // first one, so no unsealed document is left.
        if (!writeFile(path, WriteXmlDocument(*root)))
            return fail(QStringLiteral("ERROR: no se pudo escribir ") + path);
        return QString();
    } catch (const std::exception &e) {
        return fail(QStringLiteral("ERROR: ") + QString::fromUtf8(e.what()));
    }
}

// Runs openssl x509 on the DER certificate to print its serial as "serial=HEX". Each hex pair is
// the ASCII code of a digit, so every second character from index 1 is kept: "33303031" gives
// "3001".
QString GetNoCertificado(const TEmisor &issuer) {
    QString output;
    const bool ok =
        RunProcess(OpensslPath(),
                   {QStringLiteral("x509"), QStringLiteral("-inform"), QStringLiteral("DER"), QStringLiteral("-in"),
                    issuer.pathCer, QStringLiteral("-noout"), QStringLiteral("-serial")},
                   output);
    const QStringList pieces = output.trimmed().split(QLatin1Char('='));
    // An openssl failure, output without "=", or an empty serial all yield the ERROR text.
    if (!ok || pieces.size() < 2 || pieces[1].isEmpty())
        return QStringLiteral("ERROR: OpenSSL al leer el número de certificado");
    const QString &serial = pieces[1];
    QString number;
    number.reserve(serial.size() / 2);
    for (qsizetype i = 1; i < serial.size(); i += 2)
        number += serial[i];
    return number;
}

QString GetCertificadoBase64(const TEmisor &issuer) {
    return FileToBase64(issuer.pathCer);
}

// Reads the whole file into memory; a file that cannot be opened throws CfdiError naming the path
// and Qt's error text. Base64 output is ASCII, so Latin-1 decoding keeps it intact.
QString FileToBase64(const QString &path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        throw CfdiError(
            QStringLiteral("No se pudo abrir el archivo %1: %2").arg(path, file.errorString()).toStdString());
    return QString::fromLatin1(file.readAll().toBase64());
}
