/*
 * Stores products in table articulos. Each function runs one parameterised statement through the
 * database helpers, and rows come back as TArticulo through ArticuloFromRow. Value lists follow
 * the order in which placeholder names first appear in their SQL, and Money fields go through
 * money() so they are bound as Money variants.
 */
#include "records/Articulo.h"

#include "records/NewId.h"
#include "records/Values.h"
#include "storage/database.h"

namespace {
// Wraps Money in a QVariant so it can stand in the brace-initialised value lists beside strings
// and bools.
QVariant money(Money m) {
    return QVariant::fromValue(m);
}

// Ends in a space so a WHERE clause can be appended directly, and it selects every column
// ArticuloFromRow reads.
const QString SelectSql = QStringLiteral(
    "SELECT id, codigo, claveProdServ, claveUnidad, unidad, nameArticulo, precio, isIva, iva FROM articulos ");
} // namespace

TArticulo::TArticulo(int id, const QString &codigo, const QString &claveProdServ, const QString &claveUnidad,
                     const QString &unidad, const QString &nameArticulo, Money precio, bool isIva, Money iva)
    : id(id), codigo(codigo), claveProdServ(claveProdServ), claveUnidad(claveUnidad), unidad(unidad),
      nameArticulo(nameArticulo), precio(precio), isIva(isIva), iva(iva) {}

// Each toX call finds its column by name, so the row must come from a query that has all nine
// columns, as SelectSql gives.
TArticulo ArticuloFromRow(const TQueryRow &r) {
    const QString codigo = r.toText(QStringLiteral("codigo"));
    const QString claveProdServ = r.toText(QStringLiteral("claveProdServ"));
    const QString claveUnidad = r.toText(QStringLiteral("claveUnidad"));
    const QString unidad = r.toText(QStringLiteral("unidad"));
    const QString nameArticulo = r.toText(QStringLiteral("nameArticulo"));
    const Money precio = r.toMoney(QStringLiteral("precio"));
    const bool isIva = r.toBool(QStringLiteral("isIva"));
    const Money iva = r.toMoney(QStringLiteral("iva"));
    return TArticulo(r.toInt(QStringLiteral("id")), codigo, claveProdServ, claveUnidad, unidad, nameArticulo, precio,
                     isIva, iva);
}

int InsertArticulo(const TArticulo &a) {
    return NewIdFromValue(QueryValue(
        QStringLiteral("INSERT INTO articulos (codigo, claveProdServ, claveUnidad, unidad, nameArticulo, precio, "
                       "isIva, iva) VALUES (:codigo, :claveProdServ, :claveUnidad, :unidad, :nameArticulo, :precio, "
                       ":isIva, :iva) RETURNING id"),
        {a.codigo, a.claveProdServ, a.claveUnidad, a.unidad, a.nameArticulo, money(a.precio), a.isIva, money(a.iva)}));
}

// txt is wrapped in % on both sides, so an empty txt matches every row with a non-NULL code, name
// or key, and a % or _ typed by the user acts as a wildcard. The single value fills all three
// :txt.
TArticulos GetArticulos(const QString &txt) {
    // Narrowed like the customer list: the text anywhere in the code, the name or the product key.
    const TQueryRows rows = QueryRows(SelectSql + QStringLiteral("WHERE (codigo LIKE :txt OR nameArticulo LIKE :txt "
                                                                 "OR claveProdServ LIKE :txt) ORDER BY nameArticulo"),
                                      {QStringLiteral("%") + txt + QStringLiteral("%")});
    TArticulos list;
    list.reserve(rows.size());
    for (const TQueryRow &row : rows)
        list.append(std::make_shared<TArticulo>(ArticuloFromRow(row)));
    return list;
}

int GetIdArticuloByCodigo(const QString &codigo) {
    const QVariant id = QueryValue(QStringLiteral("SELECT id FROM articulos WHERE codigo = :codigo"), {codigo});
    // A NULL result, as when no row matches, gives -1 without passing through NewIdFromValue.
    return id.isNull() ? -1 : NewIdFromValue(id);
}

// Passing the edited product's own id keeps its current code from counting as taken. With -1, as
// for a new product, every row holding the code can match.
QString GetNameArticuloByCodigo(const QString &codigo, int exceptId) {
    const QVariant name = QueryValue(
        QStringLiteral("SELECT nameArticulo FROM articulos WHERE codigo = :codigo AND id <> :id"), {codigo, exceptId});
    return name.isNull() ? QString() : ValueToText(name);
}

std::shared_ptr<TArticulo> GetArticulo(int id) {
    return std::make_shared<TArticulo>(ArticuloFromRow(QueryRow(SelectSql + QStringLiteral("WHERE id = :id"), {id})));
}

bool UpdateArticulo(const TArticulo &a) {
    // The id comes last, after the eight field values in SET order, to fill :id.
    return ExecSql(QStringLiteral("UPDATE articulos SET codigo = :codigo,claveProdServ = :claveProdServ,claveUnidad = "
                                  ":claveUnidad,unidad = :unidad,nameArticulo = :nameArticulo,precio = :precio,isIva "
                                  "= :isIva,iva = :iva WHERE id = :id"),
                   {a.codigo, a.claveProdServ, a.claveUnidad, a.unidad, a.nameArticulo, money(a.precio), a.isIva,
                    money(a.iva), a.id});
}

bool DeleteArticulo(int id) {
    return ExecSql(QStringLiteral("DELETE FROM articulos WHERE id = :id"), {id});
}
