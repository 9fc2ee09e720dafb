/*
 * Stores the catalogue of reusable transport figures in table figurasTransporteCatalogo. Rows
 * become records through FiguraTransporteCatalogoFromRow. Insert and update bind the same twelve
 * text fields through figuraValues. Insert returns the new id through NewIdFromValue, while update
 * and delete return the success flag of ExecSql.
 */
#include "records/FiguraTransporteCatalogo.h"

#include "records/NewId.h"
#include "records/RowList.h"
#include "storage/Global.h"
#include "storage/database.h"

namespace {
// The values follow the placeholder order of both statements, and the update appends id after them
// for :id. A new field must therefore go here and into both statements at the same position.
QVariantList figuraValues(const TFiguraTransporteCatalogo &f) {
    return {f.tipoFigura,           f.rfcFigura,     f.nombreFigura,
            f.numLicencia,          f.calleFigura,   f.numeroExteriorFigura,
            f.numeroInteriorFigura, f.coloniaFigura, f.municipioFigura,
            f.estadoFigura,         f.paisFigura,    f.codigoPostalFigura};
}
} // namespace

TFiguraTransporteCatalogo FiguraTransporteCatalogoFromRow(const TQueryRow &row) {
    // Shortens the per-field reads: every field except id is read as text by its column name.
    auto text = [&row](const char *key) { return row.toText(QLatin1String(key)); };
    TFiguraTransporteCatalogo r;
    r.tipoFigura = text("tipoFigura");
    r.rfcFigura = text("rfcFigura");
    r.nombreFigura = text("nombreFigura");
    r.numLicencia = text("numLicencia");
    r.calleFigura = text("calleFigura");
    r.numeroExteriorFigura = text("numeroExteriorFigura");
    r.numeroInteriorFigura = text("numeroInteriorFigura");
    r.coloniaFigura = text("coloniaFigura");
    r.municipioFigura = text("municipioFigura");
    r.estadoFigura = text("estadoFigura");
    r.paisFigura = text("paisFigura");
    r.codigoPostalFigura = text("codigoPostalFigura");
    r.id = row.toInt(QStringLiteral("id"));
    return r;
}

int InsertFiguraTransporteCatalogo(const TFiguraTransporteCatalogo &figura) {
    return NewIdFromValue(QueryValue(
        QStringLiteral("INSERT INTO figurasTransporteCatalogo (tipoFigura,rfcFigura,nombreFigura,numLicencia,"
                       "calleFigura,numeroExteriorFigura,numeroInteriorFigura,coloniaFigura,municipioFigura,"
                       "estadoFigura,paisFigura,codigoPostalFigura) VALUES (:tipoFigura,:rfcFigura,:nombreFigura,"
                       ":numLicencia,:calleFigura,:numeroExteriorFigura,:numeroInteriorFigura,:coloniaFigura,"
                       ":municipioFigura,:estadoFigura,:paisFigura,:codigoPostalFigura) RETURNING id"),
        figuraValues(figura)));
}

// With :isProduction true the filter becomes id > 0, which hides the sample row of id 0. When it
// is false the filter is id > -1, so that row is listed among the others by name.
QList<std::shared_ptr<TFiguraTransporteCatalogo>> GetFigurasTransporteCatalogo() {
    // The sample driver (id 0) serves test mode only.
    return RowList(QueryRows(QStringLiteral("SELECT * FROM figurasTransporteCatalogo WHERE id > CASE WHEN "
                                            ":isProduction THEN 0 ELSE -1 END ORDER BY nombreFigura"),
                             {IsProduction()}),
                   &FiguraTransporteCatalogoFromRow);
}

bool UpdateFiguraTransporteCatalogo(const TFiguraTransporteCatalogo &figura) {
    QVariantList args = figuraValues(figura);
    // Bound last, to match :id at the end of the statement.
    args << figura.id;
    return ExecSql(
        QStringLiteral("UPDATE figurasTransporteCatalogo SET tipoFigura = :tipoFigura,rfcFigura = :rfcFigura,"
                       "nombreFigura = :nombreFigura,numLicencia = :numLicencia,calleFigura = :calleFigura,"
                       "numeroExteriorFigura = :numeroExteriorFigura,"
                       "numeroInteriorFigura = :numeroInteriorFigura,coloniaFigura = :coloniaFigura,"
                       "municipioFigura = :municipioFigura,estadoFigura = :estadoFigura,"
                       "paisFigura = :paisFigura,codigoPostalFigura = :codigoPostalFigura WHERE id = :id"),
        args);
}

bool DeleteFiguraTransporteCatalogo(int id) {
    // Removes only the catalogue row. A Carta Porte that already copied this figure keeps its own
    // columns.
    return ExecSql(QStringLiteral("DELETE FROM figurasTransporteCatalogo WHERE id = :id"), {id});
}
