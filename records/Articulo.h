#pragma once

#include <QList>
#include <QString>
#include <memory>

#include "storage/Money.h"

class TQueryRow;

// A product or service (table `articulos`). `precio` includes VAT when `isIva` is set;
// `iva` is a fraction (0.16).
struct TArticulo {
    int id = -1;
    QString codigo;
    QString claveProdServ;
    QString claveUnidad;
    QString unidad;
    QString nameArticulo;
    Money precio;
    bool isIva = false;
    Money iva;

    TArticulo() = default;
    TArticulo(int id, const QString &codigo, const QString &claveProdServ, const QString &claveUnidad,
              const QString &unidad, const QString &nameArticulo, Money precio, bool isIva, Money iva);
};

using TArticulos = QList<std::shared_ptr<TArticulo>>;

// Throws DbKeyNotFound / DbConversionError.
TArticulo ArticuloFromRow(const TQueryRow &row);

// The new id. A failed insert throws DbConversionError.
int InsertArticulo(const TArticulo &articulo);
// Products whose code, name or product key contains txt (a LIKE pattern), ordered by name.
TArticulos GetArticulos(const QString &txt);
// -1 when no product has this code.
int GetIdArticuloByCodigo(const QString &codigo);
// The name of a product other than exceptId holding this code; empty when none.
QString GetNameArticuloByCodigo(const QString &codigo, int exceptId);
// Throws DbKeyNotFound for an id without a row.
std::shared_ptr<TArticulo> GetArticulo(int id);
bool UpdateArticulo(const TArticulo &articulo);
bool DeleteArticulo(int id);
