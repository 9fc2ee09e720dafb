/*
 * Checks that invoice lines survive a trip through the database. InsertConcepto writes a TConcepto
 * under an invoice made by InsertFactura, and GetConceptos reads the lines back for a
 * field-by-field comparison. NewDatabaseTest gives each test a fresh database, so row counts start
 * from a known state. Other cases check that deleting one invoice's lines leaves other invoices
 * alone, that a line for an unknown invoice is refused, and that a read fails on a NULL column.
 */
#include <gtest/gtest.h>

#include "records/Concepto.h"
#include "records/Factura.h"
#include "storage/Global.h"
#include "storage/database.h"
#include "tests/DbFixture.h"

namespace {
QString S(const char *text) {
    return QString::fromUtf8(text);
}

class Conceptos : public NewDatabaseTest {
protected:
    // Lines need a real invoice, because an unknown invoice id is refused. This returns the id of
    // a newly inserted default TFactura.
    int newFactura() { return InsertFactura(TFactura()); }
};

void expectSameConcepto(const TConcepto &a, const TConcepto &b) {
// The field name is streamed into each failure message, so a mismatch names its column. The macro
// is undefined at the end of the function so the name goes no further.
#define SAME(field) EXPECT_EQ(a.field, b.field) << #field
    SAME(id);
    SAME(idFactura);
    SAME(claveProdServ);
    SAME(claveUnidad);
    SAME(unidad);
    SAME(noIdentificacion);
    SAME(cantidad);
    SAME(descripcion);
    SAME(valorUnitario);
    SAME(importe);
    SAME(descuento);
    SAME(objetoImp);
    SAME(isIva);
    SAME(baseIva);
    SAME(tipoFactorIva);
    SAME(tasaOCuotaIva);
    SAME(importeIva);
    SAME(isIsrRet);
    SAME(baseIsrRet);
    SAME(tipoFactorIsrRet);
    SAME(tasaOCuotaIsrRet);
    SAME(importeIsrRet);
    SAME(isIvaRet);
    SAME(baseIvaRet);
    SAME(tipoFactorIvaRet);
    SAME(tasaOCuotaIvaRet);
    SAME(importeIvaRet);
    SAME(numeroPedimento);
    SAME(cuentaPredial);
#undef SAME
}
} // namespace

TEST_F(Conceptos, defaultLineStoresItsDefaultsAndReadsBackEqual) {
    TConcepto line;
    EXPECT_EQ(line.claveProdServ, S("01010101"));
    EXPECT_EQ(line.claveUnidad, S("H87"));
    EXPECT_EQ(line.cantidad, Money::fromInt(1));
    EXPECT_EQ(line.objetoImp, S("02"));
    EXPECT_TRUE(line.isIva);
    EXPECT_EQ(line.tasaOCuotaIva, Money::fromRaw(1600));

    line.idFactura = newFactura();
    line.id = InsertConcepto(line);
    const TConceptos back = GetConceptos(line.idFactura);
    ASSERT_EQ(back.size(), 1);
    expectSameConcepto(*back[0], line);
    // The column holds the decimal, not the raw count: 1600 raw units read back as 0.16, so one
    // raw unit is 1/10000.
    EXPECT_EQ(QueryValue(S("SELECT tasaOCuotaIva FROM conceptos")).toDouble(), 0.16);
}

TEST_F(Conceptos, filledLineRoundTripsWithFloatWithholdingRates) {
    TConcepto line(-1, newFactura(), S("84111506"), S("E48"), S("Servicio"), S("SRV-1"), Money::fromRaw(25000),
                   S("Honorarios \"especiales\" — mayo"), Money::fromRaw(10000000), Money::fromRaw(25000000),
                   Money::fromRaw(100), S("02"), true, Money::fromRaw(24999900), S("Tasa"), Money::fromRaw(800),
                   Money::fromRaw(1999992), true, Money::fromRaw(24999900), S("Tasa"), 0.10f, Money::fromRaw(2499990),
                   true, Money::fromRaw(24999900), S("Tasa"), 0.106667f, Money::fromRaw(2666663),
                   S("23 47 3807 3000001"), S("CP-12345"));
    line.id = InsertConcepto(line);
    const TConceptos back = GetConceptos(line.idFactura);
    ASSERT_EQ(back.size(), 1);
    expectSameConcepto(*back[0], line);
    // This withholding rate is a float, not Money. Printing it to six decimals shows that
    // 0.106667f comes back without drift.
    EXPECT_EQ(FormatDecimal6(back[0]->tasaOCuotaIvaRet), S("0.106667"));
}

TEST_F(Conceptos, linesComeBackInInsertOrderAndDeleteOnlyTheirInvoice) {
    const int a = newFactura();
    const int b = newFactura();
    EXPECT_TRUE(GetConceptos(a).isEmpty());
    for (const char *text : {"uno", "dos", "tres"}) {
        TConcepto line;
        line.idFactura = a;
        line.descripcion = S(text);
        InsertConcepto(line);
        line.idFactura = b;
        InsertConcepto(line);
    }
    QStringList order;
    for (const auto &line : GetConceptos(a))
        order << line->descripcion;
    // Lines for a and b were inserted alternately, yet a's lines still come back in the order they
    // were inserted.
    EXPECT_EQ(order, (QStringList{S("uno"), S("dos"), S("tres")}));

    EXPECT_TRUE(DeleteConceptos(a));
    EXPECT_TRUE(GetConceptos(a).isEmpty());
    EXPECT_EQ(GetConceptos(b).size(), 3);
}

TEST_F(Conceptos, aLineForAMissingInvoiceIsRefused) {
    TConcepto line;
    line.idFactura = 4242;
    // The refused insert throws, and it also records exactly one generic error text in the
    // fixture's recorder.
    EXPECT_THROW(InsertConcepto(line), DbConversionError);
    EXPECT_EQ(Recorder().errors(), QStringList{DbText::Error});
}

TEST_F(Conceptos, aNullColumnFailsTheRead) {
    TConcepto line;
    line.idFactura = newFactura();
    InsertConcepto(line);
    // Older files may hold NULLs in columns without NOT NULL; the read must not invent a value.
    const TQueryRow row = QueryRow(S("SELECT * FROM conceptos"));
    // Every column is copied, but descripcion is replaced with a null QVariant. ConceptoFromRow
    // must then throw instead of turning the null into an empty string.
    TQueryRow broken;
    for (const QString &key : row.keys())
        broken.insert(key, key == S("descripcion") ? QVariant() : row.value(key));
    EXPECT_THROW(ConceptoFromRow(broken), DbConversionError);
}
