/*
 * Tests the invoice records end to end. Round-trip cases store a TFactura, add a stamp with
 * UpdateTimbre and a cancellation with CancelFactura, then compare every field read back by
 * GetFactura and GetFacturas. A parameterized search suite seeds four invoices out of date order
 * and checks which ones GetFacturas and GetFacturasPPD return for a date range and a text. Two
 * more parameterized suites store invoices with each kind of complement. They check that
 * DeleteFactura removes the invoice, its lines and any complement no other invoice uses, and that
 * a failing delete rolls back as a whole.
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

int count(const char *sql, const QVariantList &params = {}) {
    // Returns the first column of the first row as an int, for COUNT queries.
    return QueryValue(QString::fromLatin1(sql), params).toInt();
}

int newRow(const char *sql, const QVariantList &params = {}) {
    // Runs an INSERT with RETURNING id. A null result means the insert failed, which is flagged
    // without stopping the test.
    const QVariant id = QueryValue(QString::fromLatin1(sql), params);
    EXPECT_FALSE(id.isNull()) << sql;
    return id.toInt();
}

QDateTime at(const char *sqlText) {
    // Parses date text in the same form the search bounds use.
    return ParseFechaSql(S(sqlText));
}

// Every field set to something other than its default.
TFactura filledFactura(const QVariant &idPagoTotales, const QVariant &idVehiculo, const QVariant &idCartaPorte) {
    // Folio 4294967295 is the uint32 maximum and the date falls on a leap day, so both must
    // survive storage. idEmisor is 0, the seeded issuer, while pac, production and cancellation
    // are set away from their defaults.
    return TFactura(
        -1, S("4.0"), at("2024-02-29 23:59:58"), S("ZZ"), 4294967295u, S("06600"), S("I"), Money::fromRaw(12345678),
        Money::fromRaw(5000), Money::fromRaw(13560000), S("USD"), Money::fromRaw(172345), S("03"), S("PPD"),
        S("Contado"), S("02"), S("AAAAAAAA-BBBB-CCCC-DDDD-EEEEEEEEEEEE"), S("04"), true, S("01"), S("02"), S("2024"),
        QVariant(0), S("ESCUELA KEMPER URGATE"), S("EKU9003173C9"), S("601"), S("Cliente Ñandú"), S("XEXX010101000"),
        S("616"), S("06600"), S("G03"), Money::fromRaw(1066667), Money::fromRaw(2160000), S("ana"),
        S("11111111-2222-3333-4444-555555555555"), S("FK"), true, idPagoTotales, idVehiculo, idCartaPorte, true);
}

void expectSameFactura(const TFactura &a, const TFactura &b) {
#define SAME(field) EXPECT_EQ(a.field, b.field) << #field
    SAME(id);
    SAME(version);
    SAME(fechaExpedicion);
    SAME(serie);
    SAME(folio);
    SAME(lugarExpedicion);
    SAME(tipoComprobante);
    SAME(subtotal);
    SAME(descuento);
    SAME(total);
    SAME(moneda);
    SAME(tipoCambio);
    SAME(formaPago);
    SAME(metodoPago);
    SAME(condicionesDePago);
    SAME(exportacion);
    SAME(cfdiRelacionado);
    SAME(tipoRelacion);
    SAME(isGlobal);
    SAME(periodicidad);
    SAME(meses);
    SAME(anio);
    SAME(nameEmisor);
    SAME(rfcEmisor);
    SAME(regimenFiscalEmisor);
    SAME(nameReceptor);
    SAME(rfcReceptor);
    SAME(regimenFiscalReceptor);
    SAME(domicilioFiscalReceptor);
    SAME(usoCfdi);
    SAME(totalImpuestosRetenidos);
    SAME(totalImpuestosTrasladados);
    SAME(nameUser);
    SAME(pac);
    SAME(isProduction);
    SAME(isCanceled);
#undef SAME
    // Nullable columns: NULL reads back as a null QVariant, a value as the same number or text.
    const auto sameVariant = [](const QVariant &x, const QVariant &y, const char *name) {
        EXPECT_EQ(x.isNull(), y.isNull()) << name;
        if (!x.isNull() && !y.isNull()) {
            // Comparing as text lets an int id match a stored integer that comes back as another
            // variant type.
            EXPECT_EQ(x.toString(), y.toString()) << name;
        }
    };
    sameVariant(a.idEmisor, b.idEmisor, "idEmisor");
    sameVariant(a.uuid, b.uuid, "uuid");
    sameVariant(a.idPagoTotales, b.idPagoTotales, "idPagoTotales");
    sameVariant(a.idVehiculo, b.idVehiculo, "idVehiculo");
    sameVariant(a.idCartaPorte, b.idCartaPorte, "idCartaPorte");
}

TTimbre timbreOf(int id, const QString &uuid) {
    // The original chain embeds the uuid, so each stamp is distinct. The pac value and the
    // production flag match filledFactura.
    return TTimbre(id, uuid, S("30001000000500003416"), S("sello-emisor=="), S("sello-sat=="),
                   S("||1.1|") + uuid + S("||"), S("SPR190613I52"), S("30001000000500003456"), S("2024-03-01T10:00:00"),
                   S("<cfdi:Comprobante Version=\"4.0\"/>"), S("FK"), true);
}

class Facturas : public NewDatabaseTest {};
} // namespace

TEST_F(Facturas, defaultInvoiceStoresNullLinksAndEmptyStamp) {
    TFactura f;
    EXPECT_EQ(f.id, -1);
    EXPECT_EQ(f.version, S("4.0"));
    EXPECT_EQ(f.exportacion, S("01"));
    // Complement links start as null, and idEmisor and uuid start as invalid; after the insert all
    // of them read back as SQL NULL.
    EXPECT_TRUE(f.idPagoTotales.isNull() && f.idVehiculo.isNull() && f.idCartaPorte.isNull());
    EXPECT_FALSE(f.idEmisor.isValid());
    EXPECT_FALSE(f.uuid.isValid());

    f.id = InsertFactura(f);
    EXPECT_GT(f.id, 0);
    const TQueryRow raw = QueryRow(S("SELECT id_emisor, id_pagoTotales, id_vehiculo, id_cartaPorte, uuid, pac, xml, "
                                     "selloSat, isProduction, isCanceled, motivoCancelacion FROM facturas WHERE id = "
                                     ":id"),
                                   {f.id});
    for (const char *column : {"id_emisor", "id_pagoTotales", "id_vehiculo", "id_cartaPorte", "uuid"})
        EXPECT_TRUE(raw.value(S(column)).isNull()) << column;
    for (const char *column : {"pac", "xml", "selloSat", "motivoCancelacion"})
        EXPECT_EQ(raw.toText(S(column)), QString()) << column;
    EXPECT_FALSE(raw.toBool(S("isProduction")));
    EXPECT_FALSE(raw.toBool(S("isCanceled")));

    expectSameFactura(*GetFactura(f.id), f);
    EXPECT_TRUE(Recorder().errors().isEmpty());
}

TEST_F(Facturas, filledInvoiceRoundTripsEveryField) {
    const int pago = newRow("INSERT INTO pagos_totales DEFAULT VALUES RETURNING id");
    const int vehiculo = newRow("INSERT INTO vehiculos DEFAULT VALUES RETURNING id");
    const int carta = newRow("INSERT INTO cartasPorte DEFAULT VALUES RETURNING id");
    TFactura f = filledFactura(pago, vehiculo, carta);
    f.id = InsertFactura(f);
    // Stamp and cancellation are written by their own operations, never by the insert.
    ASSERT_TRUE(UpdateTimbre(timbreOf(f.id, f.uuid.toString())));
    TCancelacion cancel;
    cancel.id = f.id;
    // A TCancelacion with only its id set still marks the invoice canceled, matching isCanceled in
    // filledFactura.
    ASSERT_TRUE(CancelFactura(cancel));

    expectSameFactura(*GetFactura(f.id), f);
    // The range covers only the leap day, and the invoice's time of 23:59:58 falls inside it.
    const TFacturas listed = GetFacturas(S("2024-02-29 00:00:00"), S("2024-02-29 23:59:59"), QString());
    ASSERT_EQ(listed.size(), 1);
    expectSameFactura(*listed[0], f);
    EXPECT_EQ(GetIdFacturaByUuid(f.uuid.toString()), f.id);
    // An unknown uuid gives -1 instead of throwing.
    EXPECT_EQ(GetIdFacturaByUuid(S("00000000-0000-0000-0000-000000000000")), -1);
    EXPECT_TRUE(f.ToString().contains(S("folio: 4294967295")));
    EXPECT_TRUE(f.ToString().contains(S("fechaExpedicion: 2024-02-29T23:59:58")));
}

TEST_F(Facturas, readsOfAMissingInvoiceFail) {
    EXPECT_THROW(GetFactura(999), DbKeyNotFound);
    EXPECT_THROW(GetTimbre(999), DbKeyNotFound);
    EXPECT_THROW(GetCancelacion(999), DbKeyNotFound);
}

TEST_F(Facturas, updateLeavesVersionExportationProviderStampAndCancellation) {
    TFactura f = filledFactura(QVariant(), QVariant(), QVariant());
    f.id = InsertFactura(f);
    const TTimbre timbre = timbreOf(f.id, S("11111111-2222-3333-4444-555555555555"));
    ASSERT_TRUE(UpdateTimbre(timbre));
    ASSERT_TRUE(CancelFactura(TCancelacion(f.id, false, QString(), QString(), QString(), S("02 - Sin relación"),
                                           QString(), S("<Acuse/>"), S("2024-03-02T09:00:00"))));

    // Fields that UpdateFactura must leave alone are changed together with fields it writes.
    // Version, exportation, pac, production, cancellation and uuid must stay as stored, while
    // serie, folio, total, date, issuer and user change.
    TFactura changed = f;
    changed.version = S("3.3");
    changed.exportacion = S("03");
    changed.pac = S("MF");
    changed.isProduction = false;
    changed.isCanceled = false;
    changed.uuid = S("99999999-9999-9999-9999-999999999999");
    changed.serie = S("B");
    changed.folio = 7;
    changed.total = Money::fromRaw(10000);
    changed.fechaExpedicion = at("2024-05-05 05:05:05");
    changed.idEmisor = QVariant();
    changed.nameUser = S("luis");
    ASSERT_TRUE(UpdateFactura(changed));

    const auto back = GetFactura(f.id);
    EXPECT_EQ(back->serie, S("B"));
    EXPECT_EQ(back->folio, 7u);
    EXPECT_EQ(back->total, Money::fromRaw(10000));
    EXPECT_EQ(back->fechaExpedicion, at("2024-05-05 05:05:05"));
    EXPECT_TRUE(back->idEmisor.isNull());
    EXPECT_EQ(back->nameUser, S("luis"));
    EXPECT_EQ(back->version, S("4.0"));
    // Exportation stays at filledFactura's "02" instead of taking the changed "03".
    EXPECT_EQ(back->exportacion, S("02"));
    EXPECT_EQ(back->pac, S("FK"));
    EXPECT_TRUE(back->isProduction);
    EXPECT_TRUE(back->isCanceled);
    EXPECT_EQ(back->uuid.toString(), S("11111111-2222-3333-4444-555555555555"));

    const auto t = GetTimbre(f.id);
    EXPECT_EQ(t->idFactura, f.id);
    EXPECT_EQ(t->uuid.toString(), timbre.uuid.toString());
    EXPECT_EQ(t->noCertificado, timbre.noCertificado);
    EXPECT_EQ(t->selloCfdi, timbre.selloCfdi);
    EXPECT_EQ(t->selloSat, timbre.selloSat);
    EXPECT_EQ(t->cadenaOriginal, timbre.cadenaOriginal);
    EXPECT_EQ(t->rfcProvCertif, timbre.rfcProvCertif);
    EXPECT_EQ(t->noCertificadoSat, timbre.noCertificadoSat);
    EXPECT_EQ(t->fechaTimbrado, timbre.fechaTimbrado);
    EXPECT_EQ(t->xml, timbre.xml);
    EXPECT_EQ(t->pac, S("FK"));
    EXPECT_TRUE(t->isProduction);

    const auto c = GetCancelacion(f.id);
    EXPECT_EQ(c->id, f.id);
    EXPECT_TRUE(c->isCanceled);
    EXPECT_EQ(c->rfcEmisor, S("EKU9003173C9"));
    EXPECT_EQ(c->rfcReceptor, S("XEXX010101000"));
    // The cancellation takes its RFCs from the invoice and its uuid from the stamp, not from the
    // uuid set on the changed record.
    EXPECT_EQ(c->uuid, S("11111111-2222-3333-4444-555555555555"));
    EXPECT_EQ(c->motivoCancelacion, S("02 - Sin relación"));
    EXPECT_EQ(c->folioSustitucion, QString());
    EXPECT_EQ(c->acuseCancelacion, S("<Acuse/>"));
    EXPECT_EQ(c->fechaCancelacion, S("2024-03-02T09:00:00"));
}

TEST_F(Facturas, cancellationKeepsTheReplacementFolio) {
    TFactura f;
    f.id = InsertFactura(f);
    // Only a stamped invoice has cancellation data to read: its uuid is text.
    EXPECT_THROW(GetCancelacion(f.id), DbConversionError);
    ASSERT_TRUE(UpdateTimbre(timbreOf(f.id, S("11111111-2222-3333-4444-555555555555"))));
    // A stamped invoice reads as not canceled until CancelFactura runs. The replacement folio
    // passed in then comes back unchanged.
    EXPECT_FALSE(GetCancelacion(f.id)->isCanceled);
    ASSERT_TRUE(CancelFactura(TCancelacion(f.id, true, QString(), QString(), QString(), S("01 - Con relación"),
                                           S("AAAAAAAA-0000-0000-0000-000000000001"), S("<Acuse/>"),
                                           S("2024-03-02T09:00:00"))));
    const auto c = GetCancelacion(f.id);
    EXPECT_TRUE(c->isCanceled);
    EXPECT_EQ(c->folioSustitucion, S("AAAAAAAA-0000-0000-0000-000000000001"));
    EXPECT_TRUE(GetFactura(f.id)->isCanceled);
}

// ---- The invoice search -----------------------------------------------------------

namespace {
// One search case gives range ends as database date text, the free text, whether only PPD invoices
// count, and the letters expected in order.
struct SearchCase {
    const char *name;
    const char *from;
    const char *to;
    const char *txt;
    bool ppdOnly;
    std::vector<char> expected; // invoices by letter, in the order they must come out
};

// Prints the case name, so gtest failure output says which case failed.
void PrintTo(const SearchCase &c, std::ostream *os) {
    *os << c.name;
}

class FacturaSearch : public NewDatabaseTest, public ::testing::WithParamInterface<SearchCase> {
protected:
    void SetUp() override {
        // The base SetUp runs first so the fresh database exists before rows are added.
        NewDatabaseTest::SetUp();
        // Inserted out of date order, so that id order and date order differ: C, A, D, B.
        add('C', "2024-03-31 23:59:59", 77, "ACME 50% SA DE CV", "AAA010101AAA", "PUE", QVariant(), "luis");
        add('A', "2024-03-01 00:00:00", 12, "PUBLICO EN GENERAL", "XAXX010101000", "PUE", QVariant(), "ana");
        add('D', "2024-04-01 00:00:00", 13, "ESCUELA KEMPER URGATE", "EKU9003173C9", "PPD", QVariant(), "ana");
        add('B', "2024-03-15 12:30:00", 14, "ESCUELA KEMPER URGATE", "EKU9003173C9", "PPD",
            S("5FB2822E-396D-4725-8521-CDC4BDD20CCF"), "ana");
    }
    void add(char letter, const char *date, uint32_t folio, const char *name, const char *rfc, const char *metodo,
             const QVariant &uuid, const char *user) {
        TFactura f;
        f.fechaExpedicion = at(date);
        f.folio = folio;
        f.nameReceptor = S(name);
        f.rfcReceptor = S(rfc);
        f.metodoPago = S(metodo);
        f.nameUser = S(user);
        const int id = InsertFactura(f);
        // Only B gets a stamp. A uuid search therefore finds only B, and a NULL uuid must not stop
        // other columns from matching.
        if (!uuid.isNull()) {
            ASSERT_TRUE(UpdateTimbre(timbreOf(id, uuid.toString())));
        }
        // Maps each new id to its letter, so results are checked by letter whatever ids the
        // database assigns.
        ids[id] = letter;
    }
    std::map<int, char> ids;
};
} // namespace

TEST_P(FacturaSearch, findsByRangeAndText) {
    const SearchCase &c = GetParam();
    // Both searches include both bounds and return results in id order, not date order.
    const TFacturas found =
        c.ppdOnly ? GetFacturasPPD(S(c.from), S(c.to), S(c.txt)) : GetFacturas(S(c.from), S(c.to), S(c.txt));
    std::vector<char> letters;
    for (const auto &f : found)
        letters.push_back(ids.at(f->id));
    EXPECT_EQ(letters, c.expected);
    EXPECT_TRUE(Recorder().errors().isEmpty());
}

// The cases cover bounds to the second, case-insensitive text, _ and % acting as wildcards,
// matches on folio, uuid, customer name and user, and the PPD filter. Each case name becomes its
// test name.
INSTANTIATE_TEST_SUITE_P(
    Cases, FacturaSearch,
    ::testing::Values(
        SearchCase{
            "bothEndsIncludedInIdOrder", "2024-03-01 00:00:00", "2024-03-31 23:59:59", "", false, {'C', 'A', 'B'}},
        SearchCase{"lowerBoundIsTheFirstSecond", "2024-03-01 00:00:01", "2024-03-31 23:59:59", "", false, {'C', 'B'}},
        SearchCase{"upperBoundIsTheLastSecond", "2024-03-01 00:00:00", "2024-03-31 23:59:58", "", false, {'A', 'B'}},
        SearchCase{
            "lowerCaseFindsUpperCase", "2024-03-01 00:00:00", "2024-04-30 23:59:59", "eku9003", false, {'D', 'B'}},
        SearchCase{
            "underscoreIsAnyOneCharacter", "2024-03-01 00:00:00", "2024-04-30 23:59:59", "EKU_003", false, {'D', 'B'}},
        SearchCase{"percentIsAnyRun", "2024-03-01 00:00:00", "2024-03-31 23:59:59", "ESC%URG", false, {'B'}},
        SearchCase{"percentAloneMatchesAll", "2024-03-01 00:00:00", "2024-03-31 23:59:59", "%", false, {'C', 'A', 'B'}},
        SearchCase{"folioAsText", "2024-01-01 00:00:00", "2024-12-31 23:59:59", "77", false, {'C'}},
        SearchCase{"uuidPart", "2024-01-01 00:00:00", "2024-12-31 23:59:59", "cdc4bdd", false, {'B'}},
        SearchCase{"nullUuidDoesNotHideAMatch", "2024-01-01 00:00:00", "2024-12-31 23:59:59", "publico", false, {'A'}},
        SearchCase{"userName", "2024-01-01 00:00:00", "2024-12-31 23:59:59", "luis", false, {'C'}},
        SearchCase{"nothingMatches", "2024-01-01 00:00:00", "2024-12-31 23:59:59", "zzz", false, {}},
        SearchCase{"ppdOnly", "2024-03-01 00:00:00", "2024-03-31 23:59:59", "", true, {'B'}},
        SearchCase{"ppdWithText", "2024-01-01 00:00:00", "2024-12-31 23:59:59", "kemper", true, {'D', 'B'}}),
    [](const ::testing::TestParamInfo<SearchCase> &info) { return std::string(info.param.name); });

// ---- Deleting an invoice ------------------------------------------------------------

namespace {
enum class Complement { None, Pago, Vehiculo, CartaPorte };
const char *kindName(Complement kind) {
    switch (kind) {
    case Complement::None:
        return "none";
    case Complement::Pago:
        return "pago";
    case Complement::Vehiculo:
        return "vehiculo";
    case Complement::CartaPorte:
        return "cartaPorte";
    }
    // Reached only for a value outside the enum.
    return "";
}
void PrintTo(Complement kind, std::ostream *os) {
    *os << kindName(kind);
}

// Ids of one stored invoice and of its complement, with -1 when there is none.
struct Stored {
    int factura = -1;
    int complement = -1;
};

// Stored invoices keep default fields apart from serie, which tells the two invoices of one test
// apart.
class FacturaDelete : public NewDatabaseTest, public ::testing::WithParamInterface<Complement> {
protected:
    // An invoice with two lines and, for the kind under test, its own complement with children.
    Stored store(Complement kind, const char *serie) {
        Stored s;
        TFactura f;
        f.serie = S(serie);
        // Pago gets one payment row and CartaPorte one location row and one goods row. Vehiculo
        // has no children.
        switch (kind) {
        case Complement::None:
            break;
        case Complement::Pago:
            s.complement = newRow("INSERT INTO pagos_totales DEFAULT VALUES RETURNING id");
            newRow("INSERT INTO pagos (id_pagoTotales) VALUES (:id) RETURNING id", {s.complement});
            f.idPagoTotales = s.complement;
            break;
        case Complement::Vehiculo:
            s.complement = newRow("INSERT INTO vehiculos DEFAULT VALUES RETURNING id");
            f.idVehiculo = s.complement;
            break;
        case Complement::CartaPorte:
            s.complement = newRow("INSERT INTO cartasPorte DEFAULT VALUES RETURNING id");
            newRow("INSERT INTO ubicacionesCP (id_cartaPorte) VALUES (:id) RETURNING id", {s.complement});
            newRow("INSERT INTO mercanciasCP (id_cartaPorte) VALUES (:id) RETURNING id", {s.complement});
            f.idCartaPorte = s.complement;
            break;
        }
        s.factura = InsertFactura(f);
        for (int i = 0; i < 2; ++i) {
            TConcepto line;
            line.idFactura = s.factura;
            InsertConcepto(line);
        }
        return s;
    }

    // Rows that belong to one invoice: itself, its lines and its complement with children.
    int rowsOf(const Stored &s, Complement kind) {
        int n = count("SELECT COUNT(*) FROM facturas WHERE id = :id", {s.factura}) +
                count("SELECT COUNT(*) FROM conceptos WHERE id_factura = :id", {s.factura});
        switch (kind) {
        case Complement::None:
            break;
        case Complement::Pago:
            n += count("SELECT COUNT(*) FROM pagos_totales WHERE id = :id", {s.complement}) +
                 count("SELECT COUNT(*) FROM pagos WHERE id_pagoTotales = :id", {s.complement});
            break;
        case Complement::Vehiculo:
            n += count("SELECT COUNT(*) FROM vehiculos WHERE id = :id", {s.complement});
            break;
        case Complement::CartaPorte:
            n += count("SELECT COUNT(*) FROM cartasPorte WHERE id = :id", {s.complement}) +
                 count("SELECT COUNT(*) FROM ubicacionesCP WHERE id_cartaPorte = :id", {s.complement}) +
                 count("SELECT COUNT(*) FROM mercanciasCP WHERE id_cartaPorte = :id", {s.complement});
            break;
        }
        return n;
    }
};

// Counts match what store writes. The invoice and two lines give 3; Pago adds totals and one
// payment for 5, Vehiculo adds the vehicle for 4, and CartaPorte adds the letter, a location and a
// goods row for 6.
int expectedRows(Complement kind) {
    switch (kind) {
    case Complement::None:
        return 3;
    case Complement::Pago:
        return 5;
    case Complement::Vehiculo:
        return 4;
    case Complement::CartaPorte:
        return 6;
    }
    return 0;
}
} // namespace

TEST_P(FacturaDelete, removesTheInvoiceItsLinesAndItsComplementOnly) {
    const Complement kind = GetParam();
    const Stored first = store(kind, "A");
    const Stored second = store(kind, "B");
    // A second invoice with its own complement shows the delete does not spill over.
    ASSERT_EQ(rowsOf(first, kind), expectedRows(kind));

    EXPECT_TRUE(DeleteFactura(first.factura));
    EXPECT_EQ(rowsOf(first, kind), 0);
    EXPECT_EQ(rowsOf(second, kind), expectedRows(kind));
    EXPECT_EQ(GetFactura(second.factura)->serie, S("B"));
    EXPECT_TRUE(Recorder().errors().isEmpty());
}

// A separate fixture, so its instances can leave out Complement::None.
class FacturaDeleteShared : public FacturaDelete {};

TEST_P(FacturaDeleteShared, aComplementSharedWithAnotherInvoiceStays) {
    const Complement kind = GetParam();
    const Stored first = store(kind, "A");
    // The copy points at the same complement but gets no lines, so after the delete it counts two
    // rows fewer than expectedRows.
    TFactura other = *GetFactura(first.factura);
    other.serie = S("B");
    const int otherId = InsertFactura(other);

    EXPECT_TRUE(DeleteFactura(first.factura));
    EXPECT_EQ(count("SELECT COUNT(*) FROM facturas WHERE id = :id", {first.factura}), 0);
    EXPECT_EQ(GetFactura(otherId)->serie, S("B"));
    EXPECT_EQ(rowsOf(Stored{otherId, first.complement}, kind), expectedRows(kind) - 2);
}

// Shared by both suites, so instance names read as the complement kind.
const auto kindParamName = [](const ::testing::TestParamInfo<Complement> &info) {
    return std::string(kindName(info.param));
};
INSTANTIATE_TEST_SUITE_P(Kinds, FacturaDelete,
                         ::testing::Values(Complement::None, Complement::Pago, Complement::Vehiculo,
                                           Complement::CartaPorte),
                         kindParamName);
// None is left out, because an invoice without a complement has nothing to share.
INSTANTIATE_TEST_SUITE_P(Kinds, FacturaDeleteShared,
                         ::testing::Values(Complement::Pago, Complement::Vehiculo, Complement::CartaPorte),
                         kindParamName);

TEST_F(Facturas, deletingAMissingInvoiceChangesNothing) {
    TFactura f;
    f.id = InsertFactura(f);
    // An id that does not exist is not an error: DeleteFactura returns true and removes nothing.
    EXPECT_TRUE(DeleteFactura(f.id + 100));
    EXPECT_EQ(count("SELECT COUNT(*) FROM facturas"), 1);
}

TEST_F(Facturas, aFailedDeleteRollsBackWhole) {
    const int vehiculo = newRow("INSERT INTO vehiculos DEFAULT VALUES RETURNING id");
    TFactura f;
    f.idVehiculo = vehiculo;
    f.id = InsertFactura(f);
    TConcepto line;
    line.idFactura = f.id;
    InsertConcepto(line);
    // A trigger stands in for a failing disk or lock at the last step.
    ASSERT_TRUE(ExecSql(S("CREATE TRIGGER refuse BEFORE DELETE ON vehiculos BEGIN SELECT RAISE(ABORT, 'no'); END")));

    // DeleteFactura returns false and records exactly one save error, and the invoice and its line
    // are both still there.
    EXPECT_FALSE(DeleteFactura(f.id));
    EXPECT_EQ(Recorder().errors(), QStringList{DbText::SaveError});
    EXPECT_EQ(count("SELECT COUNT(*) FROM facturas WHERE id = :id", {f.id}), 1);
    EXPECT_EQ(count("SELECT COUNT(*) FROM conceptos WHERE id_factura = :id", {f.id}), 1);
}

TEST_F(Facturas, idsOfDeletedInvoicesAreNotReused) {
    TFactura f;
    const int first = InsertFactura(f);
    TConcepto line;
    line.idFactura = first;
    InsertConcepto(line);
    ASSERT_TRUE(DeleteFactura(first));
    const int second = InsertFactura(f);
    // The new id is higher than the deleted one and picks up none of its lines.
    EXPECT_GT(second, first);
    EXPECT_TRUE(GetConceptos(second).isEmpty());
}
