#include <gtest/gtest.h>

#include "records/AutotransporteCatalogo.h"
#include "records/CartaPorte.h"
#include "records/ContribuyenteUbicacion.h"
#include "records/FiguraTransporteCatalogo.h"
#include "records/Pago.h"
#include "records/Vehiculo.h"

// A record made in a window is new until stored: id -1, owner ids -1, the payment
// complement at version 2.0 and a used vehicle without customs information.
TEST(RecordDefaults, newRecordsAreUnsaved) {
    const TPagoTotales totales;
    EXPECT_EQ(totales.id, -1);
    EXPECT_EQ(totales.version, QStringLiteral("2.0"));
    EXPECT_TRUE(totales.montoTotalPagos.isZero());

    const TPago pago;
    EXPECT_EQ(pago.id, -1);
    EXPECT_EQ(pago.idPagoTotales, -1);
    EXPECT_EQ(pago.numParcialidad, 0);
    EXPECT_EQ(pago.retencionesTasaIva, 0.0f);

    const TVehiculo vehiculo;
    EXPECT_EQ(vehiculo.id, -1);
    EXPECT_FALSE(vehiculo.isAduana);
    EXPECT_FALSE(vehiculo.fechaAduana.isValid());

    EXPECT_EQ(TCartaPorte{}.id, -1);
    EXPECT_EQ(TCartaPorte{}.numTotalMercancias, 0);
    EXPECT_EQ(TUbicacionCP{}.idCartaPorte, -1);
    EXPECT_EQ(TContribuyenteUbicacion{}.idContribuyente, -1);
    EXPECT_EQ(TAutotransporteCatalogo{}.id, -1);
    EXPECT_EQ(TFiguraTransporteCatalogo{}.id, -1);
}
