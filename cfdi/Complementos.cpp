/*
 * Builds the XML subtrees for two CFDI complements: the Pagos 2.0 receipt from one payment totals
 * row and one payment, and the used-vehicle complement from a vehicle record. BuildPagosNode
 * writes the totals, the single payment and its single related document. When the related document
 * has ObjetoImpDR "02", the IVA transfer rows from trasladosDe and the withholding figures are
 * written twice, once with the DR suffix under the document and once with the P suffix under the
 * payment. CfdiXml.cpp hangs each returned node under cfdi:Complemento.
 */
#include "cfdi/Complementos.h"

#include <QDate>

#include "records/Pago.h"
#include "records/Vehiculo.h"
#include "storage/Global.h"

namespace {
// kExento is the TipoFactor of an exempt row, which carries no rate or amount.
const QString kIva = QStringLiteral("002");
const QString kIsr = QStringLiteral("001");
const QString kTasa = QStringLiteral("Tasa");
const QString kExento = QStringLiteral("Exento");

// One transfer row of the payment (16 %, 8 %, 0 % or exempt), as the related document and the
// payment repeat it with their own attribute suffix.
struct TrasladoPago {
    Money base;
    const char *tasa; // null for the exempt row
    // Zero for the 0 % and exempt rows, which are written without Importe or with a fixed 0.00.
    Money importe;
};

// Rows come out in the order 16 %, 8 %, 0 %, exempt. The 16 % and 8 % rows are chosen by a
// positive tax amount, the 0 % and exempt rows by a positive base; e.g. a 16 % base of 500.00 with
// tax 0.00 yields no 16 % row.
std::vector<TrasladoPago> trasladosDe(const TPago &p) {
    std::vector<TrasladoPago> rows;
    const Money zero;
    if (p.trasladosImpuestoIva16 > zero)
        rows.push_back({p.trasladosBaseIva16, "0.160000", p.trasladosImpuestoIva16});
    if (p.trasladosImpuestoIva8 > zero)
        rows.push_back({p.trasladosBaseIva8, "0.080000", p.trasladosImpuestoIva8});
    if (p.trasladosBaseIva0 > zero)
        rows.push_back({p.trasladosBaseIva0, "0.000000", Money()});
    if (p.trasladosBaseIvaExento > zero)
        rows.push_back({p.trasladosBaseIvaExento, nullptr, Money()});
    return rows;
}

// suffix turns each name into its DR or P form, e.g. "Base" plus "DR" gives "BaseDR"; exempt rows
// get only Base, Impuesto and TipoFactor.
void setTraslado(TXmlElement &e, const TrasladoPago &row, const QString &suffix) {
    e.setAttribute(QStringLiteral("Base") + suffix, FormatImporte(row.base));
    e.setAttribute(QStringLiteral("Impuesto") + suffix, kIva);
    e.setAttribute(QStringLiteral("TipoFactor") + suffix, row.tasa ? kTasa : kExento);
    if (row.tasa) {
        e.setAttribute(QStringLiteral("TasaOCuota") + suffix, QString::fromLatin1(row.tasa));
        e.setAttribute(QStringLiteral("Importe") + suffix, FormatImporte(row.importe));
    }
}

// Accepts a QDate, a QDateTime (its time dropped) or text; text whose first ten characters parse
// as yyyy-MM-dd is cut to those ten, and any other text is returned unchanged.
QString fechaAduana(const QVariant &value) {
    if (value.typeId() == QMetaType::QDate)
        return value.toDate().toString(QStringLiteral("yyyy-MM-dd"));
    if (value.typeId() == QMetaType::QDateTime)
        return value.toDateTime().date().toString(QStringLiteral("yyyy-MM-dd"));
    const QString text = value.toString();
    const QDate date = QDate::fromString(text.left(10), QStringLiteral("yyyy-MM-dd"));
    return date.isValid() ? date.toString(QStringLiteral("yyyy-MM-dd")) : text;
}
} // namespace

// Totals attributes appear only for taxes with a positive amount (or base, for 0 % and exempt),
// while MontoTotalPagos is always written. The totals are taken as stored and not recomputed from
// p.
std::unique_ptr<TXmlElement> BuildPagosNode(const TPagoTotales &t, const TPago &p) {
    const Money zero;
    auto pagos = std::make_unique<TXmlElement>(QStringLiteral("pago20:Pagos"));
    pagos->setAttribute(QStringLiteral("Version"), t.version);

    TXmlElement &totales = pagos->appendChild(QStringLiteral("pago20:Totales"));
    if (t.totalRetencionesIva > zero)
        totales.setAttribute(QStringLiteral("TotalRetencionesIVA"), FormatImporte(t.totalRetencionesIva));
    if (t.totalRetencionesIsr > zero)
        totales.setAttribute(QStringLiteral("TotalRetencionesISR"), FormatImporte(t.totalRetencionesIsr));
    if (t.totalTrasladosImpuestoIva16 > zero) {
        totales.setAttribute(QStringLiteral("TotalTrasladosBaseIVA16"), FormatImporte(t.totalTrasladosBaseIva16));
        totales.setAttribute(QStringLiteral("TotalTrasladosImpuestoIVA16"),
                             FormatImporte(t.totalTrasladosImpuestoIva16));
    }
    if (t.totalTrasladosImpuestoIva8 > zero) {
        totales.setAttribute(QStringLiteral("TotalTrasladosBaseIVA8"), FormatImporte(t.totalTrasladosBaseIva8));
        totales.setAttribute(QStringLiteral("TotalTrasladosImpuestoIVA8"), FormatImporte(t.totalTrasladosImpuestoIva8));
    }
    if (t.totalTrasladosBaseIva0 > zero) {
        totales.setAttribute(QStringLiteral("TotalTrasladosBaseIVA0"), FormatImporte(t.totalTrasladosBaseIva0));
        // The 0 % total amount is fixed at 0.00 whenever its base is positive.
        totales.setAttribute(QStringLiteral("TotalTrasladosImpuestoIVA0"), QStringLiteral("0.00"));
    }
    if (t.totalTrasladosBaseIvaExento > zero)
        totales.setAttribute(QStringLiteral("TotalTrasladosBaseIVAExento"),
                             FormatImporte(t.totalTrasladosBaseIvaExento));
    totales.setAttribute(QStringLiteral("MontoTotalPagos"), FormatImporte(t.montoTotalPagos));

    TXmlElement &pago = pagos->appendChild(QStringLiteral("pago20:Pago"));
    pago.setAttribute(QStringLiteral("FechaPago"), p.fechaPago);
    pago.setAttribute(QStringLiteral("FormaDePagoP"), p.formaDePagoP);
    pago.setAttribute(QStringLiteral("MonedaP"), p.monedaP);
    // TipoCambioP here and EquivalenciaDR below are always written, formatted with FormatGeneral.
    pago.setAttribute(QStringLiteral("TipoCambioP"), FormatGeneral(p.tipoCambioP));
    pago.setAttribute(QStringLiteral("Monto"), FormatImporte(p.monto));

    TXmlElement &docto = pago.appendChild(QStringLiteral("pago20:DoctoRelacionado"));
    docto.setAttribute(QStringLiteral("IdDocumento"), p.idDocumento);
    if (!p.serie.isEmpty())
        docto.setAttribute(QStringLiteral("Serie"), p.serie);
    if (!p.folio.isEmpty())
        docto.setAttribute(QStringLiteral("Folio"), p.folio);
    docto.setAttribute(QStringLiteral("MonedaDR"), p.monedaDR);
    docto.setAttribute(QStringLiteral("EquivalenciaDR"), FormatGeneral(p.equivalenciaDR));
    docto.setAttribute(QStringLiteral("NumParcialidad"), QString::number(p.numParcialidad));
    docto.setAttribute(QStringLiteral("ImpSaldoAnt"), FormatImporte(p.impSaldoAnt));
    docto.setAttribute(QStringLiteral("ImpPagado"), FormatImporte(p.impPagado));
    docto.setAttribute(QStringLiteral("ImpSaldoInsoluto"), FormatImporte(p.impSaldoInsoluto));
    docto.setAttribute(QStringLiteral("ObjetoImpDR"), p.objetoImpDR);

    // Without ObjetoImpDR "02", neither ImpuestosDR nor ImpuestosP is added and the node is
    // returned as it stands.
    if (p.objetoImpDR != QLatin1String("02"))
        return pagos;

    // A withholding counts only when its amount is positive; a positive base with a zero amount is
    // dropped.
    const bool retenciones = p.retencionesImpuestoIva > zero || p.retencionesImpuestoIsr > zero;
    const std::vector<TrasladoPago> traslados = trasladosDe(p);

    TXmlElement &impuestosDR = docto.appendChild(QStringLiteral("pago20:ImpuestosDR"));
    if (retenciones) {
        TXmlElement &rets = impuestosDR.appendChild(QStringLiteral("pago20:RetencionesDR"));
        // Withholding rows always use TipoFactor Tasa and the float rate stored on the payment.
        auto add = [&rets](Money base, const QString &impuesto, float tasa, Money importe) {
            TXmlElement &r = rets.appendChild(QStringLiteral("pago20:RetencionDR"));
            r.setAttribute(QStringLiteral("BaseDR"), FormatImporte(base));
            r.setAttribute(QStringLiteral("ImpuestoDR"), impuesto);
            r.setAttribute(QStringLiteral("TipoFactorDR"), kTasa);
            r.setAttribute(QStringLiteral("TasaOCuotaDR"), FormatDecimal6(tasa));
            r.setAttribute(QStringLiteral("ImporteDR"), FormatImporte(importe));
        };
        if (p.retencionesImpuestoIva > zero)
            add(p.retencionesBaseIva, kIva, p.retencionesTasaIva, p.retencionesImpuestoIva);
        if (p.retencionesImpuestoIsr > zero)
            add(p.retencionesBaseIsr, kIsr, p.retencionesTasaIsr, p.retencionesImpuestoIsr);
    }
    if (!traslados.empty()) {
        TXmlElement &tras = impuestosDR.appendChild(QStringLiteral("pago20:TrasladosDR"));
        for (const TrasladoPago &row : traslados)
            setTraslado(tras.appendChild(QStringLiteral("pago20:TrasladoDR")), row, QStringLiteral("DR"));
    }

    // ImpuestosP repeats the same payment figures as ImpuestosDR, since this payment carries only
    // one related document.
    TXmlElement &impuestosP = pago.appendChild(QStringLiteral("pago20:ImpuestosP"));
    if (retenciones) {
        TXmlElement &rets = impuestosP.appendChild(QStringLiteral("pago20:RetencionesP"));
        auto add = [&rets](const QString &impuesto, Money importe) {
            TXmlElement &r = rets.appendChild(QStringLiteral("pago20:RetencionP"));
            r.setAttribute(QStringLiteral("ImpuestoP"), impuesto);
            r.setAttribute(QStringLiteral("ImporteP"), FormatImporte(importe));
        };
        if (p.retencionesImpuestoIva > zero)
            add(kIva, p.retencionesImpuestoIva);
        if (p.retencionesImpuestoIsr > zero)
            add(kIsr, p.retencionesImpuestoIsr);
    }
    // Same rows and order as TrasladosDR, written with the P suffix.
    if (!traslados.empty()) {
        TXmlElement &tras = impuestosP.appendChild(QStringLiteral("pago20:TrasladosP"));
        for (const TrasladoPago &row : traslados)
            setTraslado(tras.appendChild(QStringLiteral("pago20:TrasladoP")), row, QStringLiteral("P"));
    }
    return pagos;
}

// Version is fixed at 1.0; the three amounts are always written, while the identification numbers
// appear only when filled.
std::unique_ptr<TXmlElement> BuildVehiculoUsadoNode(const TVehiculo &v) {
    auto e = std::make_unique<TXmlElement>(QStringLiteral("vehiculousado:VehiculoUsado"));
    e->setAttribute(QStringLiteral("Version"), QStringLiteral("1.0"));
    e->setAttribute(QStringLiteral("marca"), v.marca);
    e->setAttribute(QStringLiteral("tipo"), v.tipo);
    e->setAttribute(QStringLiteral("modelo"), QString::number(v.modelo));
    e->setAttribute(QStringLiteral("claveVehicular"), v.claveVehicular);
    e->setAttribute(QStringLiteral("montoAdquisicion"), FormatGeneral(v.montoAdquisicion));
    e->setAttribute(QStringLiteral("montoEnajenacion"), FormatGeneral(v.montoEnajenacion));
    e->setAttribute(QStringLiteral("valor"), FormatGeneral(v.valor));
    if (!v.numeroSerie.isEmpty())
        e->setAttribute(QStringLiteral("numeroSerie"), v.numeroSerie);
    if (!v.niv.isEmpty())
        e->setAttribute(QStringLiteral("NIV"), v.niv);
    if (!v.numeroMotor.isEmpty())
        e->setAttribute(QStringLiteral("numeroMotor"), v.numeroMotor.left(17));
    // Customs data only when isAduana is set; numero is written even if empty, while aduana is
    // left out when empty.
    if (v.isAduana) {
        TXmlElement &a = e->appendChild(QStringLiteral("vehiculousado:InformacionAduanera"));
        a.setAttribute(QStringLiteral("numero"), v.numeroAduana);
        a.setAttribute(QStringLiteral("fecha"), fechaAduana(v.fechaAduana));
        if (!v.nombreAduana.isEmpty())
            a.setAttribute(QStringLiteral("aduana"), v.nombreAduana);
    }
    return e;
}
