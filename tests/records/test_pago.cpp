/*
 * Tests the payment store against a fresh database from the NewDatabaseTest fixture. It covers
 * payment totals rows, the payments that hang off them through id_pagoTotales, and the invoice
 * rows that point to those totals. Helpers build fully populated records, insert invoices by raw
 * SQL and expose a float's bit pattern so stored rates can be compared exactly. Each case inserts
 * totals before payments, because a payment whose totals id does not exist is refused. The last
 * case checks the debug text of both record types without touching the database.
 */
#include <cstring>
#include <gtest/gtest.h>
#include <ostream>

#include "records/Pago.h"
#include "storage/database.h"
#include "tests/DbFixture.h"

// Lets googletest print a totals record through its debug text when an EXPECT_EQ on it fails.
inline void PrintTo(const TPagoTotales &r, std::ostream *os) {
    *os << r.ToString().toStdString();
}
inline void PrintTo(const TPago &r, std::ostream *os) {
    *os << r.ToString().toStdString();
}

namespace {
// Serves as the related document id of most payments here; GetParcialidades groups payments by
// this value.
const QString Uuid = QStringLiteral("5FB2822E-396D-4725-8521-CDC4BDD20CCF");

TPagoTotales fullTotales(int k) {
    // Raw Money units are ten-thousandths, as the debug text test shows: 10667 raw prints as
    // 1.0667 and 1000000 as 100. Multiplying every field by k gives a second, distinct full
    // record; for example, k = 3 makes montoTotalPagos 7156401 raw.
    return TPagoTotales{-1,
                        QStringLiteral("2.0"),
                        Money::fromRaw(10667 * k),
                        Money::fromRaw(12500 * k),
                        Money::fromRaw(1000000 * k),
                        Money::fromRaw(160000 * k),
                        Money::fromRaw(500000 * k),
                        Money::fromRaw(40000 * k),
                        Money::fromRaw(300000 * k),
                        Money::fromRaw(200000 * k),
                        Money::fromRaw(2385467 * k)};
}

// Every field with a value of its own; the withholding rate is the 32-bit float of 10.6667 %.
TPago fullPago(int idPagoTotales, const QString &idDocumento, Money monto) {
    // Only the totals id, monto and idDocumento come from the caller, so tests can vary the owner,
    // amount and document. The id starts at -1, and tests overwrite it with the id that InsertPago
    // returns.
    return TPago{-1,
                 idPagoTotales,
                 QStringLiteral("2024-05-01T12:00:00"),
                 QStringLiteral("03"),
                 QStringLiteral("USD"),
                 Money::fromRaw(172345),
                 monto,
                 idDocumento,
                 QStringLiteral("Ñ"),
                 QStringLiteral("42"),
                 QStringLiteral("MXN"),
                 Money::fromRaw(580),
                 3,
                 Money::fromRaw(11600000),
                 Money::fromRaw(5800000),
                 Money::fromRaw(5800000),
                 QStringLiteral("02"),
                 Money::fromRaw(5000000),
                 0.106667f,
                 Money::fromRaw(533335),
                 Money::fromRaw(5000000),
                 0.0125f,
                 Money::fromRaw(62500),
                 Money::fromRaw(5000000),
                 Money::fromRaw(800000),
                 Money::fromRaw(100000),
                 Money::fromRaw(8000),
                 Money::fromRaw(300000),
                 Money::fromRaw(200000)};
}

// Reads the first column of a single-row query as an int; here it backs the COUNT(*) checks.
int count(const QString &sql, const QVariantList &params = {}) {
    return QueryValue(sql, params).toInt();
}

// An invoice row of kind Pago pointing to the totals, written by hand so these tests need no
// invoice store. A null uuid is an unstamped invoice.
int insertFacturaWithPago(int idPagoTotales, const QVariant &uuid, bool isCanceled) {
    // RETURNING id makes the insert itself yield the new invoice id, so no second query is needed.
    return QueryValue(QStringLiteral("INSERT INTO facturas (tipoComprobante, id_pagoTotales, uuid, isCanceled) "
                                     "VALUES ('P', :idPagoTotales, :uuid, :isCanceled) RETURNING id"),
                      {idPagoTotales, uuid, isCanceled})
        .toInt();
}

// One payment complement with one payment on the document, saved in an invoice.
void pagoEnFactura(const QString &idDocumento, Money monto, const QVariant &uuid, bool isCanceled) {
    // Totals go in first so the payment can reference them. The invoice then points to the same
    // totals id, which is what ties the payment's document to the invoice's uuid and cancel flag.
    const int totales = InsertPagoTotales(TPagoTotales{});
    InsertPago(fullPago(totales, idDocumento, monto));
    insertFacturaWithPago(totales, uuid, isCanceled);
}

// Copies the float's bytes into an integer with memcpy, which is defined behaviour unlike a
// pointer cast. Two results are then equal only if every bit matches.
uint32_t bits(float f) {
    uint32_t b;
    std::memcpy(&b, &f, sizeof b);
    return b;
}

using PagoStore = NewDatabaseTest;
} // namespace

// A default TPagoTotales read back has version 2.0 and a zero montoTotalPagos. An unknown id
// throws DbKeyNotFound rather than returning an empty pointer.
TEST_F(PagoStore, totalsRoundTripAndANewOneIsVersionTwo) {
    TPagoTotales rec = fullTotales(1);
    rec.id = InsertPagoTotales(rec);
    EXPECT_EQ(*GetPagoTotales(rec.id), rec);

    const int fresh = InsertPagoTotales(TPagoTotales{});
    const auto read = GetPagoTotales(fresh);
    EXPECT_EQ(read->version, QStringLiteral("2.0"));
    EXPECT_TRUE(read->montoTotalPagos.isZero());
    EXPECT_THROW(GetPagoTotales(999), DbKeyNotFound);
}

// b carries version 9.9 but reads back with 2.0, so the update leaves the version alone. The
// second row holds the same values and must come back untouched, showing the update is keyed by
// id.
TEST_F(PagoStore, updateTotalsChangesOnlyItsRowAndNeverTheVersion) {
    TPagoTotales a = fullTotales(1);
    a.id = InsertPagoTotales(a);
    TPagoTotales other = fullTotales(1);
    other.id = InsertPagoTotales(other);

    TPagoTotales b = fullTotales(3);
    b.id = a.id;
    b.version = QStringLiteral("9.9");
    ASSERT_TRUE(UpdatePagoTotales(b));

    TPagoTotales expected = b;
    expected.version = QStringLiteral("2.0");
    EXPECT_EQ(*GetPagoTotales(a.id), expected);
    EXPECT_EQ(*GetPagoTotales(other.id), other);
}

// A payment under other totals is inserted first, so GetPagos must filter by totals id. The three
// payments differ in monto and numParcialidad, so a wrong order shows. The bits checks make sure
// both rates survive storage with no rounding at all.
TEST_F(PagoStore, paymentsRoundTripBitForBitInInsertionOrder) {
    const int totales = InsertPagoTotales(TPagoTotales{});
    const int otherTotales = InsertPagoTotales(TPagoTotales{});
    InsertPago(fullPago(otherTotales, Uuid, Money::fromInt(1)));
    QList<TPago> written;
    for (int i = 0; i < 3; ++i) {
        TPago p = fullPago(totales, Uuid, Money::fromRaw(1000000 + i));
        p.numParcialidad = i + 1;
        p.id = InsertPago(p);
        written << p;
    }

    const auto read = GetPagos(totales);
    ASSERT_EQ(read.size(), 3);
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(*read[i], written[i]);
    EXPECT_EQ(bits(read[0]->retencionesTasaIva), bits(0.106667f));
    EXPECT_EQ(bits(read[0]->retencionesTasaIsr), bits(0.0125f));
    EXPECT_TRUE(GetPagos(999).isEmpty());

    // DeletePagos removes only the payments of the given totals; the single payment under
    // otherTotales stays.
    ASSERT_TRUE(DeletePagos(totales));
    EXPECT_TRUE(GetPagos(totales).isEmpty());
    EXPECT_EQ(GetPagos(otherTotales).size(), 1);
}

// Totals id 999 does not exist, so the insert throws DbConversionError and records exactly one
// error, DbText::Error.
TEST_F(PagoStore, aPaymentOfMissingTotalsIsRefused) {
    EXPECT_THROW(InsertPago(fullPago(999, Uuid, Money::fromInt(1))), DbConversionError);
    EXPECT_EQ(Recorder().errors(), QStringList{DbText::Error});
}

// Two parallel sets show the delete cascades only from the deleted totals. Its payments and its
// invoice go, while the kept set keeps one payment and its invoice.
TEST_F(PagoStore, deletingTotalsTakesThePaymentsAndTheInvoice) {
    const int totales = InsertPagoTotales(TPagoTotales{});
    InsertPago(fullPago(totales, Uuid, Money::fromInt(1)));
    const int factura = insertFacturaWithPago(totales, QVariant(), false);
    const int kept = InsertPagoTotales(TPagoTotales{});
    InsertPago(fullPago(kept, Uuid, Money::fromInt(2)));
    const int keptFactura = insertFacturaWithPago(kept, QVariant(), false);

    ASSERT_TRUE(DeletePagoTotales(totales));
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM pagos WHERE id_pagoTotales = :id"), {totales}), 0);
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM facturas WHERE id = :id"), {factura}), 0);
    EXPECT_EQ(GetPagos(kept).size(), 1);
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM facturas WHERE id = :id"), {keptFactura}), 1);
}

TEST_F(PagoStore, installmentsCountOnlyStampedLiveInvoices) {
    const QString other = QStringLiteral("0A6E44E5-6C8B-4F1A-9C3E-1D2B3C4D5E6F");
    // Of the payments on Uuid only the first two count, so the sum is 1000000 + 2345678 = 3345678
    // raw. The unstamped and cancelled invoices, the other document and the totals that no invoice
    // references are all left out.
    pagoEnFactura(Uuid, Money::fromRaw(1000000), QStringLiteral("AAAAAAAA-0000-0000-0000-000000000001"), false);
    pagoEnFactura(Uuid, Money::fromRaw(2345678), QStringLiteral("AAAAAAAA-0000-0000-0000-000000000002"), false);
    pagoEnFactura(Uuid, Money::fromRaw(7000000), QVariant(), false); // unstamped
    pagoEnFactura(Uuid, Money::fromRaw(9000000), QStringLiteral("AAAAAAAA-0000-0000-0000-000000000003"),
                  true); // cancelled
    pagoEnFactura(other, Money::fromRaw(5000000), QStringLiteral("AAAAAAAA-0000-0000-0000-000000000004"), false);
    // A payment saved under totals that no invoice points to does not count either.
    InsertPago(fullPago(InsertPagoTotales(TPagoTotales{}), Uuid, Money::fromInt(50)));

    // Both outputs start at 99, so the test shows GetParcialidades overwrites them.
    uint16_t parcialidades = 99;
    Money suma = Money::fromInt(99);
    GetParcialidades(Uuid, parcialidades, suma);
    EXPECT_EQ(parcialidades, 2);
    EXPECT_EQ(suma, Money::fromRaw(3345678));

    // An unknown document yields zero parcialidades and a zero sum, and records no error.
    GetParcialidades(QStringLiteral("FFFFFFFF-FFFF-FFFF-FFFF-FFFFFFFFFFFF"), parcialidades, suma);
    EXPECT_EQ(parcialidades, 0);
    EXPECT_TRUE(suma.isZero());
    EXPECT_TRUE(Recorder().errors().isEmpty());
}

// Debug texts print raw Money as a decimal with trailing zeros dropped: 10667 becomes 1.0667 and
// 1000000 becomes 100. TPago's text lists only its first seven fields.
TEST(PagoRecords, debugTexts) {
    EXPECT_EQ(fullTotales(1).ToString(),
              QStringLiteral("TPagoTotales {id: -1, version: 2.0, totalRetencionesIva: 1.0667, "
                             "totalRetencionesIsr: 1.25, totalTrasladosBaseIva16: 100, "
                             "totalTrasladosImpuestoIva16: 16, totalTrasladosBaseIva8: 50, "
                             "totalTrasladosImpuestoIva8: 4, totalTrasladosBaseIva0: 30, "
                             "totalTrasladosBaseIvaExento: 20, montoTotalPagos: 238.5467}"));
    EXPECT_EQ(fullPago(4, Uuid, Money::fromRaw(1000000)).ToString(),
              QStringLiteral("TPago {id: -1, idPagoTotales: 4, fechaPago: 2024-05-01T12:00:00, formaDePagoP: 03, "
                             "monedaP: USD, tipoCambioP: 17.2345, monto: 100}"));
}
