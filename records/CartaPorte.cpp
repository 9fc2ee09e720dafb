/*
 * Persists a Carta Porte and its child rows (locations, goods, transported quantities and customs
 * regimes), each in its own table. Each record type has a ToString for debug text and a FromRow
 * builder that reads columns by name. Only the main record has an update; children are deleted in
 * bulk by their carta porte id. The main record's INSERT and UPDATE are generated once from
 * cartaPorteColumns() and take their values from cartaPorteValuesFrom4, so the two must keep the
 * same order. Child lists are read ordered by id, and quantities reach their carta porte through
 * their goods.
 */
#include "records/CartaPorte.h"

#include <QStringList>

#include "records/DebugText.h"
#include "records/NewId.h"
#include "records/RowList.h"
#include "storage/database.h"

namespace {
// Wraps Money in a QVariant so it can sit in the brace-initialised value lists beside text.
QVariant money(Money m) {
    return QVariant::fromValue(m);
}

// Columns of cartasPorte in field order, from version (field 2) to placa2 (field 40).
const QStringList &cartaPorteColumns() {
    // Built on the first call and kept for the program's life. It holds 39 names; id is left out
    // because the insert returns it. Index 0 is version, 1 is idCCP and 2 is totalDistRec,
    // matching field numbers 2, 3 and 4.
    static const QStringList cols = {
        QStringLiteral("version"),
        QStringLiteral("idCCP"),
        QStringLiteral("totalDistRec"),
        QStringLiteral("registroIstmo"),
        QStringLiteral("ubicacionPoloOrigen"),
        QStringLiteral("ubicacionPoloDestino"),
        QStringLiteral("transpInternac"),
        QStringLiteral("entradaSalidaMerc"),
        QStringLiteral("paisOrigenDestino"),
        QStringLiteral("viaEntradaSalida"),
        QStringLiteral("pesoBrutoTotal"),
        QStringLiteral("unidadPeso"),
        QStringLiteral("numTotalMercancias"),
        QStringLiteral("tipoFigura"),
        QStringLiteral("rfcFigura"),
        QStringLiteral("nombreFigura"),
        QStringLiteral("numLicencia"),
        QStringLiteral("calleFigura"),
        QStringLiteral("numeroExteriorFigura"),
        QStringLiteral("numeroInteriorFigura"),
        QStringLiteral("coloniaFigura"),
        QStringLiteral("municipioFigura"),
        QStringLiteral("estadoFigura"),
        QStringLiteral("paisFigura"),
        QStringLiteral("codigoPostalFigura"),
        QStringLiteral("permSCT"),
        QStringLiteral("numPermisoSCT"),
        QStringLiteral("configVehicular"),
        QStringLiteral("pesoBrutoVehicular"),
        QStringLiteral("placaVM"),
        QStringLiteral("anioModeloVM"),
        QStringLiteral("aseguraRespCivil"),
        QStringLiteral("polizaRespCivil"),
        QStringLiteral("aseguraMedAmbiente"),
        QStringLiteral("polizaMedAmbiente"),
        QStringLiteral("subTipoRem"),
        QStringLiteral("placa"),
        QStringLiteral("subTipoRem2"),
        QStringLiteral("placa2"),
    };
    return cols;
}

// Fields 4 to 40 (totalDistRec to placa2), in the order of cartaPorteColumns() after idCCP.
QVariantList cartaPorteValuesFrom4(const TCartaPorte &r) {
    // 37 values. The decimal fields go through money(), the model year keeps its uint16_t type
    // through fromValue, and numTotalMercancias binds as a plain int. A new column must be added
    // here and in cartaPorteColumns() at the same position.
    return {money(r.totalDistRec),
            r.registroIstmo,
            r.ubicacionPoloOrigen,
            r.ubicacionPoloDestino,
            r.transpInternac,
            r.entradaSalidaMerc,
            r.paisOrigenDestino,
            r.viaEntradaSalida,
            money(r.pesoBrutoTotal),
            r.unidadPeso,
            r.numTotalMercancias,
            r.tipoFigura,
            r.rfcFigura,
            r.nombreFigura,
            r.numLicencia,
            r.calleFigura,
            r.numeroExteriorFigura,
            r.numeroInteriorFigura,
            r.coloniaFigura,
            r.municipioFigura,
            r.estadoFigura,
            r.paisFigura,
            r.codigoPostalFigura,
            r.permSCT,
            r.numPermisoSCT,
            r.configVehicular,
            money(r.pesoBrutoVehicular),
            r.placaVM,
            QVariant::fromValue(r.anioModeloVM),
            r.aseguraRespCivil,
            r.polizaRespCivil,
            r.aseguraMedAmbiente,
            r.polizaMedAmbiente,
            r.subTipoRem,
            r.placa,
            r.subTipoRem2,
            r.placa2};
}

// Reads the column as a 64-bit integer so out-of-range values are caught rather than truncated.
// Example: 2015 passes, while -1 or 70000 throws DbConversionError naming the column.
uint16_t toWord(const TQueryRow &row, const QString &key) {
    const int64_t n = row.toInt64(key);
    if (n < 0 || n > UINT16_MAX)
        throw DbConversionError("value of " + key.toStdString() + " is not an unsigned 16-bit integer");
    return uint16_t(n);
}

} // namespace

// ---- Records ---------------------------------------------------------------------

QString TCartaPorte::ToString() const {
    // The debug text names field 6 "ubicacionPoloOrigin", as the log readers know it.
    return DebugText("TCartaPorte", {{"id", DebugNumber(id)},
                                     {"version", version},
                                     {"idCCP", idCCP},
                                     {"totalDistRec", DebugNumber(totalDistRec)},
                                     {"registroIstmo", registroIstmo},
                                     {"ubicacionPoloOrigin", ubicacionPoloOrigen},
                                     {"ubicacionPoloDestino", ubicacionPoloDestino},
                                     {"transpInternac", transpInternac},
                                     {"entradaSalidaMerc", entradaSalidaMerc},
                                     {"paisOrigenDestino", paisOrigenDestino},
                                     {"viaEntradaSalida", viaEntradaSalida},
                                     {"pesoBrutoTotal", DebugNumber(pesoBrutoTotal)},
                                     {"unidadPeso", unidadPeso},
                                     {"numTotalMercancias", DebugNumber(numTotalMercancias)},
                                     {"tipoFigura", tipoFigura},
                                     {"rfcFigura", rfcFigura},
                                     {"nombreFigura", nombreFigura},
                                     {"numLicencia", numLicencia},
                                     {"calleFigura", calleFigura},
                                     {"numeroExteriorFigura", numeroExteriorFigura},
                                     {"numeroInteriorFigura", numeroInteriorFigura},
                                     {"coloniaFigura", coloniaFigura},
                                     {"municipioFigura", municipioFigura},
                                     {"estadoFigura", estadoFigura},
                                     {"paisFigura", paisFigura},
                                     {"codigoPostalFigura", codigoPostalFigura},
                                     {"permSCT", permSCT},
                                     {"numPermisoSCT", numPermisoSCT},
                                     {"configVehicular", configVehicular},
                                     {"pesoBrutoVehicular", DebugNumber(pesoBrutoVehicular)},
                                     {"placaVM", placaVM},
                                     {"anioModeloVM", DebugNumber(anioModeloVM)},
                                     {"aseguraRespCivil", aseguraRespCivil},
                                     {"polizaRespCivil", polizaRespCivil},
                                     {"aseguraMedAmbiente", aseguraMedAmbiente},
                                     {"polizaMedAmbiente", polizaMedAmbiente},
                                     {"subTipoRem", subTipoRem},
                                     {"placa", placa},
                                     {"subTipoRem2", subTipoRem2},
                                     {"placa2", placa2}});
}

// Field/value pairs in declaration order. Numbers go through DebugNumber and text passes
// unchanged, the same pattern the other ToString methods follow.
QString TUbicacionCP::ToString() const {
    return DebugText("TUbicacionCP", {{"id", DebugNumber(id)},
                                      {"idCartaPorte", DebugNumber(idCartaPorte)},
                                      {"tipoUbicacion", tipoUbicacion},
                                      {"idUbicacion", idUbicacion},
                                      {"rfcRemitenteDestinatario", rfcRemitenteDestinatario},
                                      {"nombreRemitenteDestinatario", nombreRemitenteDestinatario},
                                      {"fechaHoraSalidaLlegada", fechaHoraSalidaLlegada},
                                      {"distanciaRecorrida", DebugNumber(distanciaRecorrida)},
                                      {"calle", calle},
                                      {"numeroExterior", numeroExterior},
                                      {"numeroInterior", numeroInterior},
                                      {"colonia", colonia},
                                      {"municipio", municipio},
                                      {"estado", estado},
                                      {"pais", pais},
                                      {"codigoPostal", codigoPostal}});
}

// cantidad and pesoEnKg are Money and print through DebugNumber; the rest are text.
QString TMercanciaCP::ToString() const {
    return DebugText("TMercanciaCP", {{"id", DebugNumber(id)},
                                      {"idCartaPorte", DebugNumber(idCartaPorte)},
                                      {"bienesTransp", bienesTransp},
                                      {"descripcion", descripcion},
                                      {"cantidad", DebugNumber(cantidad)},
                                      {"claveUnidad", claveUnidad},
                                      {"unidad", unidad},
                                      {"pesoEnKg", DebugNumber(pesoEnKg)},
                                      {"materialPeligroso", materialPeligroso},
                                      {"cveMaterialPeligroso", cveMaterialPeligroso},
                                      {"embalaje", embalaje},
                                      {"tipoMateria", tipoMateria},
                                      {"descripcionMateria", descripcionMateria}});
}

// idDestino is filled only by the join in GetCantidadesTransportaCP. A record built in memory
// shows whatever the caller set.
QString TCantidadTransportaCP::ToString() const {
    return DebugText("TCantidadTransportaCP", {{"id", DebugNumber(id)},
                                               {"idMercancia", DebugNumber(idMercancia)},
                                               {"idUbicacion", DebugNumber(idUbicacion)},
                                               {"idOrigen", idOrigen},
                                               {"idDestino", idDestino},
                                               {"cantidad", DebugNumber(cantidad)}});
}

// clave and descripcion come from the regimenesAduaneros catalogue through the join in
// GetRegimenesAduanerosCP, not from this record's own table.
QString TRegimenAduaneroCP::ToString() const {
    return DebugText("TRegimenAduaneroCP", {{"id", DebugNumber(id)},
                                            {"idCartaPorte", DebugNumber(idCartaPorte)},
                                            {"idRegimenAduanero", DebugNumber(idRegimenAduanero)},
                                            {"clave", clave},
                                            {"descripcion", descripcion}});
}

// ---- Builders --------------------------------------------------------------------

TCartaPorte CartaPorteFromRow(const TQueryRow &row) {
    // Every key is looked up by name, so the row must carry all 40 columns, as the SELECT * in
    // GetCartaPorte gives.
    auto text = [&row](const char *key) { return row.toText(QLatin1String(key)); };
    // Fields are set one by one on a default record, so a field left out here keeps its default
    // value.
    TCartaPorte r;
    r.version = text("version");
    r.idCCP = text("idCCP");
    // Decimal columns are read as Money, the same type money() binds on the way in.
    r.totalDistRec = row.toMoney(QStringLiteral("totalDistRec"));
    r.registroIstmo = text("registroIstmo");
    r.ubicacionPoloOrigen = text("ubicacionPoloOrigen");
    r.ubicacionPoloDestino = text("ubicacionPoloDestino");
    r.transpInternac = text("transpInternac");
    r.entradaSalidaMerc = text("entradaSalidaMerc");
    r.paisOrigenDestino = text("paisOrigenDestino");
    r.viaEntradaSalida = text("viaEntradaSalida");
    r.pesoBrutoTotal = row.toMoney(QStringLiteral("pesoBrutoTotal"));
    r.unidadPeso = text("unidadPeso");
    r.numTotalMercancias = row.toInt(QStringLiteral("numTotalMercancias"));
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
    r.permSCT = text("permSCT");
    r.numPermisoSCT = text("numPermisoSCT");
    r.configVehicular = text("configVehicular");
    r.pesoBrutoVehicular = row.toMoney(QStringLiteral("pesoBrutoVehicular"));
    r.placaVM = text("placaVM");
    // Goes through toWord rather than toInt so the field's uint16_t range is checked.
    r.anioModeloVM = toWord(row, QStringLiteral("anioModeloVM"));
    r.aseguraRespCivil = text("aseguraRespCivil");
    r.polizaRespCivil = text("polizaRespCivil");
    r.aseguraMedAmbiente = text("aseguraMedAmbiente");
    r.polizaMedAmbiente = text("polizaMedAmbiente");
    r.subTipoRem = text("subTipoRem");
    r.placa = text("placa");
    r.subTipoRem2 = text("subTipoRem2");
    r.placa2 = text("placa2");
    r.id = row.toInt(QStringLiteral("id"));
    return r;
}

// Reads the fifteen columns InsertUbicacionCP writes, plus the id. fechaHoraSalidaLlegada stays
// text and is not parsed here.
TUbicacionCP UbicacionCPFromRow(const TQueryRow &row) {
    auto text = [&row](const char *key) { return row.toText(QLatin1String(key)); };
    TUbicacionCP r;
    // The column is id_cartaPorte, with an underscore, while the field is idCartaPorte; the insert
    // binds it as :idCartaPorte.
    r.idCartaPorte = row.toInt(QStringLiteral("id_cartaPorte"));
    r.tipoUbicacion = text("tipoUbicacion");
    r.idUbicacion = text("idUbicacion");
    r.rfcRemitenteDestinatario = text("rfcRemitenteDestinatario");
    r.nombreRemitenteDestinatario = text("nombreRemitenteDestinatario");
    r.fechaHoraSalidaLlegada = text("fechaHoraSalidaLlegada");
    r.distanciaRecorrida = row.toMoney(QStringLiteral("distanciaRecorrida"));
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

// Reads the twelve columns InsertMercanciaCP writes, plus the id.
TMercanciaCP MercanciaCPFromRow(const TQueryRow &row) {
    auto text = [&row](const char *key) { return row.toText(QLatin1String(key)); };
    TMercanciaCP r;
    r.idCartaPorte = row.toInt(QStringLiteral("id_cartaPorte"));
    r.bienesTransp = text("bienesTransp");
    r.descripcion = text("descripcion");
    r.cantidad = row.toMoney(QStringLiteral("cantidad"));
    r.claveUnidad = text("claveUnidad");
    r.unidad = text("unidad");
    r.pesoEnKg = row.toMoney(QStringLiteral("pesoEnKg"));
    r.materialPeligroso = text("materialPeligroso");
    r.cveMaterialPeligroso = text("cveMaterialPeligroso");
    r.embalaje = text("embalaje");
    r.tipoMateria = text("tipoMateria");
    r.descripcionMateria = text("descripcionMateria");
    r.id = row.toInt(QStringLiteral("id"));
    return r;
}

TCantidadTransportaCP CantidadTransportaCPFromRow(const TQueryRow &row) {
    TCantidadTransportaCP r;
    // id_mercancia and id_ubicacion are the row ids of mercanciasCP and ubicacionesCP that the
    // join in GetCantidadesTransportaCP follows; idOrigen is kept as text.
    r.idMercancia = row.toInt(QStringLiteral("id_mercancia"));
    r.idUbicacion = row.toInt(QStringLiteral("id_ubicacion"));
    r.idOrigen = row.toText(QStringLiteral("idOrigen"));
    // InsertCantidadTransportaCP never writes idDestino. Only the alias in
    // GetCantidadesTransportaCP supplies it, so rows from any other query need the same alias.
    r.idDestino = row.toText(QStringLiteral("idDestino"));
    r.cantidad = row.toMoney(QStringLiteral("cantidad"));
    r.id = row.toInt(QStringLiteral("id"));
    return r;
}

TRegimenAduaneroCP RegimenAduaneroCPFromRow(const TQueryRow &row) {
    TRegimenAduaneroCP r;
    r.idCartaPorte = row.toInt(QStringLiteral("id_cartaPorte"));
    r.idRegimenAduanero = row.toInt(QStringLiteral("id_regimenAduanero"));
    // clave and descripcion exist only in the joined catalogue row, so this builder needs the
    // query of GetRegimenesAduanerosCP.
    r.clave = row.toText(QStringLiteral("clave"));
    r.descripcion = row.toText(QStringLiteral("descripcion"));
    r.id = row.toInt(QStringLiteral("id"));
    return r;
}

// ---- Carta Porte -----------------------------------------------------------------

std::shared_ptr<TCartaPorte> GetCartaPorte(int id) {
    // SELECT * gives every column CartaPorteFromRow reads, id included.
    return std::make_shared<TCartaPorte>(
        CartaPorteFromRow(QueryRow(QStringLiteral("SELECT * FROM cartasPorte WHERE id = :id"), {id})));
}

int InsertCartaPorte(const TCartaPorte &rec) {
    // Generated once on the first call: INSERT INTO cartasPorte(version, idCCP, …, placa2)
    // VALUES(:version, :idCCP, …, :placa2) RETURNING id, with each placeholder named after its
    // column.
    static const QString sql = [] {
        QStringList params;
        for (const QString &c : cartaPorteColumns())
            params << QLatin1Char(':') + c;
        return QStringLiteral("INSERT INTO cartasPorte(") + cartaPorteColumns().join(QStringLiteral(", ")) +
               QStringLiteral(") VALUES(") + params.join(QStringLiteral(", ")) + QStringLiteral(") RETURNING id");
    }();
    // version and idCCP come first, then the 37 values from totalDistRec on, giving 39 values for
    // the 39 placeholders in cartaPorteColumns() order.
    QVariantList args = {rec.version, rec.idCCP};
    args += cartaPorteValuesFrom4(rec);
    return NewIdFromValue(QueryValue(sql, args));
}

// Returns ExecSql's result; no child rows are touched.
bool UpdateCartaPorte(const TCartaPorte &rec) {
    // version and idCCP are given once, at the insert.
    static const QString sql = [] {
        // mid(2) drops version and idCCP, so the SET list holds the 37 other columns (for example
        // totalDistRec = :totalDistRec), and those two keep their inserted values.
        QStringList sets;
        for (const QString &c : cartaPorteColumns().mid(2))
            sets << c + QStringLiteral(" = :") + c;
        return QStringLiteral("UPDATE cartasPorte SET ") + sets.join(QLatin1Char(',')) +
               QStringLiteral(" WHERE id = :id");
    }();
    // 37 values in SET order, then the id for :id, 38 in all.
    QVariantList args = cartaPorteValuesFrom4(rec);
    args << rec.id;
    return ExecSql(sql, args);
}

bool DeleteCartaPorte(int id) {
    // Removes only the cartasPorte row. Locations, goods and customs regimes have their own
    // deletes by id_cartaPorte.
    return ExecSql(QStringLiteral("DELETE FROM cartasPorte WHERE id = :id"), {id});
}

// ---- Locations -------------------------------------------------------------------

std::shared_ptr<TUbicacionCP> GetUbicacionCP(int id) {
    // Reads one location by its own id, not by its carta porte's.
    return std::make_shared<TUbicacionCP>(
        UbicacionCPFromRow(QueryRow(QStringLiteral("SELECT * FROM ubicacionesCP WHERE id = :id"), {id})));
}

QList<std::shared_ptr<TUbicacionCP>> GetUbicacionesCP(int idCartaPorte) {
    // Readers take the first location as the origin: keep the order of insertion.
    return RowList(
        QueryRows(QStringLiteral("SELECT * FROM ubicacionesCP WHERE id_cartaPorte = :idCartaPorte ORDER BY id"),
                  {idCartaPorte}),
        &UbicacionCPFromRow);
}

// rec.idCartaPorte must already hold the parent's id, so InsertCartaPorte runs first.
// distanciaRecorrida binds as Money.
int InsertUbicacionCP(const TUbicacionCP &rec) {
    return NewIdFromValue(QueryValue(
        QStringLiteral("INSERT INTO ubicacionesCP(id_cartaPorte, tipoUbicacion, idUbicacion, rfcRemitenteDestinatario, "
                       "nombreRemitenteDestinatario, fechaHoraSalidaLlegada, distanciaRecorrida, calle, "
                       "numeroExterior, numeroInterior, colonia, municipio, estado, pais, codigoPostal) "
                       "VALUES(:idCartaPorte, :tipoUbicacion, :idUbicacion, :rfcRemitenteDestinatario, "
                       ":nombreRemitenteDestinatario, :fechaHoraSalidaLlegada, :distanciaRecorrida, :calle, "
                       ":numeroExterior, :numeroInterior, :colonia, :municipio, :estado, :pais, :codigoPostal) "
                       "RETURNING id"),
        {rec.idCartaPorte, rec.tipoUbicacion, rec.idUbicacion, rec.rfcRemitenteDestinatario,
         rec.nombreRemitenteDestinatario, rec.fechaHoraSalidaLlegada, money(rec.distanciaRecorrida), rec.calle,
         rec.numeroExterior, rec.numeroInterior, rec.colonia, rec.municipio, rec.estado, rec.pais, rec.codigoPostal}));
}

// Deletes every location of the carta porte at once. Any quantity that pointed at a removed
// location no longer appears in GetCantidadesTransportaCP, whose inner join needs the location
// row.
bool DeleteUbicacionesCP(int idCartaPorte) {
    return ExecSql(QStringLiteral("DELETE FROM ubicacionesCP WHERE id_cartaPorte = :idCartaPorte"), {idCartaPorte});
}

// ---- Goods -----------------------------------------------------------------------

QList<std::shared_ptr<TMercanciaCP>> GetMercanciasCP(int idCartaPorte) {
    // Ordered by id, so goods come back in the order they were inserted.
    return RowList(
        QueryRows(QStringLiteral("SELECT * FROM mercanciasCP WHERE id_cartaPorte = :idCartaPorte ORDER BY id"),
                  {idCartaPorte}),
        &MercanciaCPFromRow);
}

// Needs the parent's id in rec.idCartaPorte. The returned id is what quantities store as
// id_mercancia.
int InsertMercanciaCP(const TMercanciaCP &rec) {
    return NewIdFromValue(QueryValue(
        QStringLiteral("INSERT INTO mercanciasCP(id_cartaPorte, bienesTransp, descripcion, cantidad, claveUnidad, "
                       "unidad, pesoEnKg, materialPeligroso, cveMaterialPeligroso, embalaje, tipoMateria, "
                       "descripcionMateria) VALUES(:idCartaPorte, :bienesTransp, :descripcion, :cantidad, "
                       ":claveUnidad, :unidad, :pesoEnKg, :materialPeligroso, :cveMaterialPeligroso, :embalaje, "
                       ":tipoMateria, :descripcionMateria) RETURNING id"),
        {rec.idCartaPorte, rec.bienesTransp, rec.descripcion, money(rec.cantidad), rec.claveUnidad, rec.unidad,
         money(rec.pesoEnKg), rec.materialPeligroso, rec.cveMaterialPeligroso, rec.embalaje, rec.tipoMateria,
         rec.descripcionMateria}));
}

// Deletes every good of the carta porte. As with locations, quantities tied to these goods drop
// out of the join that reads quantities.
bool DeleteMercanciasCP(int idCartaPorte) {
    return ExecSql(QStringLiteral("DELETE FROM mercanciasCP WHERE id_cartaPorte = :idCartaPorte"), {idCartaPorte});
}

// ---- Quantities ------------------------------------------------------------------

int InsertCantidadTransportaCP(const TCantidadTransportaCP &rec) {
    // Only the good, the location, the origin id and the amount are stored. idDestino is not
    // written; it comes back from the location's idUbicacion when read. The good and the location
    // must both be inserted first so their ids exist.
    return NewIdFromValue(QueryValue(QStringLiteral("INSERT INTO cantidadesTransportaCP (id_mercancia, id_ubicacion, "
                                                    "idOrigen, cantidad) VALUES (:idMercancia, :idUbicacion, "
                                                    ":idOrigen, :cantidad) RETURNING id"),
                                     {rec.idMercancia, rec.idUbicacion, rec.idOrigen, money(rec.cantidad)}));
}

QList<std::shared_ptr<TCantidadTransportaCP>> GetCantidadesTransportaCP(int idCartaPorte) {
    // Ordered so that every reader walks the quantities as they were saved.
    return RowList(QueryRows(QStringLiteral("SELECT ct.*, u.idUbicacion AS idDestino FROM mercanciasCP m JOIN "
                                            "cantidadesTransportaCP ct ON ct.id_mercancia = m.id JOIN ubicacionesCP u "
                                            "ON u.id = ct.id_ubicacion WHERE m.id_cartaPorte = :idCartaPorte "
                                            "ORDER BY ct.id"),
                             {idCartaPorte}),
                   &CantidadTransportaCPFromRow);
}

// ---- Customs regimes -------------------------------------------------------------

int InsertRegimenAduaneroCP(const TRegimenAduaneroCP &rec) {
    // Stores only the link to a row of the regimenesAduaneros catalogue. That row's key and
    // description are read back through the join.
    return NewIdFromValue(QueryValue(QStringLiteral("INSERT INTO regimenesAduanerosCP (id_cartaPorte, "
                                                    "id_regimenAduanero) VALUES (:idCartaPorte, :idRegimenAduanero) "
                                                    "RETURNING id"),
                                     {rec.idCartaPorte, rec.idRegimenAduanero}));
}

QList<std::shared_ptr<TRegimenAduaneroCP>> GetRegimenesAduanerosCP(int idCartaPorte) {
    // ORDER BY rcp.id keeps the order in which the regimes were linked.
    return RowList(QueryRows(QStringLiteral("SELECT rcp.*, ra.clave, ra.descripcion FROM regimenesAduanerosCP rcp "
                                            "JOIN regimenesAduaneros ra on ra.id = rcp.id_regimenAduanero WHERE "
                                            "rcp.id_cartaPorte = :idCartaPorte ORDER BY rcp.id"),
                             {idCartaPorte}),
                   &RegimenAduaneroCPFromRow);
}

bool DeleteRegimenesAduanerosCP(int idCartaPorte) {
    // Removes the links only; the catalogue rows stay.
    return ExecSql(QStringLiteral("DELETE FROM regimenesAduanerosCP WHERE id_cartaPorte = :idCartaPorte"),
                   {idCartaPorte});
}
