#pragma once

#include <QList>
#include <QString>
#include <memory>

class TQueryRow;

// The tax authority's catalogues: read-only tables of id, clave (the published key) and its
// name or description. Each list fills a window's choice list; each lookup turns a stored
// clave back into its text for the printed invoice, the ticket and the detail panel, and
// gives an empty text for a clave its table lacks. Aggregate initialisation in field order
// (id, clave, text) is the all-fields constructor.

struct TRegimen {
    int id = -1;
    QString clave;
    QString nameRegimen;
};
struct TFormaPago {
    int id = -1;
    QString clave;
    QString nameFormaPago;
};
struct TMetodoPago {
    int id = -1;
    QString clave;
    QString nameMetodoPago;
    // In id order, the order the rows were inserted.
    static QList<std::shared_ptr<TMetodoPago>> GetMetodosPago();
};
struct TUsoCfdi {
    int id = -1;
    QString clave;
    QString nameUsoCfdi;
    // In id order (the published order, which is not alphabetical).
    static QList<std::shared_ptr<TUsoCfdi>> GetUsosCfdi();
};
struct TPeriodo {
    int id = -1;
    QString clave;
    QString namePeriodo;
};
struct TMes {
    int id = -1;
    QString clave;
    QString nameMes;
};
struct TTipoRelacion {
    int id = -1;
    QString clave;
    QString name;
};

// The Carta Porte 3.1 catalogues, seeded by the schema scripts.
struct TConfigAutotransporte {
    int id = -1;
    QString clave;
    QString descripcion;
};
struct TTipoPermiso {
    int id = -1;
    QString clave;
    QString descripcion;
};
struct TSubTipoRem {
    int id = -1;
    QString clave;
    QString descripcion;
};
struct TRegimenAduanero {
    int id = -1;
    QString clave;
    QString descripcion;
};
struct TUbicacionPolo {
    int id = -1;
    QString clave;
    QString descripcion;
};
struct TFiguraTransporte {
    int id = -1;
    QString clave;
    QString descripcion;
};
struct TTipoMateria {
    int id = -1;
    QString clave;
    QString descripcion;
};

// Lists: a failed statement has shown its box and gives an empty list.
QList<std::shared_ptr<TRegimen>> GetRegimenes();          // by clave
QList<std::shared_ptr<TFormaPago>> GetFormasPago();       // by clave
QList<std::shared_ptr<TPeriodo>> GetPeriodos();           // by id
QList<std::shared_ptr<TMes>> GetMeses();                  // by id
QList<std::shared_ptr<TTipoRelacion>> GetTiposRelacion(); // by id
// The Carta Porte catalogues come in table order, which for the seeded tables is script order.
QList<std::shared_ptr<TConfigAutotransporte>> GetConfigsAutotransporte();
QList<std::shared_ptr<TTipoPermiso>> GetTiposPermiso();
QList<std::shared_ptr<TSubTipoRem>> GetSubTiposRem();
QList<std::shared_ptr<TRegimenAduanero>> GetRegimenesAduaneros();
QList<std::shared_ptr<TUbicacionPolo>> GetUbicacionesPolo();
QList<std::shared_ptr<TFiguraTransporte>> GetFigurasTransporte();
QList<std::shared_ptr<TTipoMateria>> GetTiposMateria();

// Row builders of the Carta Porte catalogues (keys clave, descripcion, id).
// Throw DbKeyNotFound / DbConversionError.
TConfigAutotransporte ConfigAutotransporteFromRow(const TQueryRow &row);
TTipoPermiso TipoPermisoFromRow(const TQueryRow &row);
TSubTipoRem SubTipoRemFromRow(const TQueryRow &row);
TRegimenAduanero RegimenAduaneroFromRow(const TQueryRow &row);
TUbicacionPolo UbicacionPoloFromRow(const TQueryRow &row);
TFiguraTransporte FiguraTransporteFromRow(const TQueryRow &row);
TTipoMateria TipoMateriaFromRow(const TQueryRow &row);

// Name lookups: the exact clave's text, empty when the table lacks it.
QString GetNameRegimen(const QString &clave);
QString GetNameFormaPago(const QString &clave);
QString GetNameMetodoPago(const QString &clave);
QString GetNameUsoCfdi(const QString &clave);
QString GetNamePeriodo(const QString &clave);
QString GetNameMes(const QString &clave);
QString GetNameTipoRelacion(const QString &clave);

// clave + " - " + descripcion, or the description alone; empty when the table lacks the clave.
QString GetClaveDescripcionConfigAutotransporte(const QString &clave);
QString GetDescripcionConfigAutotransporte(const QString &clave);
QString GetClaveDescripcionTipoPermiso(const QString &clave);
QString GetClaveDescripcionSubTipoRem(const QString &clave);
QString GetClaveDescripcionUbicacionPolo(const QString &clave);
QString GetClaveDescripcionFiguraTransporte(const QString &clave);
QString GetDescripcionFiguraTransporte(const QString &clave);
QString GetClaveDescripcionTipoMateria(const QString &clave);
