/*
 * Keeps the reusable vehicles of table autotransportesCatalogo. vehiculoValues lists the fourteen
 * text fields in column order and serves both the insert and the update; the update appends the id
 * for :id. AutotransporteCatalogoFromRow reads the same columns back by name, and
 * GetAutotransportesCatalogo lets the id-0 sample row through only outside production.
 */
#include "records/AutotransporteCatalogo.h"

#include "records/NewId.h"
#include "records/RowList.h"
#include "storage/Global.h"
#include "storage/database.h"

namespace {
// Every field is written as text; the REAL and INTEGER columns turn numeric texts into
// numbers, which the builder reads back in their shortest text form.
QVariantList vehiculoValues(const TAutotransporteCatalogo &v) {
    // This order must match the column and placeholder order of both the INSERT and the UPDATE, so
    // a new field needs all three changed together.
    return {
        v.permSCT,          v.numPermisoSCT,   v.configVehicular,    v.pesoBrutoVehicular, v.placaVM,    v.anioModeloVM,
        v.aseguraRespCivil, v.polizaRespCivil, v.aseguraMedAmbiente, v.polizaMedAmbiente,  v.subTipoRem, v.placa,
        v.subTipoRem2,      v.placa2};
}
} // namespace

TAutotransporteCatalogo AutotransporteCatalogoFromRow(const TQueryRow &row) {
    // The column names are plain ASCII, so QLatin1String serves as the key.
    auto text = [&row](const char *key) { return row.toText(QLatin1String(key)); };
    TAutotransporteCatalogo r;
    r.permSCT = text("permSCT");
    r.numPermisoSCT = text("numPermisoSCT");
    r.configVehicular = text("configVehicular");
    r.pesoBrutoVehicular = text("pesoBrutoVehicular");
    r.placaVM = text("placaVM");
    r.anioModeloVM = text("anioModeloVM");
    r.aseguraRespCivil = text("aseguraRespCivil");
    r.polizaRespCivil = text("polizaRespCivil");
    r.aseguraMedAmbiente = text("aseguraMedAmbiente");
    r.polizaMedAmbiente = text("polizaMedAmbiente");
    r.subTipoRem = text("subTipoRem");
    r.placa = text("placa");
    r.subTipoRem2 = text("subTipoRem2");
    r.placa2 = text("placa2");
    // The id is read after the text fields, and each of the fifteen columns must be present in the
    // row.
    r.id = row.toInt(QStringLiteral("id"));
    return r;
}

int InsertAutotransporteCatalogo(const TAutotransporteCatalogo &vehiculo) {
    // The record's own id is not bound. The database assigns it, and RETURNING id hands it to
    // NewIdFromValue.
    return NewIdFromValue(QueryValue(
        QStringLiteral("INSERT INTO autotransportesCatalogo (permSCT,numPermisoSCT,configVehicular,pesoBrutoVehicular,"
                       "placaVM,anioModeloVM,aseguraRespCivil,polizaRespCivil,aseguraMedAmbiente,polizaMedAmbiente,"
                       "subTipoRem,placa,subTipoRem2,placa2) VALUES (:permSCT,:numPermisoSCT,:configVehicular,"
                       ":pesoBrutoVehicular,:placaVM,:anioModeloVM,:aseguraRespCivil,:polizaRespCivil,"
                       ":aseguraMedAmbiente,:polizaMedAmbiente,:subTipoRem,:placa,:subTipoRem2,:placa2) RETURNING id"),
        vehiculoValues(vehiculo)));
}

QList<std::shared_ptr<TAutotransporteCatalogo>> GetAutotransportesCatalogo() {
    // The sample row (id 0) serves test mode only.
    return RowList(QueryRows(QStringLiteral("SELECT * FROM autotransportesCatalogo WHERE id > CASE WHEN :isProduction "
                                            "THEN 0 ELSE -1 END"),
                             {IsProduction()}),
                   &AutotransporteCatalogoFromRow);
}

bool UpdateAutotransporteCatalogo(const TAutotransporteCatalogo &vehiculo) {
    QVariantList args = vehiculoValues(vehiculo);
    // The id goes last, after the fourteen values, to fill :id in the WHERE clause.
    args << vehiculo.id;
    return ExecSql(
        QStringLiteral("UPDATE autotransportesCatalogo SET permSCT = :permSCT, numPermisoSCT = :numPermisoSCT, "
                       "configVehicular = :configVehicular, pesoBrutoVehicular = :pesoBrutoVehicular, "
                       "placaVM = :placaVM, anioModeloVM = :anioModeloVM, aseguraRespCivil = :aseguraRespCivil, "
                       "polizaRespCivil = :polizaRespCivil, aseguraMedAmbiente = :aseguraMedAmbiente, "
                       "polizaMedAmbiente = :polizaMedAmbiente, subTipoRem = :subTipoRem, placa = :placa, "
                       "subTipoRem2 = :subTipoRem2, placa2 = :placa2 WHERE id = :id"),
        args);
}

bool DeleteAutotransporteCatalogo(int id) {
    return ExecSql(QStringLiteral("DELETE FROM autotransportesCatalogo WHERE id = :id"), {id});
}
