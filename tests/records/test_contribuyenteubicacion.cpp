/*
 * Tests the store for addresses owned by an issuer or by a customer. Each kind of owner has its
 * own table, chosen by the isEmisor flag passed to every call. Records come from ubicacion with
 * fixed address fields, are written by InsertContribuyenteUbicacion, and are listed by
 * GetContribuyenteUbicaciones with an optional filter on the type text. Cases cover round-trips,
 * the filter, the rows a new database seeds for owner 0, replacing a whole list, cascading deletes
 * from the owner tables, and refusing an unknown owner.
 */
#include <gtest/gtest.h>
#include <ostream>

#include "records/ContribuyenteUbicacion.h"
#include "storage/database.h"
#include "tests/DbFixture.h"

// Lets gtest print a record through ToString when an EXPECT_EQ between records fails.
inline void PrintTo(const TContribuyenteUbicacion &r, std::ostream *os) {
    *os << r.ToString().toStdString();
}

namespace {
TContribuyenteUbicacion ubicacion(int owner, const QString &tipo, const QString &idUbicacion) {
    // The idUbicacion is also appended to the street, so records built with different ids differ
    // in two fields.
    return TContribuyenteUbicacion{-1,
                                   owner,
                                   tipo,
                                   idUbicacion,
                                   QStringLiteral("Av. Juárez ") + idUbicacion,
                                   QStringLiteral("100"),
                                   QStringLiteral("3-B"),
                                   QStringLiteral("0002"),
                                   QStringLiteral("053"),
                                   QStringLiteral("MIC"),
                                   QStringLiteral("MEX"),
                                   QStringLiteral("58000")};
}

// Collects the idUbicacion values in list order, so whole result lists can be compared at once.
QStringList ids(const QList<std::shared_ptr<TContribuyenteUbicacion>> &list) {
    QStringList out;
    for (const auto &u : list)
        out << u->idUbicacion;
    return out;
}

// Issuer 5 and customer 5, so that the same owner id exists in both tables.
void addOwners() {
    // Both owners use id 5, so only the isEmisor flag keeps their rows apart. An ASSERT failure
    // here returns from this helper only, and the calling test carries on.
    ASSERT_TRUE(ExecSql(QStringLiteral("INSERT INTO emisores (id, nameEmisor, rfc, lugarExpedicion) VALUES "
                                       "(5, 'EMISOR CINCO', 'AAA010101AAA', '58000')")));
    ASSERT_TRUE(ExecSql(QStringLiteral("INSERT INTO receptores (id, nameReceptor, rfc) VALUES "
                                       "(5, 'RECEPTOR CINCO', 'BBB010101BBB')")));
}

int count(const QString &sql) {
    return QueryValue(sql).toInt();
}

using UbicacionStore = NewDatabaseTest;
} // namespace

TEST_F(UbicacionStore, everyFieldRoundTripsForBothKindsOfOwner) {
    addOwners();
    for (bool isEmisor : {true, false}) {
        TContribuyenteUbicacion rec = ubicacion(5, QStringLiteral("Destino"), QStringLiteral("DE000007"));
        // The returned id is copied into rec, so the operator== comparison below covers the id as
        // well.
        rec.id = InsertContribuyenteUbicacion(rec, isEmisor);
        const auto read = GetContribuyenteUbicaciones(5, isEmisor, QString());
        ASSERT_EQ(read.size(), 1) << isEmisor;
        EXPECT_EQ(*read[0], rec) << isEmisor;
    }
}

TEST_F(UbicacionStore, theTypeTextFiltersAnywhereAndInEitherCase) {
    addOwners();
    InsertContribuyenteUbicacion(ubicacion(5, QStringLiteral("Origen"), QStringLiteral("OR000001")), true);
    InsertContribuyenteUbicacion(ubicacion(5, QStringLiteral("Destino"), QStringLiteral("DE000001")), true);
    InsertContribuyenteUbicacion(ubicacion(5, QStringLiteral("Origen"), QStringLiteral("OR000002")), true);
    InsertContribuyenteUbicacion(ubicacion(5, QStringLiteral("Destino"), QStringLiteral("DE000009")), false);

    struct Case {
        const char *txt;
        QStringList expected;
    };
    // An empty text lists all three issuer rows in insert order. Any other text matches anywhere
    // in tipoUbicacion regardless of case, so "rig" finds both Origen rows. Owner 5's customer row
    // never appears in the issuer list.
    const Case cases[] = {
        {"", {"OR000001", "DE000001", "OR000002"}}, {"Destino", {"DE000001"}},         {"des", {"DE000001"}},
        {"ORIGEN", {"OR000001", "OR000002"}},       {"rig", {"OR000001", "OR000002"}}, {"Nada", {}},
    };
    for (const Case &c : cases)
        EXPECT_EQ(ids(GetContribuyenteUbicaciones(5, true, QString::fromUtf8(c.txt))), c.expected) << c.txt;
    EXPECT_EQ(ids(GetContribuyenteUbicaciones(5, false, QString())), QStringList{"DE000009"});
}

TEST_F(UbicacionStore, theSeededTestRowsListIncludingTheOneOfIdMinusOne) {
    // A new database seeds two issuer rows and one customer row for owner 0. The first issuer row
    // has id -1, so -1 is a real stored id here.
    const auto issuer = GetContribuyenteUbicaciones(0, true, QString());
    ASSERT_EQ(issuer.size(), 2);
    EXPECT_EQ(issuer[0]->id, -1);
    EXPECT_EQ(issuer[0]->tipoUbicacion, QStringLiteral("Origen"));
    EXPECT_EQ(issuer[0]->calle, QStringLiteral("AV MALECON"));
    EXPECT_EQ(ids(GetContribuyenteUbicaciones(0, false, QStringLiteral("Destino"))), QStringList{"DE000001"});
    EXPECT_EQ(GetContribuyenteUbicaciones(0, false, QStringLiteral("Destino"))[0]->calle, QStringLiteral("ABASOLO"));
}

TEST_F(UbicacionStore, savingAsAWholeGivesNewIdsAndLeavesTheOtherTableAlone) {
    const auto before = GetContribuyenteUbicaciones(0, true, QString());
    // After deleting owner 0's whole issuer list, reinserting it in order gives each row a new id
    // but keeps its order and content. The customer list keeps its single row.
    ASSERT_TRUE(DeleteContribuyenteUbicaciones(0, true));
    QList<int> newIds;
    for (const auto &u : before)
        newIds << InsertContribuyenteUbicacion(*u, true);

    const auto after = GetContribuyenteUbicaciones(0, true, QString());
    ASSERT_EQ(after.size(), before.size());
    for (int i = 0; i < after.size(); ++i) {
        EXPECT_EQ(after[i]->id, newIds[i]);
        EXPECT_NE(after[i]->id, before[i]->id);
        EXPECT_EQ(after[i]->idUbicacion, before[i]->idUbicacion);
    }
    EXPECT_EQ(GetContribuyenteUbicaciones(0, false, QString()).size(), 1);
}

TEST_F(UbicacionStore, deletingTheOwnerTakesItsLocations) {
    addOwners();
    InsertContribuyenteUbicacion(ubicacion(5, QStringLiteral("Origen"), QStringLiteral("OR000001")), true);
    InsertContribuyenteUbicacion(ubicacion(5, QStringLiteral("Destino"), QStringLiteral("DE000001")), false);

    ASSERT_TRUE(ExecSql(QStringLiteral("DELETE FROM emisores WHERE id = 5")));
    // Deleting the issuer cascades to its issuer locations only. The customer with the same id
    // keeps its row until that customer is deleted in turn.
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM emisor_ubicaciones WHERE id_emisor = 5")), 0);
    EXPECT_EQ(GetContribuyenteUbicaciones(5, false, QString()).size(), 1);

    ASSERT_TRUE(ExecSql(QStringLiteral("DELETE FROM receptores WHERE id = 5")));
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM receptor_ubicaciones WHERE id_receptor = 5")), 0);
}

TEST_F(UbicacionStore, aLocationWithoutItsOwnerIsRefused) {
    // Owner 77 does not exist, so the insert throws and records one generic error text.
    EXPECT_THROW(
        InsertContribuyenteUbicacion(ubicacion(77, QStringLiteral("Origen"), QStringLiteral("OR000001")), true),
        DbConversionError);
    EXPECT_EQ(Recorder().errors(), QStringList{DbText::Error});
}

TEST(UbicacionRecords, debugText) {
    // ToString gives the type name followed by every field in declaration order.
    EXPECT_EQ(ubicacion(3, QStringLiteral("Origen"), QStringLiteral("OR000001")).ToString(),
              QStringLiteral("TContribuyenteUbicacion {id: -1, idContribuyente: 3, tipoUbicacion: Origen, "
                             "idUbicacion: OR000001, calle: Av. Juárez OR000001, numeroExterior: 100, "
                             "numeroInterior: 3-B, colonia: 0002, municipio: 053, estado: MIC, pais: MEX, "
                             "codigoPostal: 58000}"));
}
