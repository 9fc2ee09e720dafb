/*
 * Stores used-vehicle complements in table vehiculos. vehiculoValues produces the 23 non-id values
 * for both INSERT and UPDATE, and UPDATE appends the id for its WHERE clause. VehiculoFromRow
 * reads the columns GetVehiculo selects. Adding a column means changing the struct,
 * vehiculoValues, the three statements and the builder together.
 */
#include "records/Vehiculo.h"

#include "records/NewId.h"
#include "storage/database.h"

namespace {
// Wraps Money with QVariant::fromValue so the amount reaches the database layer as a Money value
// rather than as a converted number.
QVariant money(Money m) {
    return QVariant::fromValue(m);
}

// The 23 columns after id, in field order; fechaAduana stays NULL when null.
QVariantList vehiculoValues(const TVehiculo &r) {
    // Kept in the same order as the placeholders of the INSERT and UPDATE statements, from :marca
    // to :nombreAduana.
    return {r.marca,
            r.submarca,
            r.tipo,
            r.modelo,
            r.claveVehicular,
            r.numeroSerie,
            r.niv,
            r.numeroMotor,
            r.colorExt,
            r.colorInt,
            r.cilindros,
            r.pasajeros,
            r.combustible,
            r.puertas,
            r.transmision,
            r.procedencia,
            money(r.montoAdquisicion),
            money(r.montoEnajenacion),
            money(r.valor),
            r.isAduana,
            r.numeroAduana,
            r.fechaAduana,
            r.nombreAduana};
}
} // namespace

TVehiculo VehiculoFromRow(const TQueryRow &row) {
    // Shortens the many text reads; each one still throws on a missing key or a NULL.
    auto text = [&row](const char *key) { return row.toText(QLatin1String(key)); };
    TVehiculo r;
    r.marca = text("marca");
    r.submarca = text("submarca");
    r.tipo = text("tipo");
    // modelo is read as a number while the other descriptive fields, cilindros and puertas
    // included, are read as text.
    r.modelo = row.toInt(QStringLiteral("modelo"));
    r.claveVehicular = text("claveVehicular");
    r.numeroSerie = text("numeroSerie");
    r.niv = text("niv");
    r.numeroMotor = text("numeroMotor");
    r.colorExt = text("colorExt");
    r.colorInt = text("colorInt");
    r.cilindros = text("cilindros");
    r.pasajeros = text("pasajeros");
    r.combustible = text("combustible");
    r.puertas = text("puertas");
    r.transmision = text("transmision");
    r.procedencia = text("procedencia");
    r.montoAdquisicion = row.toMoney(QStringLiteral("montoAdquisicion"));
    r.montoEnajenacion = row.toMoney(QStringLiteral("montoEnajenacion"));
    r.valor = row.toMoney(QStringLiteral("valor"));
    r.isAduana = row.toBool(QStringLiteral("isAduana"));
    r.numeroAduana = text("numeroAduana");
    // Read as a raw variant so a NULL customs date stays null instead of throwing like the other
    // fields.
    r.fechaAduana = row.toVariant(QStringLiteral("fechaAduana"));
    r.nombreAduana = text("nombreAduana");
    // The id is read last; a row without it throws only after every other field was read.
    r.id = row.toInt(QStringLiteral("id"));
    return r;
}

int InsertVehiculo(const TVehiculo &rec) {
    // Returns the generated id through RETURNING; rec.id is not part of the values.
    return NewIdFromValue(QueryValue(
        QStringLiteral("INSERT INTO vehiculos (marca, submarca, tipo, modelo, claveVehicular, numeroSerie, niv, "
                       "numeroMotor, colorExt, colorInt, cilindros, pasajeros, combustible, puertas, transmision, "
                       "procedencia, montoAdquisicion, montoEnajenacion, valor, isAduana, numeroAduana, fechaAduana, "
                       "nombreAduana) VALUES (:marca, :submarca, :tipo, :modelo, :claveVehicular, :numeroSerie, "
                       ":niv, :numeroMotor, :colorExt, :colorInt, :cilindros, :pasajeros, :combustible, :puertas, "
                       ":transmision, :procedencia, :montoAdquisicion, :montoEnajenacion, :valor, :isAduana, "
                       ":numeroAduana, :fechaAduana, :nombreAduana) RETURNING id"),
        vehiculoValues(rec)));
}

std::shared_ptr<TVehiculo> GetVehiculo(int id) {
    // Selects exactly the columns VehiculoFromRow reads; QueryRow throws DbKeyNotFound for an
    // unknown id.
    return std::make_shared<TVehiculo>(VehiculoFromRow(QueryRow(
        QStringLiteral("SELECT id, marca, submarca, tipo, modelo, claveVehicular, numeroSerie, niv, numeroMotor, "
                       "colorExt, colorInt, cilindros, pasajeros, combustible, puertas, transmision, procedencia, "
                       "montoAdquisicion, montoEnajenacion, valor, isAduana, numeroAduana, fechaAduana, nombreAduana "
                       "FROM vehiculos WHERE id = :id"),
        {id})));
}

bool UpdateVehiculo(const TVehiculo &rec) {
    QVariantList args = vehiculoValues(rec);
    // Appended after the 23 values, matching :id, the last placeholder of the statement.
    args << rec.id;
    return ExecSql(
        QStringLiteral("UPDATE vehiculos SET marca = :marca,submarca = :submarca,tipo = :tipo,modelo = :modelo,"
                       "claveVehicular = :claveVehicular,numeroSerie = :numeroSerie,niv = :niv,"
                       "numeroMotor = :numeroMotor,colorExt = :colorExt,colorInt = :colorInt,"
                       "cilindros = :cilindros,pasajeros = :pasajeros,combustible = :combustible,"
                       "puertas = :puertas,transmision = :transmision,procedencia = :procedencia,"
                       "montoAdquisicion = :montoAdquisicion,montoEnajenacion = :montoEnajenacion,valor = :valor,"
                       "isAduana = :isAduana,numeroAduana = :numeroAduana,fechaAduana = :fechaAduana,"
                       "nombreAduana = :nombreAduana WHERE id = :id"),
        args);
}

bool DeleteVehiculo(int id) {
    // Returns false when the statement failed; deleting an id without a row still counts as
    // success.
    return ExecSql(QStringLiteral("DELETE FROM vehiculos WHERE id = :id"), {id});
}
