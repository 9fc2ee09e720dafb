/*
 * Persists invoices in the facturas table, whose one row per invoice also holds the stamp and
 * cancellation columns, so TFactura, TTimbre and TCancelacion are three views of the same row
 * keyed by its id. An invoice is inserted with its fiscal data and an empty pac. It later gets its
 * stamp through UpdateTimbre and, when cancelled, its cancellation data through CancelFactura;
 * GetFactura, GetTimbre and GetCancelacion read each part back. Lists come from the shared
 * SearchSql through search. DeleteFactura removes an invoice, its conceptos and the payment,
 * vehicle and Carta Porte complements that no other invoice still points to, all in one
 * transaction.
 */
#include "records/Factura.h"

#include <QTime>

#include "records/NewId.h"
#include "storage/Global.h"
#include "storage/database.h"

namespace {
// Wraps a Money amount with QVariant::fromValue for the bound value lists, keeping the Money type
// rather than turning it into a plain number.
QVariant money(Money m) {
    return QVariant::fromValue(m);
}

// Spells isProduction as True or False in ToString's text.
QString flagText(bool b) {
    return b ? QStringLiteral("True") : QStringLiteral("False");
}

// The columns of the invoice list and the PPD finder; `:txt` is one parameter for all ten.
const QString SearchSql = QStringLiteral(
    "SELECT f.id, f.version, f.fechaExpedicion, f.serie, f.folio, f.lugarExpedicion, f.tipoComprobante, f.subtotal, "
    "f.descuento, f.total, f.moneda, f.tipoCambio, f.formaPago, f.metodoPago, f.condicionesDePago, f.exportacion, "
    "f.cfdiRelacionado, f.tipoRelacion, f.isGlobal, f.periodicidad, f.meses, f.anio, f.id_emisor idEmisor, "
    "f.nameEmisor, f.rfcEmisor, f.regimenFiscalEmisor, f.nameReceptor, f.rfcReceptor, f.regimenFiscalReceptor, "
    "f.domicilioFiscalReceptor, f.usoCfdi, f.totalImpuestosRetenidos, f.totalImpuestosTrasladados, f.nameUser, "
    "f.uuid, f.pac, f.isProduction, f.isCanceled, f.id_pagoTotales AS idPagoTotales, f.id_vehiculo AS idVehiculo, "
    "f.id_cartaPorte AS idCartaPorte FROM facturas f WHERE f.fechaExpedicion BETWEEN :dateTimeFrom AND :dateTimeTo "
    "AND (f.folio LIKE :txt OR uuid LIKE :txt OR nameEmisor LIKE :txt OR rfcEmisor LIKE :txt OR regimenFiscalEmisor "
    "LIKE :txt OR nameReceptor LIKE :txt OR rfcReceptor LIKE :txt OR regimenFiscalReceptor LIKE :txt OR usoCfdi LIKE "
    ":txt OR nameUser LIKE :txt) ");

// Appends condition, which must start with AND and end in a space, before ORDER BY f.id. The three
// values bind :dateTimeFrom, :dateTimeTo and :txt, the last reused by all ten LIKE tests. BETWEEN
// includes both bounds, and the bounds are bound as strings, so they should use the form
// FormatFechaSql writes into fechaExpedicion. With txt "ABC" a row is listed when any of the ten
// columns contains ABC; an empty txt lists every invoice in the range.
TFacturas search(const QString &condition, const QString &from, const QString &to, const QString &txt) {
    const TQueryRows rows = QueryRows(SearchSql + condition + QStringLiteral("ORDER BY f.id"),
                                      {from, to, QStringLiteral("%") + txt + QStringLiteral("%")});
    TFacturas list;
    // Reserved to the row count, since each row becomes exactly one record.
    list.reserve(rows.size());
    for (const TQueryRow &row : rows)
        list.append(std::make_shared<TFactura>(FacturaFromRow(row)));
    return list;
}
} // namespace

// Only the issue date is set here, to the current local time; for example 10:15:30.742 is kept as
// 10:15:30.
TFactura::TFactura() {
    const QDateTime now = QDateTime::currentDateTime();
    // Stored to the second; dropping the milliseconds here lets a new invoice read back equal.
    fechaExpedicion = QDateTime(now.date(), QTime(now.time().hour(), now.time().minute(), now.time().second()));
}

// The parameters follow the order of FacturaFromRow's call, with isCanceled last; the QVariant
// fields keep a NULL as a null QVariant.
TFactura::TFactura(int id, const QString &version, const QDateTime &fechaExpedicion, const QString &serie,
                   uint32_t folio, const QString &lugarExpedicion, const QString &tipoComprobante, Money subtotal,
                   Money descuento, Money total, const QString &moneda, Money tipoCambio, const QString &formaPago,
                   const QString &metodoPago, const QString &condicionesDePago, const QString &exportacion,
                   const QString &cfdiRelacionado, const QString &tipoRelacion, bool isGlobal,
                   const QString &periodicidad, const QString &meses, const QString &anio, const QVariant &idEmisor,
                   const QString &nameEmisor, const QString &rfcEmisor, const QString &regimenFiscalEmisor,
                   const QString &nameReceptor, const QString &rfcReceptor, const QString &regimenFiscalReceptor,
                   const QString &domicilioFiscalReceptor, const QString &usoCfdi, Money totalImpuestosRetenidos,
                   Money totalImpuestosTrasladados, const QString &nameUser, const QVariant &uuid, const QString &pac,
                   bool isProduction, const QVariant &idPagoTotales, const QVariant &idVehiculo,
                   const QVariant &idCartaPorte, bool isCanceled)
    : id(id), version(version), fechaExpedicion(fechaExpedicion), serie(serie), folio(folio),
      lugarExpedicion(lugarExpedicion), tipoComprobante(tipoComprobante), subtotal(subtotal), descuento(descuento),
      total(total), moneda(moneda), tipoCambio(tipoCambio), formaPago(formaPago), metodoPago(metodoPago),
      condicionesDePago(condicionesDePago), exportacion(exportacion), cfdiRelacionado(cfdiRelacionado),
      tipoRelacion(tipoRelacion), isGlobal(isGlobal), periodicidad(periodicidad), meses(meses), anio(anio),
      idEmisor(idEmisor), nameEmisor(nameEmisor), rfcEmisor(rfcEmisor), regimenFiscalEmisor(regimenFiscalEmisor),
      nameReceptor(nameReceptor), rfcReceptor(rfcReceptor), regimenFiscalReceptor(regimenFiscalReceptor),
      domicilioFiscalReceptor(domicilioFiscalReceptor), usoCfdi(usoCfdi),
      totalImpuestosRetenidos(totalImpuestosRetenidos), totalImpuestosTrasladados(totalImpuestosTrasladados),
      nameUser(nameUser), uuid(uuid), pac(pac), isProduction(isProduction), isCanceled(isCanceled),
      idPagoTotales(idPagoTotales), idVehiculo(idVehiculo), idCartaPorte(idCartaPorte) {}

// Built in four chunks of at most nine placeholders. Each arg call fills the lowest-numbered
// placeholders still open: .arg(id) fills %1, the three strings then fill %2 to %4, .arg(folio)
// fills %5 and the last four strings fill %6 to %9. id and folio get their own calls because the
// multi-argument arg takes only strings.
QString TFactura::ToString() const {
    QString s = QStringLiteral("TFactura: {id: %1, version: %2, fechaExpedicion: %3, serie: %4, folio: %5, "
                               "lugarExpedicion: %6, tipoComprobante: %7, subtotal: %8, descuento: %9, ")
                    .arg(id)
                    .arg(version, FormatFechaCfdi(fechaExpedicion), serie)
                    .arg(folio)
                    .arg(lugarExpedicion, tipoComprobante, FormatGeneral(subtotal), FormatGeneral(descuento));
    // Money values go through FormatGeneral, the shortest form also used by DebugNumber.
    s += QStringLiteral("total: %1, moneda: %2, tipoCambio: %3, formaPago: %4, metodoPago: %5, condicionesDePago: %6, "
                        "exportacion: %7, cfdiRelacionado: %8, tipoRelacion: %9, ")
             .arg(FormatGeneral(total), moneda, FormatGeneral(tipoCambio), formaPago, metodoPago, condicionesDePago,
                  exportacion, cfdiRelacionado, tipoRelacion);
    // idEmisor is a QVariant, so toString gives an empty text when it is null.
    s += QStringLiteral("periodicidad: %1, meses: %2, anio: %3, idEmisor: %4, nameEmisor: %5, rfcEmisor: %6, "
                        "regimenFiscalEmisor: %7, nameReceptor: %8, rfcReceptor: %9, ")
             .arg(periodicidad, meses, anio, idEmisor.toString(), nameEmisor, rfcEmisor, regimenFiscalEmisor,
                  nameReceptor, rfcReceptor);
    // uuid likewise shows as empty text while it is null.
    s += QStringLiteral("regimenFiscalReceptor: %1, domicilioFiscalReceptor: %2, usoCfdi: %3, "
                        "totalImpuestosRetenidos: %4, totalImpuestosTrasladados: %5, uuid: %6, pac: %7, "
                        "isProduction: %8, nameUser: %9}")
             .arg(regimenFiscalReceptor, domicilioFiscalReceptor, usoCfdi, FormatGeneral(totalImpuestosRetenidos),
                  FormatGeneral(totalImpuestosTrasladados), uuid.toString(), pac, flagText(isProduction), nameUser);
    return s;
}

TTimbre::TTimbre(int idFactura, const QVariant &uuid, const QString &noCertificado, const QString &selloCfdi,
                 const QString &selloSat, const QString &cadenaOriginal, const QString &rfcProvCertif,
                 const QString &noCertificadoSat, const QString &fechaTimbrado, const QString &xml, const QString &pac,
                 bool isProduction)
    : idFactura(idFactura), uuid(uuid), noCertificado(noCertificado), selloCfdi(selloCfdi), selloSat(selloSat),
      cadenaOriginal(cadenaOriginal), rfcProvCertif(rfcProvCertif), noCertificadoSat(noCertificadoSat),
      fechaTimbrado(fechaTimbrado), xml(xml), pac(pac), isProduction(isProduction) {}

TCancelacion::TCancelacion(int id, bool isCanceled, const QString &rfcEmisor, const QString &rfcReceptor,
                           const QString &uuid, const QString &motivoCancelacion, const QString &folioSustitucion,
                           const QString &acuseCancelacion, const QString &fechaCancelacion)
    : id(id), isCanceled(isCanceled), rfcEmisor(rfcEmisor), rfcReceptor(rfcReceptor), uuid(uuid),
      motivoCancelacion(motivoCancelacion), folioSustitucion(folioSustitucion), acuseCancelacion(acuseCancelacion),
      fechaCancelacion(fechaCancelacion) {}

// Maps a row that has the column names and aliases of SearchSql and GetFactura. Any reader must
// supply all of them, including isCanceled and the aliased idEmisor, idPagoTotales, idVehiculo and
// idCartaPorte, or the first missing key throws.
TFactura FacturaFromRow(const TQueryRow &r) {
    const QString version = r.toText(QStringLiteral("version"));
    const QDateTime fechaExpedicion = r.toDateTime(QStringLiteral("fechaExpedicion"));
    const QString serie = r.toText(QStringLiteral("serie"));
    const uint32_t folio = r.toUInt32(QStringLiteral("folio"));
    const QString lugarExpedicion = r.toText(QStringLiteral("lugarExpedicion"));
    const QString tipoComprobante = r.toText(QStringLiteral("tipoComprobante"));
    const Money subtotal = r.toMoney(QStringLiteral("subtotal"));
    const Money descuento = r.toMoney(QStringLiteral("descuento"));
    const Money total = r.toMoney(QStringLiteral("total"));
    const QString moneda = r.toText(QStringLiteral("moneda"));
    const Money tipoCambio = r.toMoney(QStringLiteral("tipoCambio"));
    const QString formaPago = r.toText(QStringLiteral("formaPago"));
    const QString metodoPago = r.toText(QStringLiteral("metodoPago"));
    const QString condicionesDePago = r.toText(QStringLiteral("condicionesDePago"));
    const QString exportacion = r.toText(QStringLiteral("exportacion"));
    const QString cfdiRelacionado = r.toText(QStringLiteral("cfdiRelacionado"));
    const QString tipoRelacion = r.toText(QStringLiteral("tipoRelacion"));
    const bool isGlobal = r.toBool(QStringLiteral("isGlobal"));
    const QString periodicidad = r.toText(QStringLiteral("periodicidad"));
    const QString meses = r.toText(QStringLiteral("meses"));
    const QString anio = r.toText(QStringLiteral("anio"));
    // The issuer id, the uuid and the three complement ids are read with toVariant, so a NULL
    // stays a null QVariant instead of throwing; DeleteFactura relies on the same isNull test.
    const QVariant idEmisor = r.toVariant(QStringLiteral("idEmisor"));
    const QString nameEmisor = r.toText(QStringLiteral("nameEmisor"));
    const QString rfcEmisor = r.toText(QStringLiteral("rfcEmisor"));
    const QString regimenFiscalEmisor = r.toText(QStringLiteral("regimenFiscalEmisor"));
    const QString nameReceptor = r.toText(QStringLiteral("nameReceptor"));
    const QString rfcReceptor = r.toText(QStringLiteral("rfcReceptor"));
    const QString regimenFiscalReceptor = r.toText(QStringLiteral("regimenFiscalReceptor"));
    const QString domicilioFiscalReceptor = r.toText(QStringLiteral("domicilioFiscalReceptor"));
    const QString usoCfdi = r.toText(QStringLiteral("usoCfdi"));
    const Money totalImpuestosRetenidos = r.toMoney(QStringLiteral("totalImpuestosRetenidos"));
    const Money totalImpuestosTrasladados = r.toMoney(QStringLiteral("totalImpuestosTrasladados"));
    const QString nameUser = r.toText(QStringLiteral("nameUser"));
    const QVariant uuid = r.toVariant(QStringLiteral("uuid"));
    // pac goes through toText, so a row needs a non-NULL pac; InsertFactura writes '' there until
    // UpdateTimbre sets the real one.
    const QString pac = r.toText(QStringLiteral("pac"));
    const bool isProduction = r.toBool(QStringLiteral("isProduction"));
    const QVariant idPagoTotales = r.toVariant(QStringLiteral("idPagoTotales"));
    const QVariant idVehiculo = r.toVariant(QStringLiteral("idVehiculo"));
    const QVariant idCartaPorte = r.toVariant(QStringLiteral("idCartaPorte"));
    const bool isCanceled = r.toBool(QStringLiteral("isCanceled"));
    const int id = r.toInt(QStringLiteral("id"));
    return TFactura(id, version, fechaExpedicion, serie, folio, lugarExpedicion, tipoComprobante, subtotal, descuento,
                    total, moneda, tipoCambio, formaPago, metodoPago, condicionesDePago, exportacion, cfdiRelacionado,
                    tipoRelacion, isGlobal, periodicidad, meses, anio, idEmisor, nameEmisor, rfcEmisor,
                    regimenFiscalEmisor, nameReceptor, rfcReceptor, regimenFiscalReceptor, domicilioFiscalReceptor,
                    usoCfdi, totalImpuestosRetenidos, totalImpuestosTrasladados, nameUser, uuid, pac, isProduction,
                    idPagoTotales, idVehiculo, idCartaPorte, isCanceled);
}

// Writes the fiscal columns and returns the new id. uuid, isProduction and the stamp and
// cancellation columns are not set here, and pac gets the literal '' with no bound value, so the
// value list skips from :totalImpuestosTrasladados straight to :nameUser.
int InsertFactura(const TFactura &f) {
    // fechaExpedicion is bound as FormatFechaSql text and folio through QVariant::fromValue; the
    // list must keep the placeholders' order.
    const QVariant id = QueryValue(
        QStringLiteral(
            "INSERT INTO facturas (version, fechaExpedicion, serie, folio, lugarExpedicion, tipoComprobante, "
            "subtotal, descuento, total, moneda, tipoCambio, formaPago, metodoPago, condicionesDePago, exportacion, "
            "cfdiRelacionado, tipoRelacion, isGlobal, periodicidad, meses, anio, id_emisor, nameEmisor, rfcEmisor, "
            "regimenFiscalEmisor, nameReceptor, rfcReceptor, regimenFiscalReceptor, domicilioFiscalReceptor, "
            "usoCfdi, totalImpuestosRetenidos, totalImpuestosTrasladados, pac, nameUser, id_pagoTotales, "
            "id_vehiculo, id_cartaPorte) VALUES (:version, :fechaExpedicion, :serie, :folio, :lugarExpedicion, "
            ":tipoComprobante, :subtotal, :descuento, :total, :moneda, :tipoCambio, :formaPago, :metodoPago, "
            ":condicionesDePago, :exportacion, :cfdiRelacionado, :tipoRelacion, :isGlobal, :periodicidad, :meses, "
            ":anio, :idEmisor, :nameEmisor, :rfcEmisor, :regimenFiscalEmisor, :nameReceptor, :rfcReceptor, "
            ":regimenFiscalReceptor, :domicilioFiscalReceptor, :usoCfdi, :totalImpuestosRetenidos, "
            ":totalImpuestosTrasladados, '', :nameUser, :idPagoTotales, :idVehiculo, :idCartaPorte) RETURNING id"),
        {f.version,
         FormatFechaSql(f.fechaExpedicion),
         f.serie,
         QVariant::fromValue(f.folio),
         f.lugarExpedicion,
         f.tipoComprobante,
         money(f.subtotal),
         money(f.descuento),
         money(f.total),
         f.moneda,
         money(f.tipoCambio),
         f.formaPago,
         f.metodoPago,
         f.condicionesDePago,
         f.exportacion,
         f.cfdiRelacionado,
         f.tipoRelacion,
         f.isGlobal,
         f.periodicidad,
         f.meses,
         f.anio,
         f.idEmisor,
         f.nameEmisor,
         f.rfcEmisor,
         f.regimenFiscalEmisor,
         f.nameReceptor,
         f.rfcReceptor,
         f.regimenFiscalReceptor,
         f.domicilioFiscalReceptor,
         f.usoCfdi,
         money(f.totalImpuestosRetenidos),
         money(f.totalImpuestosTrasladados),
         f.nameUser,
         f.idPagoTotales,
         f.idVehiculo,
         f.idCartaPorte});
    // The record itself is not changed; only the returned value carries the new id.
    return NewIdFromValue(id);
}

// All invoices in the range, with no extra condition.
TFacturas GetFacturas(const QString &dateTimeFrom, const QString &dateTimeTo, const QString &txt) {
    return search(QString(), dateTimeFrom, dateTimeTo, txt);
}

// Only invoices whose metodoPago is PPD: the SQL becomes SearchSql + "AND f.metodoPago = 'PPD' " +
// "ORDER BY f.id", and the trailing space keeps ORDER BY apart.
TFacturas GetFacturasPPD(const QString &dateTimeFrom, const QString &dateTimeTo, const QString &txt) {
    return search(QStringLiteral("AND f.metodoPago = 'PPD' "), dateTimeFrom, dateTimeTo, txt);
}

// Selects the same columns and aliases as SearchSql, without the date and text filters.
std::shared_ptr<TFactura> GetFactura(int id) {
    const TQueryRow row = QueryRow(
        QStringLiteral(
            "SELECT id, version, fechaExpedicion, serie, folio, lugarExpedicion, tipoComprobante, subtotal, "
            "descuento, total, moneda, tipoCambio, formaPago, metodoPago, condicionesDePago, exportacion, "
            "cfdiRelacionado, tipoRelacion, isGlobal, periodicidad, meses, anio, id_emisor idEmisor, nameEmisor, "
            "rfcEmisor, regimenFiscalEmisor, nameReceptor, rfcReceptor, regimenFiscalReceptor, "
            "domicilioFiscalReceptor, usoCfdi, totalImpuestosRetenidos, totalImpuestosTrasladados, nameUser, uuid, "
            "pac, isProduction, id_pagoTotales AS idPagoTotales, id_vehiculo AS idVehiculo, id_cartaPorte AS "
            "idCartaPorte, isCanceled FROM facturas WHERE id = :id"),
        {id});
    // An id with no row gives an empty TQueryRow, so FacturaFromRow throws DbKeyNotFound at its
    // first key instead of returning an empty record.
    return std::make_shared<TFactura>(FacturaFromRow(row));
}

int GetIdFacturaByUuid(const QString &uuid) {
    const QVariant id = QueryValue(QStringLiteral("SELECT id FROM facturas WHERE uuid = :uuid"), {uuid});
    // When no invoice has that uuid the value is null and maps to -1 before NewIdFromValue is
    // called; an unknown uuid returns -1, while the uuid of invoice 12 returns 12.
    return id.isNull() ? -1 : NewIdFromValue(id);
}

// Rewrites the editable invoice columns of row id. version, exportacion, uuid, pac, isProduction,
// isCanceled and the other stamp and cancellation columns are left as they are, since UpdateTimbre
// and CancelFactura write the latter. The values follow the placeholders' order, ending with id
// for the WHERE clause.
bool UpdateFactura(const TFactura &f) {
    return ExecSql(
        QStringLiteral(
            "UPDATE facturas SET fechaExpedicion = :fechaExpedicion,serie = :serie,folio = :folio,lugarExpedicion = "
            ":lugarExpedicion,tipoComprobante = :tipoComprobante,subtotal = :subtotal,descuento = :descuento,total = "
            ":total,moneda = :moneda,tipoCambio = :tipoCambio,formaPago = :formaPago,metodoPago = "
            ":metodoPago,condicionesDePago = :condicionesDePago,cfdiRelacionado = :cfdiRelacionado, tipoRelacion = "
            ":tipoRelacion, isGlobal = :isGlobal,periodicidad = :periodicidad,meses = :meses,anio = :anio,id_emisor = "
            ":idEmisor,nameEmisor = :nameEmisor,rfcEmisor = :rfcEmisor,regimenFiscalEmisor = "
            ":regimenFiscalEmisor,nameReceptor = :nameReceptor,rfcReceptor = :rfcReceptor,regimenFiscalReceptor = "
            ":regimenFiscalReceptor,domicilioFiscalReceptor = :domicilioFiscalReceptor,usoCfdi = "
            ":usoCfdi,totalImpuestosRetenidos = :totalImpuestosRetenidos,totalImpuestosTrasladados = "
            ":totalImpuestosTrasladados,id_pagoTotales = :idPagoTotales, id_vehiculo = :idVehiculo, id_cartaPorte = "
            ":idCartaPorte, nameUser = :nameUser WHERE id = :id"),
        {FormatFechaSql(f.fechaExpedicion),
         f.serie,
         QVariant::fromValue(f.folio),
         f.lugarExpedicion,
         f.tipoComprobante,
         money(f.subtotal),
         money(f.descuento),
         money(f.total),
         f.moneda,
         money(f.tipoCambio),
         f.formaPago,
         f.metodoPago,
         f.condicionesDePago,
         f.cfdiRelacionado,
         f.tipoRelacion,
         f.isGlobal,
         f.periodicidad,
         f.meses,
         f.anio,
         f.idEmisor,
         f.nameEmisor,
         f.rfcEmisor,
         f.regimenFiscalEmisor,
         f.nameReceptor,
         f.rfcReceptor,
         f.regimenFiscalReceptor,
         f.domicilioFiscalReceptor,
         f.usoCfdi,
         money(f.totalImpuestosRetenidos),
         money(f.totalImpuestosTrasladados),
         f.idPagoTotales,
         f.idVehiculo,
         f.idCartaPorte,
         f.nameUser,
         f.id});
}

// Fills the stamp columns of invoice idFactura in place, replacing the '' pac from InsertFactura
// and setting isProduction; once uuid is written, GetIdFacturaByUuid can find the invoice.
bool UpdateTimbre(const TTimbre &t) {
    return ExecSql(QStringLiteral("UPDATE facturas SET uuid = :uuid,noCertificado = :noCertificado,selloCfdi = "
                                  ":selloCfdi,selloSat = :selloSat,cadenaOriginal = :cadenaOriginal,rfcProvCertif = "
                                  ":rfcProvCertif,noCertificadoSat = :noCertificadoSat,fechaTimbrado = "
                                  ":fechaTimbrado,xml = :xml, pac = :pac, isProduction = :isProduction WHERE id = :id"),
                   {t.uuid, t.noCertificado, t.selloCfdi, t.selloSat, t.cadenaOriginal, t.rfcProvCertif,
                    t.noCertificadoSat, t.fechaTimbrado, t.xml, t.pac, t.isProduction, t.idFactura});
}

// Reads the stamp back from the same row; idFactura comes from the argument, not from the row.
std::shared_ptr<TTimbre> GetTimbre(int idFactura) {
    const TQueryRow r =
        QueryRow(QStringLiteral("SELECT uuid, noCertificado, selloCfdi, selloSat, cadenaOriginal, rfcProvCertif, "
                                "noCertificadoSat, fechaTimbrado, xml, pac, isProduction FROM facturas WHERE id = "
                                ":idFactura"),
                 {idFactura});
    // uuid stays a QVariant, so a NULL uuid does not throw; the other stamp texts go through
    // toText.
    const QVariant uuid = r.toVariant(QStringLiteral("uuid"));
    const QString noCertificado = r.toText(QStringLiteral("noCertificado"));
    const QString selloCfdi = r.toText(QStringLiteral("selloCfdi"));
    const QString selloSat = r.toText(QStringLiteral("selloSat"));
    const QString cadenaOriginal = r.toText(QStringLiteral("cadenaOriginal"));
    const QString rfcProvCertif = r.toText(QStringLiteral("rfcProvCertif"));
    const QString noCertificadoSat = r.toText(QStringLiteral("noCertificadoSat"));
    const QString fechaTimbrado = r.toText(QStringLiteral("fechaTimbrado"));
    const QString xml = r.toText(QStringLiteral("xml"));
    const QString pac = r.toText(QStringLiteral("pac"));
    const bool isProduction = r.toBool(QStringLiteral("isProduction"));
    return std::make_shared<TTimbre>(idFactura, uuid, noCertificado, selloCfdi, selloSat, cadenaOriginal, rfcProvCertif,
                                     noCertificadoSat, fechaTimbrado, xml, pac, isProduction);
}

// Always sets isCanceled to true. Of the record only the four cancellation texts and id are
// written; its isCanceled, rfcEmisor, rfcReceptor and uuid are ignored here.
bool CancelFactura(const TCancelacion &c) {
    return ExecSql(QStringLiteral("UPDATE facturas SET isCanceled = true, motivoCancelacion = :motivoCancelacion, "
                                  "folioSustitucion = :folioSustitucion, acuseCancelacion = :acuseCancelacion, "
                                  "fechaCancelacion = :fechaCancelacion WHERE id = :id"),
                   {c.motivoCancelacion, c.folioSustitucion, c.acuseCancelacion, c.fechaCancelacion, c.id});
}

// Reads the cancellation state of invoice id; unlike FacturaFromRow, uuid goes through toText
// here, so a row with a NULL uuid throws DbConversionError.
std::shared_ptr<TCancelacion> GetCancelacion(int id) {
    const TQueryRow r =
        QueryRow(QStringLiteral("SELECT id, isCanceled, rfcEmisor, rfcReceptor, uuid, motivoCancelacion, "
                                "folioSustitucion, acuseCancelacion, fechaCancelacion FROM facturas WHERE id = :id"),
                 {id});
    const bool isCanceled = r.toBool(QStringLiteral("isCanceled"));
    const QString rfcEmisor = r.toText(QStringLiteral("rfcEmisor"));
    const QString rfcReceptor = r.toText(QStringLiteral("rfcReceptor"));
    const QString uuid = r.toText(QStringLiteral("uuid"));
    const QString motivoCancelacion = r.toText(QStringLiteral("motivoCancelacion"));
    const QString folioSustitucion = r.toText(QStringLiteral("folioSustitucion"));
    const QString acuseCancelacion = r.toText(QStringLiteral("acuseCancelacion"));
    const QString fechaCancelacion = r.toText(QStringLiteral("fechaCancelacion"));
    return std::make_shared<TCancelacion>(r.toInt(QStringLiteral("id")), isCanceled, rfcEmisor, rfcReceptor, uuid,
                                          motivoCancelacion, folioSustitucion, acuseCancelacion, fechaCancelacion);
}

// Deletes invoice id together with its conceptos and any complements that become unused; every
// statement runs inside one TransactionScope.
bool DeleteFactura(int id) {
    TransactionScope tx;
    const TQueryRow links = QueryRow(QStringLiteral("SELECT id_pagoTotales AS idPagoTotales, id_vehiculo AS "
                                                    "idVehiculo, id_cartaPorte AS idCartaPorte FROM facturas WHERE "
                                                    "id = :id"),
                                     {id});
    // A failed read of the links returns false, so an invoice whose complements could not be
    // looked up is never deleted.
    if (!tx.ok())
        return false;
    // No such invoice: there is nothing to delete, and the commit's result is returned.
    if (links.isEmpty())
        return tx.commit();
    // Each link is a null QVariant when the invoice has no such complement, and that complement's
    // step below is then skipped.
    const QVariant idPagoTotales = links.toVariant(QStringLiteral("idPagoTotales"));
    const QVariant idVehiculo = links.toVariant(QStringLiteral("idVehiculo"));
    const QVariant idCartaPorte = links.toVariant(QStringLiteral("idCartaPorte"));

    // The invoice goes first, so that the cascades of its complements have nothing of it left
    // to remove; a complement is deleted only while no other invoice still points to it.
    // The first failure ends here and the scope rolls everything back.
    if (!ExecSql(QStringLiteral("DELETE FROM conceptos WHERE id_factura = :id"), {id}) ||
        !ExecSql(QStringLiteral("DELETE FROM facturas WHERE id = :id"), {id}))
        return false;
    // pagos rows go before their pagos_totales row, which they point to through id_pagoTotales.
    // Both statements bind one value for the repeated :id, and the NOT EXISTS test no longer sees
    // the deleted invoice. If invoices 10 and 11 share payment totals 5, deleting 10 keeps 5
    // because 11 still points to it, and deleting 11 afterwards removes both the pagos and the
    // totals.
    if (!idPagoTotales.isNull() &&
        (!ExecSql(QStringLiteral("DELETE FROM pagos WHERE id_pagoTotales = :id AND NOT EXISTS (SELECT 1 FROM "
                                 "facturas WHERE id_pagoTotales = :id)"),
                  {idPagoTotales}) ||
         !ExecSql(QStringLiteral("DELETE FROM pagos_totales WHERE id = :id AND NOT EXISTS (SELECT 1 FROM facturas "
                                 "WHERE id_pagoTotales = :id)"),
                  {idPagoTotales})))
        return false;
    // The vehicle row goes only when no remaining invoice has it as id_vehiculo.
    if (!idVehiculo.isNull() && !ExecSql(QStringLiteral("DELETE FROM vehiculos WHERE id = :id AND NOT EXISTS "
                                                        "(SELECT 1 FROM facturas WHERE id_vehiculo = :id)"),
                                         {idVehiculo}))
        return false;
    // The same rule holds for the Carta Porte row, through id_cartaPorte.
    if (!idCartaPorte.isNull() && !ExecSql(QStringLiteral("DELETE FROM cartasPorte WHERE id = :id AND NOT EXISTS "
                                                          "(SELECT 1 FROM facturas WHERE id_cartaPorte = :id)"),
                                           {idCartaPorte}))
        return false;
    // The commit's result is the function's result, so a failed commit also reports false.
    return tx.commit();
}
