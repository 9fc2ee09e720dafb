/*
 * Tests the user-managed vehicle and transport-figure catalogues: insert, update, delete and list.
 * Each catalogue has a sample row with id 0 that lists return only when production mode is off.
 * The fixture turns production mode off before each test and back on after it. vehiculo and figura
 * fill each record's text fields from the plate or the name, so rows can be told apart.
 */
#include <gtest/gtest.h>

#include "records/AutotransporteCatalogo.h"
#include "records/FiguraTransporteCatalogo.h"
#include "storage/Global.h"
#include "storage/database.h"
#include "tests/DbFixture.h"

namespace {
// Weight and model year are passed as text, the way the record holds them.
TAutotransporteCatalogo vehiculo(const QString &placa, const QString &peso, const QString &anio) {
    return TAutotransporteCatalogo{-1,
                                   QStringLiteral("TPAF01"),
                                   QStringLiteral("Permiso ") + placa,
                                   QStringLiteral("C2"),
                                   peso,
                                   placa,
                                   anio,
                                   QStringLiteral("Seguros Atlántico"),
                                   QStringLiteral("POL-") + placa,
                                   QStringLiteral("Eco Seguros"),
                                   QStringLiteral("ECO-") + placa,
                                   QStringLiteral("CTR004"),
                                   QStringLiteral("REM-") + placa,
                                   QStringLiteral("CTR011"),
                                   QStringLiteral("REM2-") + placa};
}

TFiguraTransporteCatalogo figura(const QString &nombre) {
    return TFiguraTransporteCatalogo{-1,
                                     QStringLiteral("01"),
                                     QStringLiteral("XEXX010101000"),
                                     nombre,
                                     QStringLiteral("LIC-") + nombre,
                                     QStringLiteral("Calle Peña"),
                                     QStringLiteral("12"),
                                     QStringLiteral("A"),
                                     QStringLiteral("0900"),
                                     QStringLiteral("039"),
                                     QStringLiteral("JAL"),
                                     QStringLiteral("MEX"),
                                     QStringLiteral("44100")};
}

// The ids of the vehicle list, in the order the list returns them.
QList<int> vehiculoIds() {
    QList<int> out;
    for (const auto &v : GetAutotransportesCatalogo())
        out << v->id;
    return out;
}

// The figure names, in the order the list returns them.
QStringList nombresFiguras() {
    QStringList out;
    for (const auto &f : GetFigurasTransporteCatalogo())
        out << f->nombreFigura;
    return out;
}

class TransportCatalogues : public NewDatabaseTest {
protected:
    void SetUp() override {
        NewDatabaseTest::SetUp();
        // Production mode is global state, so TearDown sets it back to true for the tests that run
        // afterwards.
        SetIsProduction(false);
    }
    void TearDown() override {
        SetIsProduction(true);
        NewDatabaseTest::TearDown();
    }
};
} // namespace

TEST_F(TransportCatalogues, theSampleRowsShowInTestModeOnly) {
    const int v = InsertAutotransporteCatalogo(vehiculo(QStringLiteral("AAA111"), QStringLiteral("20"), "2020"));
    InsertFiguraTransporteCatalogo(figura(QStringLiteral("ZACARÍAS")));
    InsertFiguraTransporteCatalogo(figura(QStringLiteral("ANA")));

    SetIsProduction(false);
    // The sample vehicle with id 0 comes before the inserted one.
    EXPECT_EQ(vehiculoIds(), (QList<int>{0, v}));
    // Figures come back sorted by name, with the sample ESCUELA KEMPER URGATE placed among them by
    // its name.
    EXPECT_EQ(nombresFiguras(), (QStringList{"ANA", "ESCUELA KEMPER URGATE", "ZACARÍAS"}));
    const auto sample = GetAutotransportesCatalogo().first();
    EXPECT_EQ(sample->configVehicular, QStringLiteral("T3S3S2"));
    EXPECT_EQ(sample->pesoBrutoVehicular, QStringLiteral("3.5"));
    EXPECT_EQ(sample->anioModeloVM, QStringLiteral("2015"));
    // Index 1 is the sample figure in that name order.
    EXPECT_EQ(GetFigurasTransporteCatalogo()[1]->codigoPostalFigura, QStringLiteral("58000"));

    SetIsProduction(true);
    // With production mode on, both lists leave out their sample row.
    EXPECT_EQ(vehiculoIds(), QList<int>{v});
    EXPECT_EQ(nombresFiguras(), (QStringList{"ANA", "ZACARÍAS"}));
}

TEST_F(TransportCatalogues, numbersComeBackInTheirShortestText) {
    struct Case {
        const char *peso, *anio, *pesoLeido, *anioLeido;
    };
    // Weight and year read back in their shortest text: "20.0" becomes "20", and empty input stays
    // empty.
    const Case cases[] = {
        {"3.5", "2015", "3.5", "2015"},
        {"20", "2020", "20", "2020"},
        {"20.0", "2021", "20", "2021"},
        {"0.1234", "1999", "0.1234", "1999"},
        {"", "", "", ""},
    };
    for (const Case &c : cases) {
        TAutotransporteCatalogo rec =
            vehiculo(QStringLiteral("P-%1").arg(QLatin1String(c.peso)), QLatin1String(c.peso), QLatin1String(c.anio));
        // The record is set to the text expected on read before comparing, and the newest row is
        // last in the list.
        rec.id = InsertAutotransporteCatalogo(rec);
        rec.pesoBrutoVehicular = QLatin1String(c.pesoLeido);
        rec.anioModeloVM = QLatin1String(c.anioLeido);
        const auto list = GetAutotransportesCatalogo();
        ASSERT_FALSE(list.isEmpty());
        EXPECT_EQ(*list.last(), rec) << c.peso;
    }
}

TEST_F(TransportCatalogues, vehiclesUpdateAndDeleteByIdIncludingTheSample) {
    TAutotransporteCatalogo a = vehiculo(QStringLiteral("AAA111"), QStringLiteral("3.5"), "2015");
    a.id = InsertAutotransporteCatalogo(a);
    TAutotransporteCatalogo b = vehiculo(QStringLiteral("BBB222"), QStringLiteral("7.25"), "2022");
    b.id = InsertAutotransporteCatalogo(b);

    // Without trailers the four trailer fields stay empty.
    TAutotransporteCatalogo changed = vehiculo(QStringLiteral("CCC333"), QStringLiteral("12"), "2010");
    changed.id = a.id;
    // The chained assignment clears all four trailer fields at once.
    changed.subTipoRem = changed.placa = changed.subTipoRem2 = changed.placa2 = QString();
    ASSERT_TRUE(UpdateAutotransporteCatalogo(changed));
    auto list = GetAutotransportesCatalogo();
    // The three rows are the sample, a (changed) and b, in that order.
    ASSERT_EQ(list.size(), 3);
    EXPECT_EQ(*list[1], changed);
    EXPECT_EQ(*list[2], b);

    // The sample row with id 0 can be deleted like any other row.
    ASSERT_TRUE(DeleteAutotransporteCatalogo(0));
    ASSERT_TRUE(DeleteAutotransporteCatalogo(a.id));
    EXPECT_EQ(vehiculoIds(), QList<int>{b.id});
}

TEST_F(TransportCatalogues, figuresRoundTripUpdateAndDelete) {
    TFiguraTransporteCatalogo a = figura(QStringLiteral("BRUNO"));
    a.id = InsertFiguraTransporteCatalogo(a);
    TFiguraTransporteCatalogo b = figura(QStringLiteral("CARLA"));
    b.id = InsertFiguraTransporteCatalogo(b);

    TFiguraTransporteCatalogo changed = figura(QStringLiteral("ÚRSULA"));
    changed.id = a.id;
    changed.tipoFigura = QStringLiteral("02");
    changed.numeroInteriorFigura = QString();
    ASSERT_TRUE(UpdateFiguraTransporteCatalogo(changed));

    auto list = GetFigurasTransporteCatalogo();
    ASSERT_EQ(list.size(), 3);
    // In name order, CARLA comes first, then the sample ESCUELA KEMPER URGATE, then ÚRSULA.
    EXPECT_EQ(*list[0], b);
    EXPECT_EQ(list[1]->id, 0);
    EXPECT_EQ(*list[2], changed);

    ASSERT_TRUE(DeleteFiguraTransporteCatalogo(0));
    ASSERT_TRUE(DeleteFiguraTransporteCatalogo(b.id));
    // With the sample deleted, only ÚRSULA is left, even in test mode.
    EXPECT_EQ(nombresFiguras(), QStringList{"ÚRSULA"});
}
