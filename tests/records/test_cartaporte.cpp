/*
 * Tests the Carta Porte store against a fresh database from NewDatabaseTest: the header record,
 * its locations, its goods, the quantities of each goods item per destination, and its customs
 * regimes. The helpers fill every field with a value tied to a tag, so a round-trip comparison
 * exposes any misplaced or dropped column; insertTrip builds a complete tree. The tests cover
 * insert and read round trips, an update that leaves version and idCCP alone, exceptions and error
 * boxes for missing keys and foreign-key failures, read order, the idDestino derived from the
 * location, and cascading deletes.
 */
#include <gtest/gtest.h>
#include <ostream>

#include "records/CartaPorte.h"
#include "storage/database.h"
#include "tests/DbFixture.h"

// gtest uses these PrintTo overloads to show a record through its ToString text when an EXPECT_EQ
// on records fails.
inline void PrintTo(const TCartaPorte &r, std::ostream *os) {
    *os << r.ToString().toStdString();
}
inline void PrintTo(const TUbicacionCP &r, std::ostream *os) {
    *os << r.ToString().toStdString();
}
inline void PrintTo(const TMercanciaCP &r, std::ostream *os) {
    *os << r.ToString().toStdString();
}
inline void PrintTo(const TCantidadTransportaCP &r, std::ostream *os) {
    *os << r.ToString().toStdString();
}
inline void PrintTo(const TRegimenAduaneroCP &r, std::ostream *os) {
    *os << r.ToString().toStdString();
}

namespace {
// Every text field gets a value of its own (tag makes two records differ everywhere), so a
// column written into the wrong place or left out shows up.
TCartaPorte fullCartaPorte(const QString &tag) {
    // For example, t("pais") with tag "a" gives "pais-a".
    auto t = [&tag](const char *name) { return QLatin1String(name) + QLatin1Char('-') + tag; };
    // k is 1 for "a" and 2 for any other tag, so the numeric fields differ too: totalDistRec raw
    // 1234567 against 2469134, and anioModeloVM 2020 against 2021.
    const int k = tag == QStringLiteral("a") ? 1 : 2;
    // The initializer is positional, so its order must follow TCartaPorte's field order exactly;
    // -1 is the id before insert.
    return TCartaPorte{-1,
                       t("version"),
                       t("idCCP"),
                       Money::fromRaw(1234567 * k),
                       QStringLiteral("Sí") + tag,
                       t("poloOrigen"),
                       t("poloDestino"),
                       QStringLiteral("Sí") + tag + tag,
                       t("entradaSalida"),
                       t("pais"),
                       t("via"),
                       Money::fromRaw(98765 * k),
                       t("unidadPeso"),
                       300 * k,
                       t("tipoFigura"),
                       t("rfcFigura"),
                       QStringLiteral("José Núñez ") + tag,
                       t("numLicencia"),
                       t("calleFigura"),
                       t("extFigura"),
                       t("intFigura"),
                       t("coloniaFigura"),
                       t("municipioFigura"),
                       t("estadoFigura"),
                       t("paisFigura"),
                       t("cpFigura"),
                       t("permSCT"),
                       t("numPermisoSCT"),
                       t("configVehicular"),
                       Money::fromRaw(35000 * k),
                       t("placaVM"),
                       uint16_t(2019 + k),
                       t("aseguraRespCivil"),
                       t("polizaRespCivil"),
                       t("aseguraMedAmbiente"),
                       t("polizaMedAmbiente"),
                       t("subTipoRem"),
                       t("placa"),
                       t("subTipoRem2"),
                       t("placa2")};
}

// distancia is a raw Money value; judging by the debug texts below, raw 25000 prints as 2.5, so
// 150000 stands for 15.
TUbicacionCP ubicacion(int idCartaPorte, const QString &tipo, const QString &idUbicacion, qint64 distancia) {
    return TUbicacionCP{-1,
                        idCartaPorte,
                        tipo,
                        idUbicacion,
                        QStringLiteral("EKU9003173C9"),
                        QStringLiteral("ESCUELA KEMPER URGATE ") + idUbicacion,
                        QStringLiteral("2024-05-01T10:30:00"),
                        Money::fromRaw(distancia),
                        QStringLiteral("Calle ") + idUbicacion,
                        QStringLiteral("10"),
                        QStringLiteral("B"),
                        QStringLiteral("0002"),
                        QStringLiteral("053"),
                        QStringLiteral("MIC"),
                        QStringLiteral("MEX"),
                        QStringLiteral("58000")};
}

// Every goods item gets the same fields apart from its description, which is what tells the rows
// apart.
TMercanciaCP mercancia(int idCartaPorte, const QString &descripcion) {
    return TMercanciaCP{-1,
                        idCartaPorte,
                        QStringLiteral("10101500"),
                        descripcion,
                        Money::fromRaw(25000),
                        QStringLiteral("H87"),
                        QStringLiteral("Pieza"),
                        Money::fromRaw(1234567),
                        QStringLiteral("Sí"),
                        QStringLiteral("1005"),
                        QStringLiteral("4H2"),
                        QStringLiteral("05"),
                        QStringLiteral("Otra materia")};
}

// Runs a single-value query and reads the result as an int; it is used for COUNT(*) checks.
int count(const QString &sql, const QVariantList &params = {}) {
    return QueryValue(sql, params).toInt();
}

// An invoice row pointing to the Carta Porte, written by hand so these tests need no
// invoice store.
int insertFacturaWithCartaPorte(int idCartaPorte) {
    // RETURNING id hands back the new row's id, so the caller can look the invoice up later.
    return QueryValue(QStringLiteral("INSERT INTO facturas (id_cartaPorte) VALUES (:id) RETURNING id"), {idCartaPorte})
        .toInt();
}

// A Carta Porte with an origin, two destinations, two goods, a quantity of each goods item
// to each destination and two customs regimes.
struct Trip {
    // Each id is the value returned by the matching insert, or -1 until then.
    int idCartaPorte = -1;
    int origen = -1, destino1 = -1, destino2 = -1;
    int mercancia1 = -1, mercancia2 = -1;
};

Trip insertTrip(const QString &tag) {
    Trip t;
    t.idCartaPorte = InsertCartaPorte(fullCartaPorte(tag));
    t.origen = InsertUbicacionCP(ubicacion(t.idCartaPorte, QStringLiteral("Origen"), QStringLiteral("OR000001"), 0));
    t.destino1 =
        InsertUbicacionCP(ubicacion(t.idCartaPorte, QStringLiteral("Destino"), QStringLiteral("DE000001"), 150000));
    t.destino2 =
        InsertUbicacionCP(ubicacion(t.idCartaPorte, QStringLiteral("Destino"), QStringLiteral("DE000002"), 275000));
    t.mercancia1 = InsertMercanciaCP(mercancia(t.idCartaPorte, QStringLiteral("Tornillos ") + tag));
    t.mercancia2 = InsertMercanciaCP(mercancia(t.idCartaPorte, QStringLiteral("Tuercas ") + tag));
    // Two goods to two destinations gives four quantity rows per trip. Each cantidad is raw 10000
    // plus the location id, so a row's amount tells which destination it belongs to. idDestino is
    // left empty because reads derive it from the location.
    for (int m : {t.mercancia1, t.mercancia2})
        for (int u : {t.destino1, t.destino2})
            InsertCantidadTransportaCP(
                TCantidadTransportaCP{-1, m, u, QStringLiteral("OR000001"), QString(), Money::fromRaw(10000 + u)});
    // Only the catalogue ids 1 and 2 are given; clave and descripcion stay empty because reads
    // take them from the catalogue.
    InsertRegimenAduaneroCP(TRegimenAduaneroCP{-1, t.idCartaPorte, 1, QString(), QString()});
    InsertRegimenAduaneroCP(TRegimenAduaneroCP{-1, t.idCartaPorte, 2, QString(), QString()});
    return t;
}

using CartaPorteStore = NewDatabaseTest;
} // namespace

TEST_F(CartaPorteStore, everyHeaderFieldRoundTrips) {
    TCartaPorte rec = fullCartaPorte(QStringLiteral("a"));
    const int id = InsertCartaPorte(rec);
    // The insert returns the new id and does not write it into the record, so the id is copied in
    // by hand before comparing.
    EXPECT_EQ(rec.id, -1) << "the insert leaves the record alone";
    rec.id = id;

    const auto read = GetCartaPorte(id);
    EXPECT_EQ(*read, rec);
    // "Sí" plus tag "a" gives "Sía".
    EXPECT_EQ(read->registroIstmo, QStringLiteral("Sía"));
    EXPECT_EQ(read->numTotalMercancias, 300);
    // 2019 + k with k = 1 gives 2020.
    EXPECT_EQ(read->anioModeloVM, 2020);
    EXPECT_EQ(read->pesoBrutoVehicular, Money::fromRaw(35000));
    EXPECT_TRUE(Recorder().errors().isEmpty());
}

TEST_F(CartaPorteStore, updateWritesEverythingButVersionAndIdCCP) {
    const TCartaPorte a = fullCartaPorte(QStringLiteral("a"));
    const int id = InsertCartaPorte(a);
    // A second row built from the same record shows that the update changes only the row whose id
    // it is given.
    const int other = InsertCartaPorte(a);

    TCartaPorte b = fullCartaPorte(QStringLiteral("b"));
    b.id = id;
    ASSERT_TRUE(UpdateCartaPorte(b));

    TCartaPorte expected = b;
    // b's version and idCCP are not written by the update, so the row keeps a's values for those
    // two fields.
    expected.version = a.version;
    expected.idCCP = a.idCCP;
    EXPECT_EQ(*GetCartaPorte(id), expected);

    TCartaPorte untouched = a;
    untouched.id = other;
    EXPECT_EQ(*GetCartaPorte(other), untouched);
}

TEST_F(CartaPorteStore, missingRowsAndFailedInsertsThrow) {
    // Reading an id that does not exist throws; it does not return null.
    EXPECT_THROW(GetCartaPorte(999), DbKeyNotFound);
    EXPECT_THROW(GetUbicacionCP(999), DbKeyNotFound);

    // The foreign keys refuse children of a Carta Porte that does not exist: the layer shows
    // its box and the missing id stops the save.
    EXPECT_THROW(InsertUbicacionCP(ubicacion(999, QStringLiteral("Origen"), QStringLiteral("OR000001"), 0)),
                 DbConversionError);
    EXPECT_THROW(InsertMercanciaCP(mercancia(999, QStringLiteral("x"))), DbConversionError);
    const int id = InsertCartaPorte(fullCartaPorte(QStringLiteral("a")));
    // Both the goods id and the location id are 999, and neither row exists.
    EXPECT_THROW(InsertCantidadTransportaCP(TCantidadTransportaCP{-1, 999, 999, QString(), QString(), Money()}),
                 DbConversionError);
    // The Carta Porte id here is valid, so the failure can only come from the regime catalogue id
    // 999.
    EXPECT_THROW(InsertRegimenAduaneroCP(TRegimenAduaneroCP{-1, id, 999, QString(), QString()}), DbConversionError);
    // The four failed inserts each record one DbText::Error, and the two failed reads record none,
    // giving four in all.
    EXPECT_EQ(Recorder().errors(), QStringList(4, DbText::Error));
}

TEST_F(CartaPorteStore, locationsComeBackInInsertionOrderWithEveryField) {
    const int id = InsertCartaPorte(fullCartaPorte(QStringLiteral("a")));
    const int otherCp = InsertCartaPorte(fullCartaPorte(QStringLiteral("b")));
    // DE000002 is written before DE000001, so the read order proves insertion order rather than
    // sorting by idUbicacion.
    QList<TUbicacionCP> written = {
        ubicacion(id, QStringLiteral("Origen"), QStringLiteral("OR000001"), 0),
        ubicacion(id, QStringLiteral("Destino"), QStringLiteral("DE000002"), 1234567),
        ubicacion(id, QStringLiteral("Destino"), QStringLiteral("DE000001"), 5),
    };
    // A location of another Carta Porte is written first, and it must not appear in the list read
    // for id.
    InsertUbicacionCP(ubicacion(otherCp, QStringLiteral("Origen"), QStringLiteral("OR000009"), 0));
    for (TUbicacionCP &u : written)
        u.id = InsertUbicacionCP(u);

    const auto read = GetUbicacionesCP(id);
    ASSERT_EQ(read.size(), 3);
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(*read[i], written[i]);
    EXPECT_EQ(*GetUbicacionCP(written[1].id), written[1]);
    // An unknown Carta Porte id gives an empty list, not an exception.
    EXPECT_TRUE(GetUbicacionesCP(999).isEmpty());
}

TEST_F(CartaPorteStore, goodsRoundTripAndThreeHundredOfThemAreCounted) {
    TCartaPorte rec = fullCartaPorte(QStringLiteral("a"));
    rec.numTotalMercancias = 300;
    const int id = InsertCartaPorte(rec);
    QList<TMercanciaCP> written;
    {
        // The 300 inserts run inside one transaction, and commit must report success before
        // anything is read.
        TransactionScope tx;
        for (int i = 0; i < 300; ++i) {
            TMercanciaCP m = mercancia(id, QStringLiteral("Artículo %1").arg(i));
            // Each goods item gets its own quantity, raw 10000 + i, so a row read back in the
            // wrong order fails its comparison.
            m.cantidad = Money::fromRaw(10000 + i);
            m.id = InsertMercanciaCP(m);
            written << m;
        }
        ASSERT_TRUE(tx.commit());
    }

    const auto read = GetMercanciasCP(id);
    ASSERT_EQ(read.size(), 300);
    for (int i = 0; i < 300; ++i)
        EXPECT_EQ(*read[i], written[i]);
    // The header's numTotalMercancias reads back as 300, matching the number of goods rows
    // written.
    EXPECT_EQ(GetCartaPorte(id)->numTotalMercancias, 300);
}

TEST_F(CartaPorteStore, quantitiesTakeTheirDestinationFromTheLocation) {
    const Trip trip = insertTrip(QStringLiteral("a"));
    // A second trip puts four more quantity rows in the table, and the read must leave them out.
    insertTrip(QStringLiteral("b"));

    // idDestino has no column: what the record carries at the insert is not kept.
    const int extra = InsertCantidadTransportaCP(TCantidadTransportaCP{
        -1, trip.mercancia1, trip.destino2, QStringLiteral("OR000001"), QStringLiteral("XX999999"), Money::fromRaw(5)});

    const auto read = GetCantidadesTransportaCP(trip.idCartaPorte);
    // Four rows from insertTrip plus extra make 5; trip b's four rows are not included.
    ASSERT_EQ(read.size(), 5);
    for (const auto &c : read) {
        EXPECT_TRUE(c->idMercancia == trip.mercancia1 || c->idMercancia == trip.mercancia2);
        EXPECT_EQ(c->idDestino,
                  c->idUbicacion == trip.destino1 ? QStringLiteral("DE000001") : QStringLiteral("DE000002"));
        EXPECT_EQ(c->idOrigen, QStringLiteral("OR000001"));
    }
    // extra comes back last because it was written last.
    EXPECT_EQ(*read.last(), (TCantidadTransportaCP{extra, trip.mercancia1, trip.destino2, QStringLiteral("OR000001"),
                                                   QStringLiteral("DE000002"), Money::fromRaw(5)}));
    // The first row is mercancia1 to destino1, so its amount is raw 10000 plus destino1's id.
    EXPECT_EQ(read.first()->cantidad, Money::fromRaw(10000 + trip.destino1));

    const int bare = InsertCartaPorte(fullCartaPorte(QStringLiteral("a")));
    // A Carta Porte with no goods has no quantities.
    EXPECT_TRUE(GetCantidadesTransportaCP(bare).isEmpty());
}

TEST_F(CartaPorteStore, regimesCarryTheCatalogueTextAndGoWithTheirCatalogueRow) {
    const Trip trip = insertTrip(QStringLiteral("a"));
    auto read = GetRegimenesAduanerosCP(trip.idCartaPorte);
    ASSERT_EQ(read.size(), 2);
    EXPECT_EQ(read[0]->idCartaPorte, trip.idCartaPorte);
    EXPECT_EQ(read[0]->idRegimenAduanero, 1);
    // clave and descripcion were stored empty; these texts come from catalogue row 1.
    EXPECT_EQ(read[0]->clave, QStringLiteral("IMD"));
    EXPECT_EQ(read[0]->descripcion, QStringLiteral("Definitivo de importacion."));
    EXPECT_EQ(read[1]->clave, QStringLiteral("EXD"));

    // Deleting catalogue row 1 also removes the regime row of the Carta Porte that points to it.
    ASSERT_TRUE(ExecSql(QStringLiteral("DELETE FROM regimenesAduaneros WHERE id = 1")));
    read = GetRegimenesAduanerosCP(trip.idCartaPorte);
    ASSERT_EQ(read.size(), 1);
    EXPECT_EQ(read[0]->clave, QStringLiteral("EXD"));
    // The row itself is gone from the table; it is not merely hidden by a join.
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM regimenesAduanerosCP WHERE id_regimenAduanero = 1")), 0);

    // This removes every regime of the Carta Porte in one call.
    ASSERT_TRUE(DeleteRegimenesAduanerosCP(trip.idCartaPorte));
    EXPECT_TRUE(GetRegimenesAduanerosCP(trip.idCartaPorte).isEmpty());
}

TEST_F(CartaPorteStore, deletingTheCartaPorteTakesItsChildrenAndItsInvoice) {
    const Trip gone = insertTrip(QStringLiteral("a"));
    const Trip kept = insertTrip(QStringLiteral("b"));
    const int factura = insertFacturaWithCartaPorte(gone.idCartaPorte);
    const int otherFactura = insertFacturaWithCartaPorte(kept.idCartaPorte);

    // The checks below expect the delete to reach every child table and the invoice that points at
    // the Carta Porte.
    ASSERT_TRUE(DeleteCartaPorte(gone.idCartaPorte));

    const QVariantList cp = {gone.idCartaPorte};
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM cartasPorte WHERE id = :id"), cp), 0);
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM ubicacionesCP WHERE id_cartaPorte = :id"), cp), 0);
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM mercanciasCP WHERE id_cartaPorte = :id"), cp), 0);
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM regimenesAduanerosCP WHERE id_cartaPorte = :id"), cp), 0);
    // Quantities have no Carta Porte column, so they are checked through the deleted trip's goods
    // ids.
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM cantidadesTransportaCP WHERE id_mercancia IN (:a, :b)"),
                    {gone.mercancia1, gone.mercancia2}),
              0);
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM facturas WHERE id = :id"), {factura}), 0);

    // The kept trip is left whole: 3 locations, 4 quantities and 2 regimes.
    EXPECT_EQ(GetUbicacionesCP(kept.idCartaPorte).size(), 3);
    EXPECT_EQ(GetCantidadesTransportaCP(kept.idCartaPorte).size(), 4);
    EXPECT_EQ(GetRegimenesAduanerosCP(kept.idCartaPorte).size(), 2);
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM facturas WHERE id = :id"), {otherFactura}), 1);
}

TEST_F(CartaPorteStore, deletingLocationsOrGoodsTakesTheirQuantities) {
    const Trip a = insertTrip(QStringLiteral("a"));
    const Trip b = insertTrip(QStringLiteral("b"));

    // Deleting the locations also removes the quantities that point to them, while the goods stay.
    ASSERT_TRUE(DeleteUbicacionesCP(a.idCartaPorte));
    EXPECT_TRUE(GetUbicacionesCP(a.idCartaPorte).isEmpty());
    EXPECT_EQ(GetMercanciasCP(a.idCartaPorte).size(), 2);
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM cantidadesTransportaCP WHERE id_mercancia IN (:a, :b)"),
                    {a.mercancia1, a.mercancia2}),
              0);

    // Deleting the goods also removes their quantities, while the locations stay.
    ASSERT_TRUE(DeleteMercanciasCP(b.idCartaPorte));
    EXPECT_TRUE(GetMercanciasCP(b.idCartaPorte).isEmpty());
    EXPECT_EQ(GetUbicacionesCP(b.idCartaPorte).size(), 3);
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM cantidadesTransportaCP WHERE id_ubicacion IN (:a, :b)"),
                    {b.destino1, b.destino2}),
              0);
}

TEST(CartaPorteRecords, debugTexts) {
    // ToString prints "Type {field: value, ...}" in field order, with Money as a decimal: raw
    // 25000 prints as 2.5.
    EXPECT_EQ(
        (TCantidadTransportaCP{7, 3, 4, QStringLiteral("OR000001"), QStringLiteral("DE000001"), Money::fromRaw(25000)})
            .ToString(),
        QStringLiteral("TCantidadTransportaCP {id: 7, idMercancia: 3, idUbicacion: 4, idOrigen: OR000001, "
                       "idDestino: DE000001, cantidad: 2.5}"));
    EXPECT_EQ((TRegimenAduaneroCP{1, 2, 3, QStringLiteral("IMD"), QStringLiteral("Definitivo")}).ToString(),
              QStringLiteral("TRegimenAduaneroCP {id: 1, idCartaPorte: 2, idRegimenAduanero: 3, clave: IMD, "
                             "descripcion: Definitivo}"));
    const QString cp = fullCartaPorte(QStringLiteral("a")).ToString();
    // totalDistRec raw 1234567 prints as 123.4567; the field is printed under the name
    // ubicacionPoloOrigin.
    EXPECT_TRUE(cp.startsWith(QStringLiteral("TCartaPorte {id: -1, version: version-a, idCCP: idCCP-a, "
                                             "totalDistRec: 123.4567, registroIstmo: Sía, "
                                             "ubicacionPoloOrigin: poloOrigen-a, ")))
        << cp.toStdString();
    EXPECT_TRUE(cp.endsWith(QStringLiteral(", anioModeloVM: 2020, aseguraRespCivil: aseguraRespCivil-a, "
                                           "polizaRespCivil: polizaRespCivil-a, aseguraMedAmbiente: "
                                           "aseguraMedAmbiente-a, polizaMedAmbiente: polizaMedAmbiente-a, "
                                           "subTipoRem: subTipoRem-a, placa: placa-a, subTipoRem2: subTipoRem2-a, "
                                           "placa2: placa2-a}")))
        << cp.toStdString();
    EXPECT_TRUE(ubicacion(1, QStringLiteral("Origen"), QStringLiteral("OR000001"), 0)
                    .ToString()
                    .startsWith(QStringLiteral("TUbicacionCP {id: -1, idCartaPorte: 1, tipoUbicacion: Origen, ")));
    EXPECT_TRUE(
        mercancia(1, QStringLiteral("x")).ToString().endsWith(QStringLiteral("descripcionMateria: Otra materia}")));
}
