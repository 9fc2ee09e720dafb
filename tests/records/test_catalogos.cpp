/*
 * Tests the catalogue lists and lookups as they come seeded in a fresh database. For each list it
 * checks the row count, the first and last key and some of the order, along with the ids and texts
 * the rows carry. It checks that lookups match exact keys only, returning empty text without an
 * error box otherwise, and that row builders throw on a missing column or a null column.
 */
#include <functional>
#include <gtest/gtest.h>

#include "records/Catalogos.h"
#include "storage/database.h"
#include "tests/DbFixture.h"

namespace {
class Catalogos : public NewDatabaseTest {};

// One expected list: a name for the failure trace, a function that fetches the keys, the row
// count, and the first and last key.
struct ListCase {
    const char *name;
    std::function<QStringList()> claves;
    int count;
    const char *first;
    const char *last;
};

// Wraps any getter that returns shared records with a clave field into a function that gives the
// keys in list order. The getter runs each time the function is called, not when it is built.
template <typename T> std::function<QStringList()> claves(QList<std::shared_ptr<T>> (*list)()) {
    return [list] {
        QStringList out;
        for (const auto &r : list())
            out << r->clave;
        return out;
    };
}

TEST_F(Catalogos, everyListHasItsRowsInItsOrder) {
    const ListCase cases[] = {
        {"regimenes", claves(&GetRegimenes), 19, "601", "626"},
        {"formasPago", claves(&GetFormasPago), 22, "01", "99"},
        {"metodosPago", claves(&TMetodoPago::GetMetodosPago), 2, "PUE", "PPD"},
        {"usosCfdi", claves(&TUsoCfdi::GetUsosCfdi), 24, "G01", "CN01"},
        {"periodos", claves(&GetPeriodos), 5, "01", "05"},
        {"meses", claves(&GetMeses), 18, "01", "18"},
        {"tiposRelacion", claves(&GetTiposRelacion), 7, "01", "07"},
        {"configsAutotransporte", claves(&GetConfigsAutotransporte), 34, "VL", "GPLATD"},
        {"tiposPermiso", claves(&GetTiposPermiso), 26, "TPAF01", "TPXX00"},
        {"subTiposRem", claves(&GetSubTiposRem), 31, "CTR001", "CTR032"},
        {"regimenesAduaneros", claves(&GetRegimenesAduaneros), 10, "IMD", "TRA"},
        {"ubicacionesPolo", claves(&GetUbicacionesPolo), 6, "01", "06"},
        {"figurasTransporte", claves(&GetFigurasTransporte), 5, "01", "05"},
        {"tiposMateria", claves(&GetTiposMateria), 5, "01", "05"},
    };
    for (const ListCase &c : cases) {
        SCOPED_TRACE(c.name);
        const QStringList list = c.claves();
        // ASSERT_EQ ends the whole test on a wrong size, so first() and last() never run on an
        // empty list.
        ASSERT_EQ(list.size(), c.count);
        EXPECT_EQ(list.first(), QLatin1String(c.first));
        EXPECT_EQ(list.last(), QLatin1String(c.last));
    }
    const QStringList regimenes = claves(&GetRegimenes)();
    // The order is checked inside the list as well: 612 must come before 616.
    EXPECT_LT(regimenes.indexOf(QStringLiteral("612")), regimenes.indexOf(QStringLiteral("616")));
    EXPECT_TRUE(Recorder().errors().isEmpty());
}

TEST_F(Catalogos, listsCarryIdsAndTexts) {
    const auto usos = TUsoCfdi::GetUsosCfdi();
    EXPECT_EQ(usos.first()->id, 1);
    EXPECT_EQ(usos.first()->nameUsoCfdi, QStringLiteral("Adquisición de mercancías."));
    const auto rem = GetSubTiposRem();
    // The 16th row is CTR016, and its description keeps the trailing space.
    EXPECT_EQ(rem.at(15)->descripcion, QStringLiteral("Grua "));
    // The 30th row has id 30.
    EXPECT_EQ(rem.at(29)->id, 30);
    EXPECT_EQ(GetTiposRelacion().first()->name, QStringLiteral("Nota de crédito de los documentos relacionados"));
}

TEST_F(Catalogos, lookupsFindExactKeysOnly) {
    EXPECT_EQ(GetNameRegimen(QStringLiteral("616")), QStringLiteral("Sin obligaciones fiscales"));
    EXPECT_EQ(GetNameFormaPago(QStringLiteral("03")), QStringLiteral("Transferencia electrónica de fondos"));
    EXPECT_EQ(GetNameMetodoPago(QStringLiteral("PPD")), QStringLiteral("Pago en parcialidades o diferido"));
    EXPECT_EQ(GetNameUsoCfdi(QStringLiteral("CP01")), QStringLiteral("Pagos"));
    EXPECT_EQ(GetNamePeriodo(QStringLiteral("04")), QStringLiteral("Mensual"));
    EXPECT_EQ(GetNameMes(QStringLiteral("13")), QStringLiteral("Enero-Febrero"));
    EXPECT_EQ(GetNameTipoRelacion(QStringLiteral("04")), QStringLiteral("Sustitución de los CFDI previos"));

    EXPECT_EQ(GetClaveDescripcionTipoPermiso(QStringLiteral("TPAF01")),
              QStringLiteral("TPAF01 - Autotransporte Federal de carga general"));
    EXPECT_EQ(GetDescripcionFiguraTransporte(QStringLiteral("01")), QStringLiteral("Operador"));
    EXPECT_EQ(GetClaveDescripcionFiguraTransporte(QStringLiteral("05")),
              QStringLiteral("05 - Integrante de Coordinados"));
    EXPECT_EQ(GetClaveDescripcionConfigAutotransporte(QStringLiteral("C2")),
              QStringLiteral("C2 - Camión Unitario (2 llantas en el eje delantero y 4 llantas en el eje trasero)"));
    EXPECT_EQ(GetDescripcionConfigAutotransporte(QStringLiteral("OTROSG")), QStringLiteral("Servicio de Gruas"));
    EXPECT_EQ(GetClaveDescripcionSubTipoRem(QStringLiteral("CTR016")), QStringLiteral("CTR016 - Grua "));
    EXPECT_EQ(GetClaveDescripcionUbicacionPolo(QStringLiteral("05")), QStringLiteral("05 - Salina Cruz"));
    EXPECT_EQ(GetClaveDescripcionTipoMateria(QStringLiteral("05")), QStringLiteral("05 - Otro"));

    // Missing or near-miss keys give an empty text and no box.
    const std::function<QString(const QString &)> lookups[] = {
        GetNameRegimen,
        GetNameTipoRelacion,
        GetNameUsoCfdi,
        GetClaveDescripcionTipoPermiso,
        GetClaveDescripcionUbicacionPolo,
        GetDescripcionFiguraTransporte,
        GetClaveDescripcionTipoMateria,
        GetDescripcionConfigAutotransporte,
    };
    for (const auto &lookup : lookups) {
        EXPECT_EQ(lookup(QStringLiteral("1")), QString());
        EXPECT_EQ(lookup(QStringLiteral("tpaf01")), QString());
        EXPECT_EQ(lookup(QString()), QString());
    }
    EXPECT_TRUE(Recorder().errors().isEmpty());
}

TEST_F(Catalogos, anEmptyTableGivesAnEmptyList) {
    // Emptying a catalogue table is no error: the list is simply empty.
    ASSERT_TRUE(ExecSql(QStringLiteral("DELETE FROM tiposMateria")));
    EXPECT_TRUE(GetTiposMateria().isEmpty());
    EXPECT_TRUE(Recorder().errors().isEmpty());
}

TEST_F(Catalogos, rowBuildersAreStrict) {
    // A row with no columns throws DbKeyNotFound, while a present but null clave throws
    // DbConversionError.
    EXPECT_THROW(TipoPermisoFromRow(TQueryRow()), DbKeyNotFound);
    TQueryRow row;
    row.insert(QStringLiteral("id"), 1);
    row.insert(QStringLiteral("clave"), QVariant());
    row.insert(QStringLiteral("descripcion"), QStringLiteral("x"));
    EXPECT_THROW(SubTipoRemFromRow(row), DbConversionError);
}
} // namespace
