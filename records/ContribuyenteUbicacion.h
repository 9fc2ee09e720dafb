#pragma once

#include <QList>
#include <QString>
#include <memory>

class TQueryRow;

// A stored location of an issuer (isEmisor true, table emisor_ubicaciones) or a customer
// (table receptor_ubicaciones), copied into a Carta Porte when picked. An owner's
// locations are saved as a whole: delete them all, then insert the window's list.
// Aggregate initialisation in field order is the all-fields constructor.
struct TContribuyenteUbicacion {
    int id = -1;
    int idContribuyente = -1; // the issuer's or the customer's id
    QString tipoUbicacion;    // "Origen" or "Destino"
    QString idUbicacion;      // "OR000001", "DE000001"
    QString calle;
    QString numeroExterior;
    QString numeroInterior;
    QString colonia;
    QString municipio;
    QString estado;
    QString pais;
    QString codigoPostal;

    QString ToString() const;
    bool operator==(const TContribuyenteUbicacion &) const = default;
};

// Throws DbKeyNotFound / DbConversionError on a missing key or a NULL.
TContribuyenteUbicacion ContribuyenteUbicacionFromRow(const TQueryRow &row);

// Returns the new id (the record is not changed); throws DbConversionError when the
// statement failed, as when the owner row does not exist.
int InsertContribuyenteUbicacion(const TContribuyenteUbicacion &ubicacion, bool isEmisor);
// The owner's locations whose tipoUbicacion contains txt (empty: all), in insertion order.
QList<std::shared_ptr<TContribuyenteUbicacion>> GetContribuyenteUbicaciones(int idContribuyente, bool isEmisor,
                                                                            const QString &txt);
// False when the statement failed (its box has been shown).
bool DeleteContribuyenteUbicaciones(int idContribuyente, bool isEmisor);
