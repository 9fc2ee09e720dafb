/*
 * Turns a selected invoice (TSeleccion) into the JSON stamping request stored as factura40.json in
 * the data folder, and can later rewrite that file's PAC account. BuildJsonMultifacturas first
 * checks that every list belongs to the selected invoice and rejects features the request cannot
 * carry, then fills the header, account, certificate and party sections. Each line passes through
 * conceptoJson, which adds its taxes into one shared TImpuestoGlobal; impuestosJson then turns
 * those sums into the document's tax section, and at most one complement (payment, used vehicle or
 * Carta Porte) follows. Every failure throws std::runtime_error through fail, and
 * SetJsonCuentaEmisor reads the file Build wrote, so it must run after it.
 */
#include "cfdi/JsonMultifacturas.h"

#include <QFile>
#include <stdexcept>

#include "cfdi/ConfigPac.h"
#include "cfdi/JsonWriter.h"
#include "cfdi/PacFiles.h"
#include "records/CartaPorte.h"
#include "records/Concepto.h"
#include "records/Emisor.h"
#include "records/Factura.h"
#include "records/Pago.h"
#include "records/Seleccion.h"
#include "records/Vehiculo.h"
#include "storage/Global.h"

namespace {
using J = TJsonValue;

// Every value below is written as a JSON string; only the number format differs between these
// helpers.
J str(const QString &text) {
    return J::string(text);
}
J general(Money value) {
    return J::string(FormatGeneral(value));
}
J twoDecimals(Money value) {
    return J::string(FormatImporteRedondeado(value));
}
J sixDecimals(float rate) {
    return J::string(FormatDecimal6(rate));
}
// The Money overload passes through double to float, so a Money rate gets the same six-decimal
// text as a float rate.
J sixDecimals(Money rate) {
    return J::string(FormatDecimal6(float(rate.toDouble())));
}
// Zero and negative amounts both count as absent, so every row gated on this is left out for
// either.
bool positive(Money value) {
    return value > Money();
}

// Optional attributes are left out rather than written as "".
void setIfNotEmpty(J &object, const QString &key, const QString &value) {
    if (!value.isEmpty())
        object.set(key, str(value));
}

// Every validation failure leaves through this exception with its Spanish message; nothing in this
// file catches it.
[[noreturn]] void fail(const QString &message) {
    throw std::runtime_error(message.toStdString());
}

QString base64Of(const QString &path, const QString &what) {
    QFile file(path);
    // An empty path fails here too, not only a file that cannot be opened; `what` names the file
    // in the message.
    if (path.isEmpty() || !file.open(QIODevice::ReadOnly))
        fail(QStringLiteral("No se pudo leer %1 del emisor: %2").arg(what, path));
    // The file's raw bytes are sent as Base64, which is ASCII, so Latin-1 decoding loses nothing.
    return QString::fromLatin1(file.readAll().toBase64());
}

// What the lines add to the document's tax summary.
struct TImpuestoGlobal {
    // Set by any line with ObjetoImp "02", even one with no IVA or retention, and it decides
    // whether the document gets an "impuestos" section.
    bool hasTaxes = false;
    bool hasRetenciones = false;
    bool hasTraslados = false;
    Money totalRetenido;
    Money totalTrasladado;
    Money ivaRetenido;
    Money isrRetenido;
    // A Tasa line adds to the 16, 8 or 0 bucket by its rate, while an exempt line adds only its
    // base to baseExento.
    Money base16, importe16;
    Money base8, importe8;
    Money base0;
    Money baseExento;
};

// Writes one line and, for a taxed line, adds its amounts to g. g must start zeroed and be shared
// by every line of the document, since impuestosJson reads only these sums.
J conceptoJson(const TConcepto &c, TImpuestoGlobal &g) {
    J line = J::object();
    line.set(QStringLiteral("ClaveProdServ"), str(c.claveProdServ));
    line.set(QStringLiteral("ClaveUnidad"), str(c.claveUnidad));
    setIfNotEmpty(line, QStringLiteral("unidad"), c.unidad);
    setIfNotEmpty(line, QStringLiteral("ID"), c.noIdentificacion);
    line.set(QStringLiteral("descripcion"), str(c.descripcion));
    line.set(QStringLiteral("cantidad"), general(c.cantidad));
    line.set(QStringLiteral("valorunitario"), general(c.valorUnitario));
    line.set(QStringLiteral("importe"), general(c.importe));
    line.set(QStringLiteral("ObjetoImp"), str(c.objetoImp));
    // Only ObjetoImp "02" carries taxes; any other value, e.g. "01", returns with the base fields
    // and leaves g untouched.
    if (c.objetoImp != QLatin1String("02"))
        return line;

    g.hasTaxes = true;
    J impuestos = J::object();
    if (c.isIvaRet || c.isIsrRet) {
        g.hasRetenciones = true;
        J retenciones = J::array();
        // Each retention row carries its own base, rate and amount, and IVA ("002") is always
        // written before ISR ("001").
        auto row = [&](const char *impuesto, Money base, float tasa, Money importe) {
            J r = J::object();
            r.set(QStringLiteral("Impuesto"), str(QString::fromLatin1(impuesto)));
            r.set(QStringLiteral("Base"), twoDecimals(base));
            r.set(QStringLiteral("TipoFactor"), str(QStringLiteral("Tasa")));
            r.set(QStringLiteral("TasaOCuota"), sixDecimals(tasa));
            r.set(QStringLiteral("Importe"), twoDecimals(importe));
            retenciones.append(r);
        };
        if (c.isIvaRet) {
            row("002", c.baseIvaRet, c.tasaOCuotaIvaRet, c.importeIvaRet);
            g.ivaRetenido += c.importeIvaRet;
            g.totalRetenido += c.importeIvaRet;
        }
        if (c.isIsrRet) {
            row("001", c.baseIsrRet, c.tasaOCuotaIsrRet, c.importeIsrRet);
            g.isrRetenido += c.importeIsrRet;
            g.totalRetenido += c.importeIsrRet;
        }
        impuestos.set(QStringLiteral("Retenciones"), retenciones);
    }
    if (c.isIva) {
        g.hasTraslados = true;
        J traslado = J::object();
        traslado.set(QStringLiteral("Impuesto"), str(QStringLiteral("002")));
        traslado.set(QStringLiteral("Base"), twoDecimals(c.baseIva));
        traslado.set(QStringLiteral("TipoFactor"), str(c.tipoFactorIva));
        // TipoFactor "Tasa" writes a rate and an amount. Any other factor writes only base and
        // factor, and its base goes to baseExento.
        if (c.tipoFactorIva == QLatin1String("Tasa")) {
            traslado.set(QStringLiteral("TasaOCuota"), sixDecimals(c.tasaOCuotaIva));
            traslado.set(QStringLiteral("Importe"), twoDecimals(c.importeIva));
            // Example: two lines at raw rate 1600 with base 100 and IVA 16 each leave base16 at
            // 200 and importe16 at 32. A rate matching none of the three buckets adds to
            // totalTrasladado only.
            if (c.tasaOCuotaIva == Money::fromRaw(1600)) {
                g.base16 += c.baseIva;
                g.importe16 += c.importeIva;
            } else if (c.tasaOCuotaIva == Money::fromRaw(800)) {
                g.base8 += c.baseIva;
                g.importe8 += c.importeIva;
            } else if (c.tasaOCuotaIva.isZero()) {
                g.base0 += c.baseIva;
            }
            g.totalTrasladado += c.importeIva;
        } else {
            g.baseExento += c.baseIva;
        }
        // A line carries at most one transfer, so its Traslados array has a single element.
        J traslados = J::array();
        traslados.append(traslado);
        impuestos.set(QStringLiteral("Traslados"), traslados);
    }
    line.set(QStringLiteral("Impuestos"), impuestos);
    return line;
}

// Builds the summary from the sums alone, so it must run after every line has passed through
// conceptoJson.
J impuestosJson(const TImpuestoGlobal &g) {
    J impuestos = J::object();
    if (g.hasRetenciones) {
        impuestos.set(QStringLiteral("TotalImpuestosRetenidos"), twoDecimals(g.totalRetenido));
        J retenciones = J::array();
        auto row = [&](const char *impuesto, Money importe) {
            J r = J::object();
            r.set(QStringLiteral("impuesto"), str(QString::fromLatin1(impuesto)));
            r.set(QStringLiteral("importe"), twoDecimals(importe));
            retenciones.append(r);
        };
        // Summary rows need a positive sum, so a retention flagged on a line with a zero amount
        // leaves "retenciones" as an empty array.
        if (positive(g.ivaRetenido))
            row("002", g.ivaRetenido);
        if (positive(g.isrRetenido))
            row("001", g.isrRetenido);
        impuestos.set(QStringLiteral("retenciones"), retenciones);
    }
    // The transferred total is gated on the rate buckets rather than on hasTraslados, so a
    // document whose transfers are all exempt gets no TotalImpuestosTrasladados.
    if (positive(g.base16) || positive(g.base8) || positive(g.base0))
        impuestos.set(QStringLiteral("TotalImpuestosTrasladados"), twoDecimals(g.totalTrasladado));
    if (g.hasTraslados) {
        J traslados = J::array();
        auto row = [&](Money base, const char *factor, const char *tasa, const J &importe) {
            J r = J::object();
            r.set(QStringLiteral("impuesto"), str(QStringLiteral("002")));
            r.set(QStringLiteral("Base"), twoDecimals(base));
            r.set(QStringLiteral("TipoFactor"), str(QString::fromLatin1(factor)));
            if (tasa) {
                r.set(QStringLiteral("tasa"), str(QString::fromLatin1(tasa)));
                r.set(QStringLiteral("importe"), importe);
            }
            traslados.append(r);
        };
        // Rows are written in the order exempt, 0, 8, 16. The exempt row has no rate or amount,
        // and the 0 row's importe is the number 0 rather than a string.
        if (positive(g.baseExento))
            row(g.baseExento, "Exento", nullptr, J());
        if (positive(g.base0))
            row(g.base0, "Tasa", "0.000000", J::number(0));
        if (positive(g.base8))
            row(g.base8, "Tasa", "0.080000", twoDecimals(g.importe8));
        if (positive(g.base16))
            row(g.base16, "Tasa", "0.160000", twoDecimals(g.importe16));
        impuestos.set(QStringLiteral("translados"), traslados);
    }
    return impuestos;
}

// Transfer rows of a payment, shared by the payment ("P" keys) and its document ("DR" keys).
J trasladosPago(const TPago &p, const QString &suffix) {
    J rows = J::array();
    auto key = [&](const char *name) { return QString::fromLatin1(name) + suffix; };
    auto row = [&](Money base, const char *factor, const char *tasa, const J &importe) {
        J r = J::object();
        r.set(key("Impuesto"), str(QStringLiteral("002")));
        r.set(key("Base"), general(base));
        r.set(key("TipoFactor"), str(QString::fromLatin1(factor)));
        if (tasa) {
            r.set(key("TasaOCuota"), str(QString::fromLatin1(tasa)));
            r.set(key("Importe"), importe);
        }
        rows.append(r);
    };
    // The 16 and 8 rows are gated on their tax amount, and the 0 and exempt rows on their base,
    // since those have no amount of their own.
    if (positive(p.trasladosImpuestoIva16))
        row(p.trasladosBaseIva16, "Tasa", "0.160000", general(p.trasladosImpuestoIva16));
    if (positive(p.trasladosImpuestoIva8))
        row(p.trasladosBaseIva8, "Tasa", "0.080000", general(p.trasladosImpuestoIva8));
    if (positive(p.trasladosBaseIva0))
        row(p.trasladosBaseIva0, "Tasa", "0.000000", str(QStringLiteral("0.00")));
    if (positive(p.trasladosBaseIvaExento))
        row(p.trasladosBaseIvaExento, "Exento", nullptr, J());
    return rows;
}

// Uses only the first payment of the totals record and fails on an empty list or a null first
// entry. The complement holds one payment with one related document, both taken from that record.
J pagosJson(const TFactura &f) {
    const QList<std::shared_ptr<TPago>> pagos = GetPagos(f.idPagoTotales.toInt());
    if (pagos.isEmpty() || !pagos.first())
        fail(QStringLiteral("El complemento de pago no tiene ningún pago"));
    const TPago &p = *pagos.first();
    // These flags decide whether ImpuestosP and ImpuestosDR exist at all; each row inside still
    // needs its own positive amount.
    const bool retenciones = positive(p.retencionesImpuestoIva) || positive(p.retencionesImpuestoIsr);
    const bool traslados = positive(p.trasladosImpuestoIva16) || positive(p.trasladosImpuestoIva8) ||
                           positive(p.trasladosBaseIva0) || positive(p.trasladosBaseIvaExento);
    const bool impuestos = retenciones || traslados;

    J totales = J::object();
    // The retention totals are gated on the base, while the retention rows below are gated on the
    // amount.
    if (positive(p.retencionesBaseIva))
        totales.set(QStringLiteral("TotalRetencionesIVA"), general(p.retencionesImpuestoIva));
    if (positive(p.retencionesBaseIsr))
        totales.set(QStringLiteral("TotalRetencionesISR"), general(p.retencionesImpuestoIsr));
    if (positive(p.trasladosBaseIva16)) {
        totales.set(QStringLiteral("TotalTrasladosBaseIVA16"), general(p.trasladosBaseIva16));
        totales.set(QStringLiteral("TotalTrasladosImpuestoIVA16"), general(p.trasladosImpuestoIva16));
    }
    if (positive(p.trasladosBaseIva8)) {
        totales.set(QStringLiteral("TotalTrasladosBaseIVA8"), general(p.trasladosBaseIva8));
        totales.set(QStringLiteral("TotalTrasladosImpuestoIVA8"), general(p.trasladosImpuestoIva8));
    }
    if (positive(p.trasladosBaseIva0)) {
        totales.set(QStringLiteral("TotalTrasladosBaseIVA0"), general(p.trasladosBaseIva0));
        totales.set(QStringLiteral("TotalTrasladosImpuestoIVA0"), str(QStringLiteral("0.00")));
    }
    if (positive(p.trasladosBaseIvaExento))
        totales.set(QStringLiteral("TotalTrasladosBaseIVAExento"), general(p.trasladosBaseIvaExento));
    totales.set(QStringLiteral("MontoTotalPagos"), general(p.monto));

    J pago = J::object();
    pago.set(QStringLiteral("FechaPago"), str(p.fechaPago));
    pago.set(QStringLiteral("FormaDePagoP"), str(p.formaDePagoP));
    pago.set(QStringLiteral("MonedaP"), str(p.monedaP));
    pago.set(QStringLiteral("TipoCambioP"), general(p.tipoCambioP));
    pago.set(QStringLiteral("Monto"), general(p.monto));
    // The same rows appear twice, once with "P" keys under the payment and once with "DR" keys
    // under the related document.
    if (impuestos) {
        J impuestosP = J::object();
        if (retenciones) {
            J rows = J::array();
            auto row = [&](const char *impuesto, Money importe) {
                J r = J::object();
                r.set(QStringLiteral("ImpuestoP"), str(QString::fromLatin1(impuesto)));
                r.set(QStringLiteral("ImporteP"), general(importe));
                rows.append(r);
            };
            if (positive(p.retencionesImpuestoIva))
                row("002", p.retencionesImpuestoIva);
            if (positive(p.retencionesImpuestoIsr))
                row("001", p.retencionesImpuestoIsr);
            impuestosP.set(QStringLiteral("RetencionesP"), rows);
        }
        if (traslados)
            impuestosP.set(QStringLiteral("TrasladosP"), trasladosPago(p, QStringLiteral("P")));
        pago.set(QStringLiteral("ImpuestosP"), impuestosP);
    }

    J docto = J::object();
    docto.set(QStringLiteral("IdDocumento"), str(p.idDocumento));
    docto.set(QStringLiteral("Serie"), str(p.serie));
    docto.set(QStringLiteral("Folio"), str(p.folio));
    docto.set(QStringLiteral("MonedaDR"), str(p.monedaDR));
    docto.set(QStringLiteral("EquivalenciaDR"), general(p.equivalenciaDR));
    docto.set(QStringLiteral("NumParcialidad"), str(QString::number(p.numParcialidad)));
    docto.set(QStringLiteral("ImpSaldoAnt"), general(p.impSaldoAnt));
    docto.set(QStringLiteral("ImpPagado"), general(p.impPagado));
    docto.set(QStringLiteral("ImpSaldoInsoluto"), general(p.impSaldoInsoluto));
    docto.set(QStringLiteral("ObjetoImpDR"), str(p.objetoImpDR));
    if (impuestos) {
        J impuestosDR = J::object();
        if (retenciones) {
            J rows = J::array();
            auto row = [&](const char *impuesto, Money base, float tasa, Money importe) {
                J r = J::object();
                r.set(QStringLiteral("ImpuestoDR"), str(QString::fromLatin1(impuesto)));
                r.set(QStringLiteral("BaseDR"), general(base));
                r.set(QStringLiteral("TipoFactorDR"), str(QStringLiteral("Tasa")));
                // Six decimals, as the document's own XML writes the rate (0.106667, not 0.1067).
                r.set(QStringLiteral("TasaOCuotaDR"), sixDecimals(tasa));
                r.set(QStringLiteral("ImporteDR"), general(importe));
                rows.append(r);
            };
            if (positive(p.retencionesImpuestoIva))
                row("002", p.retencionesBaseIva, p.retencionesTasaIva, p.retencionesImpuestoIva);
            if (positive(p.retencionesImpuestoIsr))
                row("001", p.retencionesBaseIsr, p.retencionesTasaIsr, p.retencionesImpuestoIsr);
            impuestosDR.set(QStringLiteral("RetencionDR"), rows);
        }
        if (traslados)
            impuestosDR.set(QStringLiteral("TrasladoDR"), trasladosPago(p, QStringLiteral("DR")));
        docto.set(QStringLiteral("ImpuestosDR"), impuestosDR);
    }
    J doctos = J::array();
    doctos.append(docto);
    pago.set(QStringLiteral("DoctoRelacionado"), doctos);

    J pagosArray = J::array();
    pagosArray.append(pago);
    J root = J::object();
    root.set(QStringLiteral("Totales"), totales);
    root.set(QStringLiteral("Pagos"), pagosArray);
    return root;
}

J vehiculoJson(const TFactura &f) {
    // Fails when the record is missing or its id is negative.
    const std::shared_ptr<TVehiculo> v = GetVehiculo(f.idVehiculo.toInt());
    if (!v || v->id < 0)
        fail(QStringLiteral("No se encontró el vehículo usado de la factura"));
    J o = J::object();
    o.set(QStringLiteral("marca"), str(v->marca));
    o.set(QStringLiteral("tipo"), str(v->tipo));
    o.set(QStringLiteral("modelo"), str(QString::number(v->modelo)));
    o.set(QStringLiteral("claveVehicular"), str(v->claveVehicular));
    o.set(QStringLiteral("montoAdquisicion"), general(v->montoAdquisicion));
    o.set(QStringLiteral("montoEnajenacion"), general(v->montoEnajenacion));
    o.set(QStringLiteral("valor"), general(v->valor));
    setIfNotEmpty(o, QStringLiteral("numeroSerie"), v->numeroSerie);
    // The motor number is cut to its first 17 characters before it is sent.
    setIfNotEmpty(o, QStringLiteral("numeroMotor"), v->numeroMotor.left(17));
    setIfNotEmpty(o, QStringLiteral("NIV"), v->niv);
    if (v->isAduana) {
        J aduana = J::object();
        aduana.set(QStringLiteral("numero"), str(v->numeroAduana));
        // Only the first ten characters of the date's text are sent.
        aduana.set(QStringLiteral("fecha"), str(v->fechaAduana.toString().left(10)));
        setIfNotEmpty(aduana, QStringLiteral("aduana"), v->nombreAduana);
        J list = J::array();
        list.append(aduana);
        o.set(QStringLiteral("InformacionAduanera"), list);
    }
    return o;
}

// Every Carta Porte element keeps its attributes under "atrs", and its children are sibling keys,
// as in {"atrs":{...},"domicilio":{...}}.
J node(const J &atrs) {
    J n = J::object();
    n.set(QStringLiteral("atrs"), atrs);
    return n;
}

J cartaPorteJson(const TSeleccion &s) {
    // Dereferences cartaPorte without a check; Build calls this only after checkSelection has
    // ensured it is non-null and the invoice's own.
    const TCartaPorte &cp = *s.cartaPorte;
    // Any value other than "No" counts as international. It turns on the entry and exit
    // attributes, the customs regimes and each good's material type.
    const bool internacional = cp.transpInternac != QLatin1String("No");

    J atrs = J::object();
    atrs.set(QStringLiteral("IdCCP"), str(cp.idCCP));
    atrs.set(QStringLiteral("TotalDistRec"), general(cp.totalDistRec));
    // The ISTMO pole locations are sent only when RegistroISTMO is not "No".
    if (cp.registroIstmo != QLatin1String("No")) {
        atrs.set(QStringLiteral("RegistroISTMO"), str(cp.registroIstmo));
        atrs.set(QStringLiteral("UbicacionPoloOrigen"), str(cp.ubicacionPoloOrigen));
        atrs.set(QStringLiteral("UbicacionPoloDestino"), str(cp.ubicacionPoloDestino));
    }
    atrs.set(QStringLiteral("TranspInternac"), str(cp.transpInternac));
    if (internacional) {
        atrs.set(QStringLiteral("EntradaSalidaMerc"), str(cp.entradaSalidaMerc));
        atrs.set(QStringLiteral("PaisOrigenDestino"), str(cp.paisOrigenDestino));
        atrs.set(QStringLiteral("ViaEntradaSalida"), str(cp.viaEntradaSalida));
    }
    J root = node(atrs);

    if (internacional && !s.regimenesAduaneros.isEmpty()) {
        J regimenes = J::array();
        for (const auto &r : s.regimenesAduaneros) {
            J a = J::object();
            a.set(QStringLiteral("RegimenAduanero"), str(r->clave));
            regimenes.append(node(a));
        }
        root.set(QStringLiteral("RegimenAduaneroCCP"), regimenes);
    }

    J ubicaciones = J::array();
    for (const auto &u : s.ubicaciones) {
        J a = J::object();
        a.set(QStringLiteral("TipoUbicacion"), str(u->tipoUbicacion));
        a.set(QStringLiteral("IDUbicacion"), str(u->idUbicacion));
        a.set(QStringLiteral("RFCRemitenteDestinatario"), str(u->rfcRemitenteDestinatario));
        setIfNotEmpty(a, QStringLiteral("NombreRemitenteDestinatario"), u->nombreRemitenteDestinatario);
        a.set(QStringLiteral("FechaHoraSalidaLlegada"), str(u->fechaHoraSalidaLlegada));
        // The distance is written only on "Destino" locations, and only when it is positive.
        if (u->tipoUbicacion == QLatin1String("Destino") && positive(u->distanciaRecorrida))
            a.set(QStringLiteral("DistanciaRecorrida"), general(u->distanciaRecorrida));
        J domicilio = J::object();
        setIfNotEmpty(domicilio, QStringLiteral("Calle"), u->calle);
        setIfNotEmpty(domicilio, QStringLiteral("NumeroExterior"), u->numeroExterior);
        setIfNotEmpty(domicilio, QStringLiteral("NumeroInterior"), u->numeroInterior);
        setIfNotEmpty(domicilio, QStringLiteral("Colonia"), u->colonia);
        setIfNotEmpty(domicilio, QStringLiteral("Municipio"), u->municipio);
        domicilio.set(QStringLiteral("CodigoPostal"), str(u->codigoPostal));
        domicilio.set(QStringLiteral("Estado"), str(u->estado));
        domicilio.set(QStringLiteral("Pais"), str(u->pais));
        J n = node(a);
        n.set(QStringLiteral("domicilio"), domicilio);
        ubicaciones.append(n);
    }
    root.set(QStringLiteral("Ubicacion"), ubicaciones);

    J mercanciasAtrs = J::object();
    mercanciasAtrs.set(QStringLiteral("PesoBrutoTotal"), general(cp.pesoBrutoTotal));
    mercanciasAtrs.set(QStringLiteral("UnidadPeso"), str(cp.unidadPeso));
    mercanciasAtrs.set(QStringLiteral("NumTotalMercancias"), str(QString::number(cp.numTotalMercancias)));
    J mercancias = node(mercanciasAtrs);
    // Mercancias is an object keyed by position ("0", "1", ...), with the totals under "atrs"
    // beside the goods.
    for (qsizetype i = 0; i < s.mercancias.size(); ++i) {
        const TMercanciaCP &m = *s.mercancias[i];
        J a = J::object();
        a.set(QStringLiteral("BienesTransp"), str(m.bienesTransp));
        a.set(QStringLiteral("Descripcion"), str(m.descripcion));
        a.set(QStringLiteral("Cantidad"), general(m.cantidad));
        a.set(QStringLiteral("ClaveUnidad"), str(m.claveUnidad));
        setIfNotEmpty(a, QStringLiteral("Unidad"), m.unidad);
        // The stored value with its key and packaging, as the document's XML carries them.
        a.set(QStringLiteral("MaterialPeligroso"), str(m.materialPeligroso));
        if (m.materialPeligroso != QLatin1String("No")) {
            a.set(QStringLiteral("CveMaterialPeligroso"), str(m.cveMaterialPeligroso));
            a.set(QStringLiteral("Embalaje"), str(m.embalaje));
        }
        a.set(QStringLiteral("PesoEnKg"), general(m.pesoEnKg));
        if (internacional) {
            a.set(QStringLiteral("TipoMateria"), str(m.tipoMateria));
            if (m.tipoMateria == QLatin1String("05"))
                a.set(QStringLiteral("DescripcionMateria"), str(m.descripcionMateria));
        }
        J cantidades = J::array();
        // Quantities are matched to the good by idMercancia, so a good with none gets an empty
        // CantidadTransporta array.
        for (const auto &c : s.cantidadesTransporta) {
            if (c->idMercancia != m.id)
                continue;
            J q = J::object();
            q.set(QStringLiteral("Cantidad"), general(c->cantidad));
            q.set(QStringLiteral("IDOrigen"), str(c->idOrigen));
            q.set(QStringLiteral("IDDestino"), str(c->idDestino));
            cantidades.append(q);
        }
        J mercancia = node(a);
        mercancia.set(QStringLiteral("CantidadTransporta"), cantidades);
        J item = J::object();
        item.set(QStringLiteral("Mercancia"), mercancia);
        // The permit, vehicle, insurance and trailers are written once, inside item "0", so with
        // no goods there is no Autotransporte at all.
        if (i == 0) {
            J permiso = J::object();
            permiso.set(QStringLiteral("PermSCT"), str(cp.permSCT));
            permiso.set(QStringLiteral("NumPermisoSCT"), str(cp.numPermisoSCT));
            J vehiculo = J::object();
            vehiculo.set(QStringLiteral("ConfigVehicular"), str(cp.configVehicular));
            vehiculo.set(QStringLiteral("AnioModeloVM"), J::number(cp.anioModeloVM));
            vehiculo.set(QStringLiteral("PlacaVM"), str(cp.placaVM));
            vehiculo.set(QStringLiteral("PesoBrutoVehicular"), general(cp.pesoBrutoVehicular));
            J seguros = J::object();
            seguros.set(QStringLiteral("AseguraRespCivil"), str(cp.aseguraRespCivil));
            seguros.set(QStringLiteral("PolizaRespCivil"), str(cp.polizaRespCivil));
            setIfNotEmpty(seguros, QStringLiteral("AseguraMedAmbiente"), cp.aseguraMedAmbiente);
            setIfNotEmpty(seguros, QStringLiteral("PolizaMedAmbiente"), cp.polizaMedAmbiente);
            J autotransporte = node(permiso);
            autotransporte.set(QStringLiteral("IdentificacionVehicular"), vehiculo);
            autotransporte.set(QStringLiteral("Seguros"), seguros);
            // Up to two trailers are written, and one whose subtype is empty is skipped, so the
            // array holds one or two rows.
            if (!cp.subTipoRem.isEmpty() || !cp.subTipoRem2.isEmpty()) {
                J remolques = J::array();
                for (const auto &[subTipo, placa] : {std::pair{cp.subTipoRem, cp.placa}, {cp.subTipoRem2, cp.placa2}}) {
                    if (subTipo.isEmpty())
                        continue;
                    J r = J::object();
                    r.set(QStringLiteral("SubTipoRem"), str(subTipo));
                    r.set(QStringLiteral("Placa"), str(placa));
                    remolques.append(r);
                }
                autotransporte.set(QStringLiteral("Remolque"), remolques);
            }
            item.set(QStringLiteral("Autotransporte"), autotransporte);
        }
        mercancias.set(QString::number(i), item);
    }
    root.set(QStringLiteral("Mercancias"), mercancias);

    // One figure with one address, both taken from the Carta Porte record itself.
    J figuraAtrs = J::object();
    figuraAtrs.set(QStringLiteral("TipoFigura"), str(cp.tipoFigura));
    figuraAtrs.set(QStringLiteral("RFCFigura"), str(cp.rfcFigura));
    figuraAtrs.set(QStringLiteral("NombreFigura"), str(cp.nombreFigura));
    figuraAtrs.set(QStringLiteral("NumLicencia"), str(cp.numLicencia));
    J domicilioAtrs = J::object();
    setIfNotEmpty(domicilioAtrs, QStringLiteral("Calle"), cp.calleFigura);
    setIfNotEmpty(domicilioAtrs, QStringLiteral("NumeroExterior"), cp.numeroExteriorFigura);
    setIfNotEmpty(domicilioAtrs, QStringLiteral("NumeroInterior"), cp.numeroInteriorFigura);
    setIfNotEmpty(domicilioAtrs, QStringLiteral("Colonia"), cp.coloniaFigura);
    setIfNotEmpty(domicilioAtrs, QStringLiteral("Municipio"), cp.municipioFigura);
    domicilioAtrs.set(QStringLiteral("Estado"), str(cp.estadoFigura));
    domicilioAtrs.set(QStringLiteral("CodigoPostal"), str(cp.codigoPostalFigura));
    domicilioAtrs.set(QStringLiteral("Pais"), str(cp.paisFigura));
    J domicilios = J::array();
    domicilios.append(node(domicilioAtrs));
    J figura = node(figuraAtrs);
    figura.set(QStringLiteral("Domicilio"), domicilios);
    J tipos = J::array();
    tipos.append(figura);
    J figuraTransporte = J::object();
    figuraTransporte.set(QStringLiteral("TiposFigura"), tipos);
    root.set(QStringLiteral("FiguraTransporte"), figuraTransporte);
    return root;
}

// A QVariant counts as unset only when it is invalid or null, so a stored zero id still counts as
// set.
bool isSet(const QVariant &v) {
    return v.isValid() && !v.isNull();
}

// The lists must be the selected invoice's own: a request for one invoice with another's
// lines would be stamped as a different document.
void checkSelection(const TSeleccion &s, bool cartaPorte) {
    // Runs before any file is read, and a null line fails just as a line of another invoice does.
    if (!s.factura)
        fail(QStringLiteral("No hay una factura seleccionada"));
    for (const auto &c : s.conceptos)
        if (!c || c->idFactura != s.factura->id)
            fail(QStringLiteral("Los conceptos no corresponden a la factura seleccionada"));
    if (!cartaPorte)
        return;
    // The Carta Porte must be the one whose id the invoice stores in idCartaPorte.
    if (!s.cartaPorte || s.cartaPorte->id != s.factura->idCartaPorte.toInt())
        fail(QStringLiteral("La Carta Porte no corresponde a la factura seleccionada"));
    const int id = s.cartaPorte->id;
    bool own = true;
    // own turns false at the first null or foreign item, and && then skips the checks on later
    // items.
    for (const auto &u : s.ubicaciones)
        own = own && u && u->idCartaPorte == id;
    for (const auto &m : s.mercancias)
        own = own && m && m->idCartaPorte == id;
    for (const auto &r : s.regimenesAduaneros)
        own = own && r && r->idCartaPorte == id;
    // Quantity rows are only checked for null here; cartaPorteJson keeps only those whose
    // idMercancia matches a good.
    for (const auto &c : s.cantidadesTransporta)
        own = own && c;
    if (!own)
        fail(QStringLiteral("Las listas de la Carta Porte no corresponden a la factura seleccionada"));
}
} // namespace

// Returns "" with no invoice, leaving the missing-invoice error to the caller. It dereferences
// each line, so lines must be non-null; Build calls it only after checkSelection.
QString JsonMultifacturasUnsupported(const TSeleccion &s) {
    if (!s.factura)
        return QString();
    QStringList found;
    bool descuento = positive(s.factura->descuento);
    bool pedimento = false;
    bool predial = false;
    for (const auto &c : s.conceptos) {
        descuento = descuento || positive(c->descuento);
        pedimento = pedimento || !c->numeroPedimento.isEmpty();
        predial = predial || !c->cuentaPredial.isEmpty();
    }
    if (descuento)
        found << QStringLiteral("un descuento");
    if (!s.factura->cfdiRelacionado.isEmpty())
        found << QStringLiteral("un CFDI relacionado");
    if (pedimento)
        found << QStringLiteral("un número de pedimento");
    if (predial)
        found << QStringLiteral("una cuenta predial");
    if (found.isEmpty())
        return QString();
    // Example: a discount and a predial account give "...la factura tiene un descuento, una cuenta
    // predial, que ...".
    return QStringLiteral("No se puede timbrar con MultiFacturas: la factura tiene %1, que la solicitud a "
                          "MultiFacturas no puede llevar.")
        .arg(found.join(QStringLiteral(", ")));
}

void BuildJsonMultifacturas(const TSeleccion &seleccion, const TEmisor &emisor) {
    EnsureDataFolder();
    const QString path = DataFile(QStringLiteral("factura40.json"));
    // The old request is deleted before any check, so a failed build leaves no request from an
    // earlier invoice behind.
    QFile::remove(path);
    if (!seleccion.factura)
        fail(QStringLiteral("No hay una factura seleccionada"));
    const TFactura &f = *seleccion.factura;
    QString complemento;
    // At most one complement is chosen: a payment wins over a vehicle, and a vehicle over a Carta
    // Porte.
    if (isSet(f.idPagoTotales))
        complemento = QStringLiteral("pagos20");
    else if (isSet(f.idVehiculo))
        complemento = QStringLiteral("vehiculousado10");
    else if (isSet(f.idCartaPorte))
        complemento = QStringLiteral("cartaporte31");
    // The selection is checked before the certificate files are read and before anything is
    // written.
    checkSelection(seleccion, complemento == QLatin1String("cartaporte31"));
    const QString unsupported = JsonMultifacturasUnsupported(seleccion);
    if (!unsupported.isEmpty())
        fail(unsupported);

    J root = J::object();
    root.set(QStringLiteral("version_cfdi"), str(QStringLiteral("4.0")));
    root.set(QStringLiteral("validacion_local"), str(QStringLiteral("NO")));
    if (!complemento.isEmpty())
        root.set(QStringLiteral("complemento"), str(complemento));

    // value() gives an empty string for a missing entry, so a short account list sends an empty
    // user or password instead of failing.
    const QStringList account = GetPacAccount();
    J pac = J::object();
    pac.set(QStringLiteral("usuario"), str(account.value(0)));
    pac.set(QStringLiteral("pass"), str(account.value(1)));
    pac.set(QStringLiteral("produccion"), str(IsProduction() ? QStringLiteral("SI") : QStringLiteral("NO")));
    root.set(QStringLiteral("PAC"), pac);

    J conf = J::object();
    conf.set(QStringLiteral("cer"), str(base64Of(emisor.pathCer, QStringLiteral("el certificado"))));
    conf.set(QStringLiteral("key"), str(base64Of(emisor.pathKey, QStringLiteral("la llave privada"))));
    conf.set(QStringLiteral("pass"), str(emisor.passKey));
    root.set(QStringLiteral("conf"), conf);

    J factura = J::object();
    factura.set(QStringLiteral("fecha_expedicion"), str(QStringLiteral("AUTO")));
    factura.set(QStringLiteral("serie"), str(f.serie));
    factura.set(QStringLiteral("folio"), str(QString::number(f.folio)));
    factura.set(QStringLiteral("tipocomprobante"), str(f.tipoComprobante));
    factura.set(QStringLiteral("LugarExpedicion"), str(f.lugarExpedicion));
    factura.set(QStringLiteral("moneda"), str(f.moneda));
    // Only type "I" carries amounts and payment terms; other types send subtotal and total as "0"
    // and omit the payment fields.
    if (f.tipoComprobante == QLatin1String("I")) {
        factura.set(QStringLiteral("subtotal"), twoDecimals(f.subtotal));
        factura.set(QStringLiteral("total"), twoDecimals(f.total));
        factura.set(QStringLiteral("tipocambio"), general(f.tipoCambio));
        factura.set(QStringLiteral("forma_pago"), str(f.formaPago));
        factura.set(QStringLiteral("metodo_pago"), str(f.metodoPago));
        factura.set(QStringLiteral("condicionesDePago"), str(f.condicionesDePago));
    } else {
        factura.set(QStringLiteral("subtotal"), str(QStringLiteral("0")));
        factura.set(QStringLiteral("total"), str(QStringLiteral("0")));
    }
    factura.set(QStringLiteral("Exportacion"), str(QStringLiteral("01")));
    root.set(QStringLiteral("factura"), factura);

    if (f.isGlobal) {
        J global = J::object();
        global.set(QStringLiteral("Periodicidad"), str(f.periodicidad));
        global.set(QStringLiteral("Meses"), str(f.meses));
        global.set(QStringLiteral("Año"), str(f.anio));
        root.set(QStringLiteral("InformacionGlobal"), global);
    }

    J emisorJson = J::object();
    emisorJson.set(QStringLiteral("rfc"), str(f.rfcEmisor));
    emisorJson.set(QStringLiteral("nombre"), str(f.nameEmisor));
    emisorJson.set(QStringLiteral("RegimenFiscal"), str(f.regimenFiscalEmisor));
    root.set(QStringLiteral("emisor"), emisorJson);

    J receptor = J::object();
    receptor.set(QStringLiteral("rfc"), str(f.rfcReceptor));
    receptor.set(QStringLiteral("nombre"), str(f.nameReceptor));
    receptor.set(QStringLiteral("RegimenFiscalReceptor"), str(f.regimenFiscalReceptor));
    receptor.set(QStringLiteral("DomicilioFiscalReceptor"), str(f.domicilioFiscalReceptor));
    receptor.set(QStringLiteral("UsoCFDI"), str(f.usoCfdi));
    root.set(QStringLiteral("receptor"), receptor);

    TImpuestoGlobal totals;
    // An invoice with no lines gets no "conceptos" key at all.
    if (!seleccion.conceptos.isEmpty()) {
        J conceptos = J::array();
        for (const auto &c : seleccion.conceptos)
            conceptos.append(conceptoJson(*c, totals));
        root.set(QStringLiteral("conceptos"), conceptos);
    }
    // totals is complete only after the loop, which is why the summary is built here.
    if (totals.hasTaxes)
        root.set(QStringLiteral("impuestos"), impuestosJson(totals));

    // The complement's name doubles as its key in the root object.
    if (complemento == QLatin1String("pagos20"))
        root.set(complemento, pagosJson(f));
    else if (complemento == QLatin1String("vehiculousado10"))
        root.set(complemento, vehiculoJson(f));
    else if (complemento == QLatin1String("cartaporte31"))
        root.set(complemento, cartaPorteJson(seleccion));

    SavePacFile(path, WriteJson(root, true), true);
}

// Reads the request Build wrote and fails if it is missing, unparsable or not an object. It then
// swaps in the issuer's own account: user rfc, password its first six characters, production
// forced to "SI". Example: "AAA010101AAA" gives the password "AAA010".
void SetJsonCuentaEmisor(const QString &rfc, QString &usuario) {
    const QString path = DataFile(QStringLiteral("factura40.json"));
    TJsonValue doc;
    QString error;
    if (!ParseJson(LoadPacFile(path), doc, &error) || !doc.isObject())
        fail(QStringLiteral("No se pudo leer la solicitud de timbrado: ") + error);
    TJsonValue *pac = doc.find(QStringLiteral("PAC"));
    // A missing or non-object PAC is replaced by a fresh object, and every other section stays as
    // it was.
    if (!pac || !pac->isObject())
        pac = &doc.set(QStringLiteral("PAC"), TJsonValue::object());
    pac->set(QStringLiteral("usuario"), TJsonValue::string(rfc));
    pac->set(QStringLiteral("pass"), TJsonValue::string(rfc.left(6)));
    pac->set(QStringLiteral("produccion"), TJsonValue::string(QStringLiteral("SI")));
    SavePacFile(path, WriteJson(doc, false), true);
    // usuario is assigned last, so a failure through fail above leaves it unchanged.
    usuario = rfc;
}
