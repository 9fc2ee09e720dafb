/*
 * Reads and writes invoice lines in the conceptos table. ConceptoFromRow reads every column by
 * name and passes the values to the all-fields constructor. InsertConcepto binds the same fields
 * in column order and takes the new id from RETURNING. GetConceptos and DeleteConceptos act on all
 * lines of one invoice at once, keyed by id_factura. Money values are wrapped in QVariant
 * explicitly, while the two withholding rates travel as floats.
 */
#include "records/Concepto.h"

#include "records/NewId.h"
#include "storage/Global.h"
#include "storage/database.h"

namespace {
// Money must be wrapped by hand; the ints, bools and QStrings in the bound lists convert to
// QVariant on their own.
QVariant money(Money m) {
    return QVariant::fromValue(m);
}
} // namespace

// Members are initialised in declaration order, which matches the parameter order. Adding a field
// means keeping both orders and the call in ConceptoFromRow aligned.
TConcepto::TConcepto(int id, int idFactura, const QString &claveProdServ, const QString &claveUnidad,
                     const QString &unidad, const QString &noIdentificacion, Money cantidad, const QString &descripcion,
                     Money valorUnitario, Money importe, Money descuento, const QString &objetoImp, bool isIva,
                     Money baseIva, const QString &tipoFactorIva, Money tasaOCuotaIva, Money importeIva, bool isIsrRet,
                     Money baseIsrRet, const QString &tipoFactorIsrRet, float tasaOCuotaIsrRet, Money importeIsrRet,
                     bool isIvaRet, Money baseIvaRet, const QString &tipoFactorIvaRet, float tasaOCuotaIvaRet,
                     Money importeIvaRet, const QString &numeroPedimento, const QString &cuentaPredial)
    : id(id), idFactura(idFactura), claveProdServ(claveProdServ), claveUnidad(claveUnidad), unidad(unidad),
      noIdentificacion(noIdentificacion), cantidad(cantidad), descripcion(descripcion), valorUnitario(valorUnitario),
      importe(importe), descuento(descuento), objetoImp(objetoImp), isIva(isIva), baseIva(baseIva),
      tipoFactorIva(tipoFactorIva), tasaOCuotaIva(tasaOCuotaIva), importeIva(importeIva), isIsrRet(isIsrRet),
      baseIsrRet(baseIsrRet), tipoFactorIsrRet(tipoFactorIsrRet), tasaOCuotaIsrRet(tasaOCuotaIsrRet),
      importeIsrRet(importeIsrRet), isIvaRet(isIvaRet), baseIvaRet(baseIvaRet), tipoFactorIvaRet(tipoFactorIvaRet),
      tasaOCuotaIvaRet(tasaOCuotaIvaRet), importeIvaRet(importeIvaRet), numeroPedimento(numeroPedimento),
      cuentaPredial(cuentaPredial) {}

// The multi-argument arg overload takes only strings, so id and idFactura fill %1 and %2 first and
// one call then fills %3 to %9. The second literal is formatted on its own, so its numbering
// restarts at %1. Only the fields up to isIva are printed.
QString TConcepto::ToString() const {
    return QStringLiteral("TConcepto {id: %1, idFactura: %2, claveProdServ: %3, claveUnidad: %4, unidad: %5, "
                          "noIdentificacion: %6, cantidad: %7, descripcion: %8, valorUnitario: %9, ")
               .arg(id)
               .arg(idFactura)
               .arg(claveProdServ, claveUnidad, unidad, noIdentificacion, FormatGeneral(cantidad), descripcion,
                    FormatGeneral(valorUnitario)) +
           QStringLiteral("importe: %1, descuento: %2, objetoImpuesto: %3, isIva: %4}")
               .arg(FormatGeneral(importe), FormatGeneral(descuento), objetoImp,
                    isIva ? QStringLiteral("True") : QStringLiteral("False"));
}

// Each column is read into a local, with id_factura mapped to idFactura and id read last inside
// the constructor call. The IVA rate is read as Money, but the two withholding rates are read as
// floats.
TConcepto ConceptoFromRow(const TQueryRow &r) {
    const int idFactura = r.toInt(QStringLiteral("id_factura"));
    const QString claveProdServ = r.toText(QStringLiteral("claveProdServ"));
    const QString claveUnidad = r.toText(QStringLiteral("claveUnidad"));
    const QString unidad = r.toText(QStringLiteral("unidad"));
    const QString noIdentificacion = r.toText(QStringLiteral("noIdentificacion"));
    const Money cantidad = r.toMoney(QStringLiteral("cantidad"));
    const QString descripcion = r.toText(QStringLiteral("descripcion"));
    const Money valorUnitario = r.toMoney(QStringLiteral("valorUnitario"));
    const Money importe = r.toMoney(QStringLiteral("importe"));
    const Money descuento = r.toMoney(QStringLiteral("descuento"));
    const QString objetoImp = r.toText(QStringLiteral("objetoImp"));
    const bool isIva = r.toBool(QStringLiteral("isIva"));
    const Money baseIva = r.toMoney(QStringLiteral("baseIva"));
    const QString tipoFactorIva = r.toText(QStringLiteral("tipoFactorIva"));
    const Money tasaOCuotaIva = r.toMoney(QStringLiteral("tasaOCuotaIva"));
    const Money importeIva = r.toMoney(QStringLiteral("importeIva"));
    const bool isIsrRet = r.toBool(QStringLiteral("isIsrRet"));
    const Money baseIsrRet = r.toMoney(QStringLiteral("baseIsrRet"));
    const QString tipoFactorIsrRet = r.toText(QStringLiteral("tipoFactorIsrRet"));
    const float tasaOCuotaIsrRet = r.toFloat(QStringLiteral("tasaOCuotaIsrRet"));
    const Money importeIsrRet = r.toMoney(QStringLiteral("importeIsrRet"));
    const bool isIvaRet = r.toBool(QStringLiteral("isIvaRet"));
    const Money baseIvaRet = r.toMoney(QStringLiteral("baseIvaRet"));
    const QString tipoFactorIvaRet = r.toText(QStringLiteral("tipoFactorIvaRet"));
    const float tasaOCuotaIvaRet = r.toFloat(QStringLiteral("tasaOCuotaIvaRet"));
    const Money importeIvaRet = r.toMoney(QStringLiteral("importeIvaRet"));
    const QString numeroPedimento = r.toText(QStringLiteral("numeroPedimento"));
    const QString cuentaPredial = r.toText(QStringLiteral("cuentaPredial"));
    return TConcepto(r.toInt(QStringLiteral("id")), idFactura, claveProdServ, claveUnidad, unidad, noIdentificacion,
                     cantidad, descripcion, valorUnitario, importe, descuento, objetoImp, isIva, baseIva, tipoFactorIva,
                     tasaOCuotaIva, importeIva, isIsrRet, baseIsrRet, tipoFactorIsrRet, tasaOCuotaIsrRet, importeIsrRet,
                     isIvaRet, baseIvaRet, tipoFactorIvaRet, tasaOCuotaIvaRet, importeIvaRet, numeroPedimento,
                     cuentaPredial);
}

int InsertConcepto(const TConcepto &c) {
    // The values are listed in placeholder order, one for one. Adding a column means adding it to
    // the column list, the VALUES list and this list in the same position.
    const QVariant id = QueryValue(
        QStringLiteral(
            "INSERT INTO conceptos (id_factura, claveProdServ, claveUnidad, unidad, noIdentificacion, cantidad, "
            "descripcion, valorUnitario, importe, descuento, objetoImp, isIva, baseIva, tipoFactorIva, "
            "tasaOCuotaIva, importeIva, isIsrRet, baseIsrRet, tipoFactorIsrRet, tasaOCuotaIsrRet, importeIsrRet, "
            "isIvaRet, baseIvaRet, tipoFactorIvaRet, tasaOCuotaIvaRet, importeIvaRet, numeroPedimento, "
            "cuentaPredial) VALUES (:idFactura, :claveProdServ, :claveUnidad, :unidad, :noIdentificacion, "
            ":cantidad, :descripcion, :valorUnitario, :importe, :descuento, :objetoImp, :isIva, :baseIva, "
            ":tipoFactorIva, :tasaOCuotaIva, :importeIva, :isIsrRet, :baseIsrRet, :tipoFactorIsrRet, "
            ":tasaOCuotaIsrRet, :importeIsrRet, :isIvaRet, :baseIvaRet, :tipoFactorIvaRet, :tasaOCuotaIvaRet, "
            ":importeIvaRet, :numeroPedimento, :cuentaPredial) RETURNING id"),
        {c.idFactura,
         c.claveProdServ,
         c.claveUnidad,
         c.unidad,
         c.noIdentificacion,
         money(c.cantidad),
         c.descripcion,
         money(c.valorUnitario),
         money(c.importe),
         money(c.descuento),
         c.objetoImp,
         c.isIva,
         money(c.baseIva),
         c.tipoFactorIva,
         money(c.tasaOCuotaIva),
         money(c.importeIva),
         c.isIsrRet,
         money(c.baseIsrRet),
         c.tipoFactorIsrRet,
         QVariant::fromValue(c.tasaOCuotaIsrRet),
         money(c.importeIsrRet),
         c.isIvaRet,
         money(c.baseIvaRet),
         c.tipoFactorIvaRet,
         QVariant::fromValue(c.tasaOCuotaIvaRet),
         money(c.importeIvaRet),
         c.numeroPedimento,
         c.cuentaPredial});
    // The id comes back as the single value of RETURNING id. Because c is not modified, a caller
    // that needs the id in the record must assign it itself.
    return NewIdFromValue(id);
}

TConceptos GetConceptos(int idFactura) {
    // ORDER BY id returns lines in insertion order, and reserve sizes the list once before the
    // appends.
    const TQueryRows rows =
        QueryRows(QStringLiteral("SELECT * FROM conceptos WHERE id_factura = :idFactura ORDER BY id"), {idFactura});
    TConceptos list;
    list.reserve(rows.size());
    for (const TQueryRow &row : rows)
        list.append(std::make_shared<TConcepto>(ConceptoFromRow(row)));
    return list;
}

bool DeleteConceptos(int idFactura) {
    // This removes every line of the invoice in one statement; the bool is ExecSql's result.
    return ExecSql(QStringLiteral("DELETE FROM conceptos WHERE id_factura = :idFactura"), {idFactura});
}
