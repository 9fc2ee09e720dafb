/*
 * Reads and writes the payment complement: one pagos_totales row holds the summed taxes and
 * amount, and each pagos row points back to it through id_pagoTotales. Rows become records through
 * PagoTotalesFromRow and PagoFromRow, and every amount is bound wrapped by money. Inserts return
 * the new id through NewIdFromValue, while updates and deletes return the ExecSql flag. A payment
 * needs its totals id, so the totals row is inserted before its payments. GetParcialidades counts
 * and sums the earlier payments made for one related document.
 */
#include "records/Pago.h"

#include "records/DebugText.h"
#include "records/NewId.h"
#include "records/RowList.h"
#include "storage/database.h"

namespace {
// Keeps the Money type inside the QVariant, so the binding code receives the amount as Money.
// Every amount column below goes through this.
QVariant money(Money m) {
    return QVariant::fromValue(m);
}
} // namespace

// Debug text listing every totals field, with each amount formatted by DebugNumber.
QString TPagoTotales::ToString() const {
    return DebugText("TPagoTotales", {{"id", DebugNumber(id)},
                                      {"version", version},
                                      {"totalRetencionesIva", DebugNumber(totalRetencionesIva)},
                                      {"totalRetencionesIsr", DebugNumber(totalRetencionesIsr)},
                                      {"totalTrasladosBaseIva16", DebugNumber(totalTrasladosBaseIva16)},
                                      {"totalTrasladosImpuestoIva16", DebugNumber(totalTrasladosImpuestoIva16)},
                                      {"totalTrasladosBaseIva8", DebugNumber(totalTrasladosBaseIva8)},
                                      {"totalTrasladosImpuestoIva8", DebugNumber(totalTrasladosImpuestoIva8)},
                                      {"totalTrasladosBaseIva0", DebugNumber(totalTrasladosBaseIva0)},
                                      {"totalTrasladosBaseIvaExento", DebugNumber(totalTrasladosBaseIvaExento)},
                                      {"montoTotalPagos", DebugNumber(montoTotalPagos)}});
}

// Lists only the id, the totals link and the payment header fields. The related-document and tax
// fields of the record are left out.
QString TPago::ToString() const {
    return DebugText("TPago", {{"id", DebugNumber(id)},
                               {"idPagoTotales", DebugNumber(idPagoTotales)},
                               {"fechaPago", fechaPago},
                               {"formaDePagoP", formaDePagoP},
                               {"monedaP", monedaP},
                               {"tipoCambioP", DebugNumber(tipoCambioP)},
                               {"monto", DebugNumber(monto)}});
}

// ---- Totals ----------------------------------------------------------------------

TPagoTotales PagoTotalesFromRow(const TQueryRow &row) {
    // Reads each amount column by name as Money. The id is read last, after all other columns.
    auto amount = [&row](const char *key) { return row.toMoney(QLatin1String(key)); };
    TPagoTotales r;
    r.version = row.toText(QStringLiteral("version"));
    r.totalRetencionesIva = amount("totalRetencionesIva");
    r.totalRetencionesIsr = amount("totalRetencionesIsr");
    r.totalTrasladosBaseIva16 = amount("totalTrasladosBaseIva16");
    r.totalTrasladosImpuestoIva16 = amount("totalTrasladosImpuestoIva16");
    r.totalTrasladosBaseIva8 = amount("totalTrasladosBaseIva8");
    r.totalTrasladosImpuestoIva8 = amount("totalTrasladosImpuestoIva8");
    r.totalTrasladosBaseIva0 = amount("totalTrasladosBaseIva0");
    r.totalTrasladosBaseIvaExento = amount("totalTrasladosBaseIvaExento");
    r.montoTotalPagos = amount("montoTotalPagos");
    r.id = row.toInt(QStringLiteral("id"));
    return r;
}

// The record's id is ignored and the caller stores the returned one. The value list follows the
// column order of the statement, with version first.
int InsertPagoTotales(const TPagoTotales &rec) {
    return NewIdFromValue(QueryValue(
        QStringLiteral("INSERT INTO pagos_totales (version, totalRetencionesIva, totalRetencionesIsr, "
                       "totalTrasladosBaseIva16, totalTrasladosImpuestoIva16, totalTrasladosBaseIva8, "
                       "totalTrasladosImpuestoIva8, totalTrasladosBaseIva0, totalTrasladosBaseIvaExento, "
                       "montoTotalPagos) VALUES (:version, :totalRetencionesIva, :totalRetencionesIsr, "
                       ":totalTrasladosBaseIva16, :totalTrasladosImpuestoIva16, :totalTrasladosBaseIva8, "
                       ":totalTrasladosImpuestoIva8, :totalTrasladosBaseIva0, :totalTrasladosBaseIvaExento, "
                       ":montoTotalPagos) RETURNING id"),
        {rec.version, money(rec.totalRetencionesIva), money(rec.totalRetencionesIsr),
         money(rec.totalTrasladosBaseIva16), money(rec.totalTrasladosImpuestoIva16), money(rec.totalTrasladosBaseIva8),
         money(rec.totalTrasladosImpuestoIva8), money(rec.totalTrasladosBaseIva0),
         money(rec.totalTrasladosBaseIvaExento), money(rec.montoTotalPagos)}));
}

// Reads the single row of that id, converts it and returns it in a new shared pointer.
std::shared_ptr<TPagoTotales> GetPagoTotales(int id) {
    return std::make_shared<TPagoTotales>(
        PagoTotalesFromRow(QueryRow(QStringLiteral("SELECT * FROM pagos_totales WHERE id = :id"), {id})));
}

// Rewrites the nine amounts only, so version stays as it was inserted. The id comes last in the
// list for :id.
bool UpdatePagoTotales(const TPagoTotales &rec) {
    return ExecSql(QStringLiteral("UPDATE pagos_totales SET totalRetencionesIva         = :totalRetencionesIva,"
                                  "totalRetencionesIsr         = :totalRetencionesIsr,"
                                  "totalTrasladosBaseIva16     = :totalTrasladosBaseIva16,"
                                  "totalTrasladosImpuestoIva16 = :totalTrasladosImpuestoIva16,"
                                  "totalTrasladosBaseIva8      = :totalTrasladosBaseIva8,"
                                  "totalTrasladosImpuestoIva8  = :totalTrasladosImpuestoIva8,"
                                  "totalTrasladosBaseIva0      = :totalTrasladosBaseIva0,"
                                  "totalTrasladosBaseIvaExento = :totalTrasladosBaseIvaExento,"
                                  "montoTotalPagos             = :montoTotalPagos WHERE id = :id"),
                   {money(rec.totalRetencionesIva), money(rec.totalRetencionesIsr), money(rec.totalTrasladosBaseIva16),
                    money(rec.totalTrasladosImpuestoIva16), money(rec.totalTrasladosBaseIva8),
                    money(rec.totalTrasladosImpuestoIva8), money(rec.totalTrasladosBaseIva0),
                    money(rec.totalTrasladosBaseIvaExento), money(rec.montoTotalPagos), rec.id});
}

// Deletes the totals row alone; its payments are removed by DeletePagos with the same id.
bool DeletePagoTotales(int id) {
    return ExecSql(QStringLiteral("DELETE FROM pagos_totales WHERE id = :id"), {id});
}

// ---- Payments --------------------------------------------------------------------

TPago PagoFromRow(const TQueryRow &row) {
    // Two readers by column name: text fields as strings, amounts as Money.
    auto text = [&row](const char *key) { return row.toText(QLatin1String(key)); };
    auto amount = [&row](const char *key) { return row.toMoney(QLatin1String(key)); };
    TPago r;
    // The column is id_pagoTotales while the field is idPagoTotales, so this key differs from the
    // field name.
    r.idPagoTotales = row.toInt(QStringLiteral("id_pagoTotales"));
    r.fechaPago = text("fechaPago");
    r.formaDePagoP = text("formaDePagoP");
    r.monedaP = text("monedaP");
    r.tipoCambioP = amount("tipoCambioP");
    r.monto = amount("monto");
    r.idDocumento = text("idDocumento");
    r.serie = text("serie");
    r.folio = text("folio");
    r.monedaDR = text("monedaDR");
    r.equivalenciaDR = amount("equivalenciaDR");
    r.numParcialidad = row.toInt(QStringLiteral("numParcialidad"));
    r.impSaldoAnt = amount("impSaldoAnt");
    r.impPagado = amount("impPagado");
    r.impSaldoInsoluto = amount("impSaldoInsoluto");
    r.objetoImpDR = text("objetoImpDR");
    r.retencionesBaseIva = amount("retencionesBaseIva");
    // Both tax rates are read as floats, not Money, and InsertPago binds them back as plain
    // numbers.
    r.retencionesTasaIva = row.toFloat(QStringLiteral("retencionesTasaIva"));
    r.retencionesImpuestoIva = amount("retencionesImpuestoIva");
    r.retencionesBaseIsr = amount("retencionesBaseIsr");
    r.retencionesTasaIsr = row.toFloat(QStringLiteral("retencionesTasaIsr"));
    r.retencionesImpuestoIsr = amount("retencionesImpuestoIsr");
    r.trasladosBaseIva16 = amount("trasladosBaseIva16");
    r.trasladosImpuestoIva16 = amount("trasladosImpuestoIva16");
    r.trasladosBaseIva8 = amount("trasladosBaseIva8");
    r.trasladosImpuestoIva8 = amount("trasladosImpuestoIva8");
    r.trasladosBaseIva0 = amount("trasladosBaseIva0");
    r.trasladosBaseIvaExento = amount("trasladosBaseIvaExento");
    r.id = row.toInt(QStringLiteral("id"));
    return r;
}

// All payments of one totals row, ordered by id.
QList<std::shared_ptr<TPago>> GetPagos(int idPagoTotales) {
    return RowList(QueryRows(QStringLiteral("SELECT * FROM pagos WHERE id_pagoTotales = :idPagoTotales ORDER BY id"),
                             {idPagoTotales}),
                   &PagoFromRow);
}

// As in InsertPagoTotales, the record's id is not used and the new id is returned. idPagoTotales
// must already hold the id of an inserted totals row, and the value list must keep the column
// order of the statement.
int InsertPago(const TPago &rec) {
    return NewIdFromValue(QueryValue(
        QStringLiteral("INSERT INTO pagos (id_pagoTotales, fechaPago, formaDePagoP, monedaP, tipoCambioP, monto, "
                       "idDocumento, serie, folio, monedaDR, equivalenciaDR, numParcialidad, impSaldoAnt, impPagado, "
                       "impSaldoInsoluto, objetoImpDR, retencionesBaseIva, retencionesTasaIva, "
                       "retencionesImpuestoIva, retencionesBaseIsr, retencionesTasaIsr, retencionesImpuestoIsr, "
                       "trasladosBaseIva16, trasladosImpuestoIva16, trasladosBaseIva8, trasladosImpuestoIva8, "
                       "trasladosBaseIva0, trasladosBaseIvaExento) VALUES (:id_pagoTotales, :fechaPago, "
                       ":formaDePagoP, :monedaP, :tipoCambioP, :monto, :idDocumento, :serie, :folio, :monedaDR, "
                       ":equivalenciaDR, :numParcialidad, :impSaldoAnt, :impPagado, :impSaldoInsoluto, :objetoImpDR, "
                       ":retencionesBaseIva, :retencionesTasaIva, :retencionesImpuestoIva, :retencionesBaseIsr, "
                       ":retencionesTasaIsr, :retencionesImpuestoIsr, :trasladosBaseIva16, :trasladosImpuestoIva16, "
                       ":trasladosBaseIva8, :trasladosImpuestoIva8, :trasladosBaseIva0, :trasladosBaseIvaExento) "
                       "RETURNING id"),
        {rec.idPagoTotales,
         rec.fechaPago,
         rec.formaDePagoP,
         rec.monedaP,
         money(rec.tipoCambioP),
         money(rec.monto),
         rec.idDocumento,
         rec.serie,
         rec.folio,
         rec.monedaDR,
         money(rec.equivalenciaDR),
         rec.numParcialidad,
         money(rec.impSaldoAnt),
         money(rec.impPagado),
         money(rec.impSaldoInsoluto),
         rec.objetoImpDR,
         money(rec.retencionesBaseIva),
         rec.retencionesTasaIva,
         money(rec.retencionesImpuestoIva),
         money(rec.retencionesBaseIsr),
         rec.retencionesTasaIsr,
         money(rec.retencionesImpuestoIsr),
         money(rec.trasladosBaseIva16),
         money(rec.trasladosImpuestoIva16),
         money(rec.trasladosBaseIva8),
         money(rec.trasladosImpuestoIva8),
         money(rec.trasladosBaseIva0),
         money(rec.trasladosBaseIvaExento)}));
}

// Removes every payment of one totals row in a single statement.
bool DeletePagos(int idPagoTotales) {
    return ExecSql(QStringLiteral("DELETE FROM pagos WHERE id_pagoTotales = :idPagoTotales"), {idPagoTotales});
}

// Returns through its two out parameters how many payments name this document and their summed
// amount. A payment counts only when an invoice links its totals row through id_pagoTotales. For
// example, payments of 100 and 50 on stamped invoices plus 30 on a cancelled one give
// parcialidades 2 and sumMonto 150.
void GetParcialidades(const QString &idDocumento, uint16_t &parcialidades, Money &sumMonto) {
    // Only payments of stamped invoices count; a cancelled one no longer pays anything, so
    // it must not raise the next installment nor lower the previous balance.
    const TQueryRow row = QueryRow(
        QStringLiteral("SELECT COUNT(p.id) AS parcialidades,  COALESCE(SUM(p.monto), 0) AS sumMonto FROM pagos p "
                       "JOIN pagos_totales pt ON pt.id = p.id_pagoTotales JOIN facturas f ON f.id_pagoTotales = pt.id "
                       "AND f.uuid IS NOT NULL AND f.isCanceled = 0 WHERE p.idDocumento = :idDocumento"),
        {idDocumento});
    // With no matching payment, COUNT gives 0 and COALESCE turns the empty SUM into 0, so a first
    // installment reads 0 and 0. The count is read as 64 bits and range-checked, so a value above
    // 65535 throws instead of wrapping into the 16-bit out parameter.
    const int64_t count = row.toInt64(QStringLiteral("parcialidades"));
    if (count < 0 || count > UINT16_MAX)
        throw DbConversionError("value of parcialidades is not an unsigned 16-bit integer");
    // Assigned only after the check, so the narrowing keeps the exact count.
    parcialidades = uint16_t(count);
    // Written after parcialidades, so if this conversion throws, parcialidades has already been
    // changed.
    sumMonto = row.toMoney(QStringLiteral("sumMonto"));
}
