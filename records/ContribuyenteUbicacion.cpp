/*
 * Moves issuer and customer locations between TContribuyenteUbicacion and two tables of the same
 * shape, emisor_ubicaciones and receptor_ubicaciones, which each function picks by isEmisor. Their
 * owner columns differ (id_emisor and id_receptor), so the reads alias whichever one to
 * idContribuyente and a single ContribuyenteUbicacionFromRow serves both tables, while the writes
 * bind it from idContribuyente. An owner's list is saved by DeleteContribuyenteUbicaciones
 * followed by one InsertContribuyenteUbicacion per entry.
 */
#include "records/ContribuyenteUbicacion.h"

#include "records/DebugText.h"
#include "records/NewId.h"
#include "records/RowList.h"
#include "storage/database.h"

QString TContribuyenteUbicacion::ToString() const {
    // Gives text such as TContribuyenteUbicacion {id: 3, idContribuyente: 7, tipoUbicacion:
    // Origen, ...}, with the two ids through DebugNumber and the texts as they are.
    return DebugText("TContribuyenteUbicacion", {{"id", DebugNumber(id)},
                                                 {"idContribuyente", DebugNumber(idContribuyente)},
                                                 {"tipoUbicacion", tipoUbicacion},
                                                 {"idUbicacion", idUbicacion},
                                                 {"calle", calle},
                                                 {"numeroExterior", numeroExterior},
                                                 {"numeroInterior", numeroInterior},
                                                 {"colonia", colonia},
                                                 {"municipio", municipio},
                                                 {"estado", estado},
                                                 {"pais", pais},
                                                 {"codigoPostal", codigoPostal}});
}

TContribuyenteUbicacion ContribuyenteUbicacionFromRow(const TQueryRow &row) {
    // The lambda only shortens the repeated toText calls; each one still throws for a missing or
    // NULL column.
    auto text = [&row](const char *key) { return row.toText(QLatin1String(key)); };
    TContribuyenteUbicacion r;
    r.idContribuyente = row.toInt(QStringLiteral("idContribuyente"));
    r.tipoUbicacion = text("tipoUbicacion");
    r.idUbicacion = text("idUbicacion");
    r.calle = text("calle");
    r.numeroExterior = text("numeroExterior");
    r.numeroInterior = text("numeroInterior");
    r.colonia = text("colonia");
    r.municipio = text("municipio");
    r.estado = text("estado");
    r.pais = text("pais");
    r.codigoPostal = text("codigoPostal");
    r.id = row.toInt(QStringLiteral("id"));
    return r;
}

int InsertContribuyenteUbicacion(const TContribuyenteUbicacion &ubicacion, bool isEmisor) {
    // Only the table and the owner column differ between the two cases; the shared tail names the
    // same columns for both.
    const QString sql =
        (isEmisor ? QStringLiteral("INSERT INTO emisor_ubicaciones (id_emisor, ")
                  : QStringLiteral("INSERT INTO receptor_ubicaciones (id_receptor, ")) +
        QStringLiteral("tipoUbicacion, idUbicacion, calle, numeroExterior, numeroInterior, colonia, municipio, estado, "
                       "pais, codigoPostal) ") +
        QStringLiteral("VALUES (:idContribuyente, :tipoUbicacion, :idUbicacion, :calle, :numeroExterior, "
                       ":numeroInterior, :colonia, :municipio, :estado, :pais, :codigoPostal) ") +
        QStringLiteral("RETURNING id");
    // The values follow the placeholders in the statement's order, idContribuyente first, so a
    // change to the column list must be mirrored here; RETURNING id hands the new key to
    // NewIdFromValue.
    return NewIdFromValue(
        QueryValue(sql, {ubicacion.idContribuyente, ubicacion.tipoUbicacion, ubicacion.idUbicacion, ubicacion.calle,
                         ubicacion.numeroExterior, ubicacion.numeroInterior, ubicacion.colonia, ubicacion.municipio,
                         ubicacion.estado, ubicacion.pais, ubicacion.codigoPostal}));
}

QList<std::shared_ptr<TContribuyenteUbicacion>> GetContribuyenteUbicaciones(int idContribuyente, bool isEmisor,
                                                                            const QString &txt) {
    // The picker takes the list in the order the owner's window saved it.
    const QString sql = isEmisor ? QStringLiteral("SELECT *, id_emisor AS idContribuyente FROM emisor_ubicaciones "
                                                  "WHERE id_emisor = :idContribuyente AND tipoUbicacion LIKE :txt "
                                                  "ORDER BY id")
                                 : QStringLiteral("SELECT *, id_receptor AS idContribuyente FROM receptor_ubicaciones "
                                                  "WHERE id_receptor = :idContribuyente AND tipoUbicacion LIKE :txt "
                                                  "ORDER BY id");
    // txt is wrapped in % on both sides, so "Orig" becomes %Orig% and matches any tipoUbicacion
    // containing it, while an empty txt becomes %% and matches every location of the owner.
    return RowList(QueryRows(sql, {idContribuyente, QLatin1Char('%') + txt + QLatin1Char('%')}),
                   &ContribuyenteUbicacionFromRow);
}

bool DeleteContribuyenteUbicaciones(int idContribuyente, bool isEmisor) {
    // Removes every location of the owner in the chosen table, with no filter on tipoUbicacion.
    return ExecSql(isEmisor ? QStringLiteral("DELETE FROM emisor_ubicaciones WHERE id_emisor = :idContribuyente")
                            : QStringLiteral("DELETE FROM receptor_ubicaciones WHERE id_receptor = :idContribuyente"),
                   {idContribuyente});
}
