/*
 * Tests the customer (receptor) and product (articulo) stores on a fresh database. It covers
 * insert, read, update and delete round trips, exact lookups by RFC or code that can exclude one
 * id, and text searches. Each fixture's add helper inserts a row with fixed filler values and
 * returns its id. Customer searches run as a parameterised suite whose cases pin down wildcard,
 * case and ordering rules. The delete tests check which dependent rows go with a customer or
 * product and which invoice data stays.
 */
#include <gtest/gtest.h>

#include "records/Articulo.h"
#include "records/Factura.h"
#include "records/Receptor.h"
#include "storage/database.h"
#include "tests/DbFixture.h"

namespace {
// Decodes the literal as UTF-8 so names such as Ñandú arrive as the intended characters.
QString S(const char *text) {
    return QString::fromUtf8(text);
}

class Receptores : public NewDatabaseTest {
protected:
    // Every customer from add has regime id 1; only the name, RFC, domicilio and email vary.
    int add(const char *name, const char *rfc, const char *domicilio, const char *email = "") {
        return InsertReceptor(TReceptor(-1, S(name), S(rfc), 1, S(domicilio), S(email)));
    }
};

} // namespace

TEST_F(Receptores, insertReadUpdateDelete) {
    TReceptor r(-1, S("Ferretería Ñandú"), S("FEÑ010101AB1"), 3, S("06600"), S("compras@example.com"));
    r.id = InsertReceptor(r);
    auto back = GetReceptor(r.id);
    EXPECT_EQ(back->id, r.id);
    EXPECT_EQ(back->nameReceptor, r.nameReceptor);
    EXPECT_EQ(back->rfc, r.rfc);
    EXPECT_EQ(back->idRegimen, 3);
    EXPECT_EQ(back->domicilioFiscal, r.domicilioFiscal);
    EXPECT_EQ(back->email, r.email);
    EXPECT_EQ(GetEmailReceptor(r.id), S("compras@example.com"));

    r.email = S("otro@example.com");
    r.idRegimen = 5;
    ASSERT_TRUE(UpdateReceptor(r));
    EXPECT_EQ(GetReceptor(r.id)->idRegimen, 5);
    EXPECT_EQ(GetEmailReceptor(r.id), S("otro@example.com"));

    // After the delete, the two getters fail differently: GetReceptor throws DbKeyNotFound and
    // GetEmailReceptor throws DbConversionError.
    ASSERT_TRUE(DeleteReceptor(r.id));
    EXPECT_THROW(GetReceptor(r.id), DbKeyNotFound);
    EXPECT_THROW(GetEmailReceptor(r.id), DbConversionError);
}

// RFC lookup is exact and case-sensitive, with no prefix match; a miss returns -1 and records no
// error.
TEST_F(Receptores, rfcLookupsAreExact) {
    const int id = add("Cliente", "AAA010101AAA", "01000");
    EXPECT_EQ(GetIdReceptorByRfc(S("AAA010101AAA")), id);
    EXPECT_EQ(GetIdReceptorByRfc(S("aaa010101aaa")), -1);
    EXPECT_EQ(GetIdReceptorByRfc(S("AAA010101AA")), -1);
    EXPECT_TRUE(Recorder().errors().isEmpty());

    // The second argument excludes that id. The only match is row id itself, so the check stays
    // false until a second customer with the same RFC exists.
    EXPECT_TRUE(ExistsRfcReceptor(S("AAA010101AAA"), -1));
    EXPECT_FALSE(ExistsRfcReceptor(S("AAA010101AAA"), id));
    EXPECT_FALSE(ExistsRfcReceptor(S("aaa010101aaa"), -1));
    add("Cliente dos", "AAA010101AAA", "01000");
    EXPECT_TRUE(ExistsRfcReceptor(S("AAA010101AAA"), id));
}

// A new database already holds rows with ids 0 and 1. Row 0 is listed only when the second
// argument is true; row 1 appears in both lists.
TEST_F(Receptores, testCustomerIsListedOnlyWithTestRows) {
    QList<int> withTest, withoutTest;
    for (const auto &r : GetReceptores(QString(), true))
        withTest << r->id;
    for (const auto &r : GetReceptores(QString(), false))
        withoutTest << r->id;
    EXPECT_TRUE(withTest.contains(0));
    EXPECT_TRUE(withTest.contains(1));
    EXPECT_FALSE(withoutTest.contains(0));
    EXPECT_TRUE(withoutTest.contains(1));
}

namespace {
// name becomes the googletest case name and is all that PrintTo shows; txt is the search text.
struct LikeCase {
    const char *name;
    const char *txt;
    QStringList expected; // ordered by name
};

void PrintTo(const LikeCase &c, std::ostream *os) {
    *os << c.name;
}

class ReceptorSearch : public Receptores, public ::testing::WithParamInterface<LikeCase> {
protected:
    // Adds four rows whose names mix lowercase, uppercase, accented and percent-sign text.
    void SetUp() override {
        Receptores::SetUp();
        // Customer 0 and 1 stay out of these cases: only ids above 1 are compared.
        add("Zapatería Ávila", "ZAV900101AB1", "44100");
        add("abarrotes la esquina", "AES850505XY2", "06600");
        add("Descuentos 100% SA", "DES010101ZZ9", "64000");
        add("ÁRBOL Y FLOR", "AYF010101QQ1", "06600");
    }
};
} // namespace

// Collects names in the order GetReceptores returns them, so each case checks ordering as well as
// matching.
TEST_P(ReceptorSearch, matchesNameRfcOrDomicile) {
    const LikeCase &c = GetParam();
    QStringList found;
    for (const auto &r : GetReceptores(S(c.txt), false))
        if (r->id > 1)
            found << r->nameReceptor;
    EXPECT_EQ(found, c.expected);
}

// An empty search orders names by code point: uppercase D and Z, then lowercase a, then Á. ASCII
// letters match ignoring case, but Á and á do not. An underscore stands for one character (the í
// in Zapatería), and % stands for any run, so 100%SA matches 100% SA.
INSTANTIATE_TEST_SUITE_P(Cases, ReceptorSearch,
                         ::testing::Values(LikeCase{"emptyListsAllByName",
                                                    "",
                                                    {S("Descuentos 100% SA"), S("Zapatería Ávila"),
                                                     S("abarrotes la esquina"), S("ÁRBOL Y FLOR")}},
                                           LikeCase{"asciiLettersIgnoreCase", "ESQUINA", {S("abarrotes la esquina")}},
                                           LikeCase{"insideTheRfc", "850505", {S("abarrotes la esquina")}},
                                           LikeCase{
                                               "domicile", "06600", {S("abarrotes la esquina"), S("ÁRBOL Y FLOR")}},
                                           LikeCase{"underscoreIsOneCharacter", "Zapater_a", {S("Zapatería Ávila")}},
                                           LikeCase{"percentIsAWildcard", "100%SA", {S("Descuentos 100% SA")}},
                                           LikeCase{"nonAsciiSameCase", "Ávila", {S("Zapatería Ávila")}},
                                           LikeCase{"nonAsciiOtherCaseDoesNotMatch", "ávila", {}}),
                         [](const ::testing::TestParamInfo<LikeCase> &info) { return std::string(info.param.name); });

// Deleting the customer removes its receptor_ubicaciones rows. The invoice stays and still holds
// the customer's RFC after the customer is gone.
TEST_F(Receptores, deletingACustomerTakesItsLocationsAndLeavesItsInvoices) {
    const int id = add("Con domicilios", "CDO010101AA1", "06600");
    ASSERT_TRUE(ExecSql(S("INSERT INTO receptor_ubicaciones (id_receptor) VALUES (:id)"), {id}));
    TFactura f;
    f.rfcReceptor = S("CDO010101AA1");
    const int factura = InsertFactura(f);

    ASSERT_TRUE(DeleteReceptor(id));
    EXPECT_EQ(QueryValue(S("SELECT COUNT(*) FROM receptor_ubicaciones WHERE id_receptor = :id"), {id}).toInt(), 0);
    EXPECT_EQ(GetFactura(factura)->rfcReceptor, S("CDO010101AA1"));
}

// ---- Products -------------------------------------------------------------------------

namespace {
class Articulos : public NewDatabaseTest {
protected:
    // A price of 11600 raw is 1.16 and an iva of 1600 raw is 0.16, with isIva set. clave defaults
    // to 01010101 unless a test needs a searchable one.
    int add(const char *codigo, const char *name, const char *clave = "01010101") {
        return InsertArticulo(TArticulo(-1, S(codigo), S(clave), S("H87"), S("Pieza"), S(name), Money::fromRaw(11600),
                                        true, Money::fromRaw(1600)));
    }
};
} // namespace

TEST_F(Articulos, insertReadUpdateDelete) {
    TArticulo a(-1, S("TOR-1/4"), S("31161500"), S("H87"), S("Pieza"), S("Tornillo 1/4\""), Money::fromRaw(23456), true,
                Money::fromRaw(800));
    a.id = InsertArticulo(a);
    auto back = GetArticulo(a.id);
    EXPECT_EQ(back->id, a.id);
    EXPECT_EQ(back->codigo, a.codigo);
    EXPECT_EQ(back->claveProdServ, a.claveProdServ);
    EXPECT_EQ(back->claveUnidad, a.claveUnidad);
    EXPECT_EQ(back->unidad, a.unidad);
    EXPECT_EQ(back->nameArticulo, a.nameArticulo);
    EXPECT_EQ(back->precio, Money::fromRaw(23456));
    EXPECT_TRUE(back->isIva);
    EXPECT_EQ(back->iva, Money::fromRaw(800));

    // Changes iva, isIva and precio together, so the update must write each of them.
    a.iva = Money::fromRaw(1600);
    a.isIva = false;
    a.precio = Money::fromRaw(1);
    ASSERT_TRUE(UpdateArticulo(a));
    back = GetArticulo(a.id);
    EXPECT_EQ(back->iva, Money::fromRaw(1600));
    // The iva column holds the decimal value, raw divided by 10000, so 1600 raw is stored as 0.16.
    EXPECT_EQ(QueryValue(S("SELECT iva FROM articulos WHERE id = :id"), {a.id}).toDouble(), 0.16);
    EXPECT_FALSE(back->isIva);
    EXPECT_EQ(back->precio, Money::fromRaw(1));

    ASSERT_TRUE(DeleteArticulo(a.id));
    EXPECT_THROW(GetArticulo(a.id), DbKeyNotFound);
}

TEST_F(Articulos, codeLookups) {
    const int id = add("A-1", "Martillo");
    EXPECT_EQ(GetIdArticuloByCodigo(S("A-1")), id);
    EXPECT_EQ(GetIdArticuloByCodigo(S("a-1")), -1);
    EXPECT_EQ(GetIdArticuloByCodigo(S("B-2")), -1);
    // The second argument excludes that id. Here the code's only owner is id itself, so the result
    // is empty; -1 excludes nothing and returns Martillo.
    EXPECT_EQ(GetNameArticuloByCodigo(S("A-1"), id), QString());
    EXPECT_EQ(GetNameArticuloByCodigo(S("A-1"), -1), S("Martillo"));
    EXPECT_EQ(GetNameArticuloByCodigo(S("B-2"), -1), QString());
    EXPECT_TRUE(Recorder().errors().isEmpty());
}

TEST_F(Articulos, listIsNarrowedByTextAndOrderedByName) {
    add("C-3", "Pinzas");
    add("A-1", "Martillo", "27111602");
    add("B-2", "Desarmador");
    const auto codes = [](const TArticulos &list) {
        QStringList out;
        for (const auto &a : list)
            out << a->codigo;
        return out;
    };
    // Rows come back ordered by name (Desarmador, Martillo, Pinzas), so the codes read B-2, A-1,
    // C-3 rather than insertion or code order.
    EXPECT_EQ(codes(GetArticulos(QString())), (QStringList{S("B-2"), S("A-1"), S("C-3")}));
    // The text matches name, code or clave, ignoring ASCII case. _-_ matches all three codes
    // because each underscore stands for any one character.
    EXPECT_EQ(codes(GetArticulos(S("martillo"))), QStringList{S("A-1")});
    EXPECT_EQ(codes(GetArticulos(S("c-3"))), QStringList{S("C-3")});
    EXPECT_EQ(codes(GetArticulos(S("271116"))), QStringList{S("A-1")});
    EXPECT_EQ(codes(GetArticulos(S("_-_"))).size(), 3);
}

// The invoice and its line are inserted by raw SQL. After the product is deleted, the line with
// code A-1 still exists.
TEST_F(Articulos, deletingAProductLeavesInvoiceLines) {
    const int id = add("A-1", "Martillo");
    ASSERT_TRUE(ExecSql(S("INSERT INTO facturas DEFAULT VALUES")));
    ASSERT_TRUE(ExecSql(S("INSERT INTO conceptos (id_factura, noIdentificacion, descripcion) SELECT MAX(id), 'A-1', "
                          "'Martillo' FROM facturas")));
    ASSERT_TRUE(DeleteArticulo(id));
    EXPECT_EQ(QueryValue(S("SELECT COUNT(*) FROM conceptos WHERE noIdentificacion = 'A-1'")).toInt(), 1);
}
