/*
 * Reads the tax authority's catalogue tables through the shared query helpers. The list functions
 * run a fixed SELECT and turn each row into a record with the fromRow template. The row builders
 * reuse that same template, so a list and a single row are read the same way. The name lookups
 * bind the clave to a single :clave placeholder and read back one value. The Carta Porte lookups
 * fetch the whole row with SELECT *, run it through the matching builder and format its clave and
 * description. The file keeps no state between calls.
 */
#include "records/Catalogos.h"

#include "storage/database.h"

namespace {
// Column keys shared by fromRow and the Carta Porte catalogues; each older catalogue passes its
// own name column to fromRow instead.
const QString Clave = QStringLiteral("clave");
const QString Descripcion = QStringLiteral("descripcion");
const QString Id = QStringLiteral("id");

// Reads clave, then the text column, then id: the order the builders use everywhere.
template <typename T> T fromRow(const TQueryRow &row, const QString &nameKey, QString T::*nameField) {
    // T is deduced from the member pointer, so callers never name it; T only needs id and clave
    // members plus the field nameField points to. For example, with nameKey "nameRegimen" and
    // &TRegimen::nameRegimen, the nameRegimen column lands in rec.nameRegimen.
    T rec;
    rec.clave = row.toText(Clave);
    rec.*nameField = row.toText(nameKey);
    rec.id = row.toInt(Id);
    return rec;
}

// T is again deduced from nameField, so every Get… below calls listOf without a template argument.
// The list keeps the row order of the SQL: the ORDER BY when the statement has one, otherwise the
// order the table yields.
template <typename T>
QList<std::shared_ptr<T>> listOf(const QString &sql, const QString &nameKey, QString T::*nameField) {
    QList<std::shared_ptr<T>> list;
    for (const TQueryRow &row : QueryRows(sql))
        list.append(std::make_shared<T>(fromRow<T>(row, nameKey, nameField)));
    return list;
}

// The clave is bound to the statement's only placeholder, :clave. A null result becomes an empty
// QString, which is the empty text the name lookups hand back.
QString nameOf(const QString &sql, const QString &clave) {
    const QVariant v = QueryValue(sql, {clave});
    return v.isNull() ? QString() : v.toString();
}

// The row of a Carta Porte catalogue by its clave; an empty row when there is none.
TQueryRow cartaPorteRow(const QString &table, const QString &clave) {
    // The table name is spliced in with arg because a placeholder can carry only values, not
    // identifiers. Every caller in this file passes a literal table name.
    return QueryRow(QStringLiteral("SELECT * FROM %1 WHERE clave = :clave").arg(table), {clave});
}

// The emptiness check must come before build, because the builders throw when a key is missing.
// For a row with clave "X1" and descripcion "abc" the result is "X1 - abc".
template <typename T>
QString claveDescripcion(const QString &table, const QString &clave, T (*build)(const TQueryRow &)) {
    const TQueryRow row = cartaPorteRow(table, clave);
    if (row.isEmpty())
        return QString();
    const T rec = build(row);
    return rec.clave + QStringLiteral(" - ") + rec.descripcion;
}

// This uses the same empty-row guard as claveDescripcion, but returns the description without the
// clave.
template <typename T> QString descripcion(const QString &table, const QString &clave, T (*build)(const TQueryRow &)) {
    const TQueryRow row = cartaPorteRow(table, clave);
    return row.isEmpty() ? QString() : build(row).descripcion;
}
} // namespace

// The columns are selected by name so that fromRow finds id, clave and nameRegimen. Regimes and
// payment forms sort by clave; the other older catalogues sort by id.
QList<std::shared_ptr<TRegimen>> GetRegimenes() {
    return listOf(QStringLiteral("SELECT id, clave, nameRegimen FROM regimenes ORDER BY clave"),
                  QStringLiteral("nameRegimen"), &TRegimen::nameRegimen);
}

QList<std::shared_ptr<TFormaPago>> GetFormasPago() {
    return listOf(QStringLiteral("SELECT id, clave, nameFormaPago FROM formasPago ORDER BY clave"),
                  QStringLiteral("nameFormaPago"), &TFormaPago::nameFormaPago);
}

QList<std::shared_ptr<TMetodoPago>> TMetodoPago::GetMetodosPago() {
    return listOf(QStringLiteral("SELECT id, clave, nameMetodoPago FROM metodosPago ORDER BY id"),
                  QStringLiteral("nameMetodoPago"), &TMetodoPago::nameMetodoPago);
}

QList<std::shared_ptr<TUsoCfdi>> TUsoCfdi::GetUsosCfdi() {
    return listOf(QStringLiteral("SELECT id, clave, nameUsoCfdi FROM usosCfdi ORDER BY id"),
                  QStringLiteral("nameUsoCfdi"), &TUsoCfdi::nameUsoCfdi);
}

QList<std::shared_ptr<TPeriodo>> GetPeriodos() {
    return listOf(QStringLiteral("SELECT id, clave, namePeriodo FROM periodos ORDER BY id"),
                  QStringLiteral("namePeriodo"), &TPeriodo::namePeriodo);
}

QList<std::shared_ptr<TMes>> GetMeses() {
    return listOf(QStringLiteral("SELECT id, clave, nameMes FROM meses ORDER BY id"), QStringLiteral("nameMes"),
                  &TMes::nameMes);
}

QList<std::shared_ptr<TTipoRelacion>> GetTiposRelacion() {
    // SELECT * works here only because the table's text column is named plain "name", matching the
    // key given to fromRow.
    return listOf(QStringLiteral("SELECT * FROM tiposRelacion ORDER BY id"), QStringLiteral("name"),
                  &TTipoRelacion::name);
}

QList<std::shared_ptr<TConfigAutotransporte>> GetConfigsAutotransporte() {
    // There is no ORDER BY, so the Carta Porte lists come in whatever order the table returns.
    // Each relies on the table having clave, descripcion and id columns.
    return listOf(QStringLiteral("SELECT * FROM configsAutotransporte"), Descripcion,
                  &TConfigAutotransporte::descripcion);
}

QList<std::shared_ptr<TTipoPermiso>> GetTiposPermiso() {
    return listOf(QStringLiteral("SELECT * FROM tiposPermiso"), Descripcion, &TTipoPermiso::descripcion);
}

QList<std::shared_ptr<TSubTipoRem>> GetSubTiposRem() {
    return listOf(QStringLiteral("SELECT * FROM subTiposRem"), Descripcion, &TSubTipoRem::descripcion);
}

QList<std::shared_ptr<TRegimenAduanero>> GetRegimenesAduaneros() {
    return listOf(QStringLiteral("SELECT * FROM regimenesAduaneros"), Descripcion, &TRegimenAduanero::descripcion);
}

QList<std::shared_ptr<TUbicacionPolo>> GetUbicacionesPolo() {
    return listOf(QStringLiteral("SELECT * FROM ubicacionesPolo"), Descripcion, &TUbicacionPolo::descripcion);
}

QList<std::shared_ptr<TFiguraTransporte>> GetFigurasTransporte() {
    return listOf(QStringLiteral("SELECT * FROM figurasTransporte"), Descripcion, &TFiguraTransporte::descripcion);
}

QList<std::shared_ptr<TTipoMateria>> GetTiposMateria() {
    return listOf(QStringLiteral("SELECT * FROM tiposMateria"), Descripcion, &TTipoMateria::descripcion);
}

TConfigAutotransporte ConfigAutotransporteFromRow(const TQueryRow &row) {
    // The builders are the same template as the lists, exposed so that claveDescripcion and
    // descripcion can take them as function pointers.
    return fromRow(row, Descripcion, &TConfigAutotransporte::descripcion);
}
TTipoPermiso TipoPermisoFromRow(const TQueryRow &row) {
    return fromRow(row, Descripcion, &TTipoPermiso::descripcion);
}
TSubTipoRem SubTipoRemFromRow(const TQueryRow &row) {
    return fromRow(row, Descripcion, &TSubTipoRem::descripcion);
}
TRegimenAduanero RegimenAduaneroFromRow(const TQueryRow &row) {
    return fromRow(row, Descripcion, &TRegimenAduanero::descripcion);
}
TUbicacionPolo UbicacionPoloFromRow(const TQueryRow &row) {
    return fromRow(row, Descripcion, &TUbicacionPolo::descripcion);
}
TFiguraTransporte FiguraTransporteFromRow(const TQueryRow &row) {
    return fromRow(row, Descripcion, &TFiguraTransporte::descripcion);
}
TTipoMateria TipoMateriaFromRow(const TQueryRow &row) {
    return fromRow(row, Descripcion, &TTipoMateria::descripcion);
}

QString GetNameRegimen(const QString &clave) {
    // Only an exact clave matches; a clave that is absent or null yields an empty text through
    // nameOf.
    return nameOf(QStringLiteral("SELECT nameRegimen FROM regimenes WHERE clave = :clave"), clave);
}
QString GetNameFormaPago(const QString &clave) {
    return nameOf(QStringLiteral("SELECT nameFormaPago FROM formasPago WHERE clave = :clave"), clave);
}
QString GetNameMetodoPago(const QString &clave) {
    return nameOf(QStringLiteral("SELECT nameMetodoPago FROM metodosPago WHERE clave = :clave"), clave);
}
QString GetNameUsoCfdi(const QString &clave) {
    return nameOf(QStringLiteral("SELECT nameUsoCfdi FROM usosCfdi WHERE clave = :clave"), clave);
}
QString GetNamePeriodo(const QString &clave) {
    return nameOf(QStringLiteral("SELECT namePeriodo FROM periodos WHERE clave = :clave"), clave);
}
QString GetNameMes(const QString &clave) {
    return nameOf(QStringLiteral("SELECT nameMes FROM meses WHERE clave = :clave"), clave);
}
QString GetNameTipoRelacion(const QString &clave) {
    return nameOf(QStringLiteral("SELECT name FROM tiposRelacion WHERE clave = :clave"), clave);
}

QString GetClaveDescripcionConfigAutotransporte(const QString &clave) {
    // Each lookup pairs a table with its own builder; a mismatched builder would still compile,
    // because all of these catalogues share the id, clave, descripcion layout.
    return claveDescripcion(QStringLiteral("configsAutotransporte"), clave, &ConfigAutotransporteFromRow);
}
QString GetDescripcionConfigAutotransporte(const QString &clave) {
    return descripcion(QStringLiteral("configsAutotransporte"), clave, &ConfigAutotransporteFromRow);
}
QString GetClaveDescripcionTipoPermiso(const QString &clave) {
    return claveDescripcion(QStringLiteral("tiposPermiso"), clave, &TipoPermisoFromRow);
}
QString GetClaveDescripcionSubTipoRem(const QString &clave) {
    return claveDescripcion(QStringLiteral("subTiposRem"), clave, &SubTipoRemFromRow);
}
QString GetClaveDescripcionUbicacionPolo(const QString &clave) {
    return claveDescripcion(QStringLiteral("ubicacionesPolo"), clave, &UbicacionPoloFromRow);
}
QString GetClaveDescripcionFiguraTransporte(const QString &clave) {
    return claveDescripcion(QStringLiteral("figurasTransporte"), clave, &FiguraTransporteFromRow);
}
QString GetDescripcionFiguraTransporte(const QString &clave) {
    return descripcion(QStringLiteral("figurasTransporte"), clave, &FiguraTransporteFromRow);
}
QString GetClaveDescripcionTipoMateria(const QString &clave) {
    return claveDescripcion(QStringLiteral("tiposMateria"), clave, &TipoMateriaFromRow);
}
