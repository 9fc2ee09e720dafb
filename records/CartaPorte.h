#pragma once

#include <QList>
#include <QString>
#include <cstdint>
#include <memory>

#include "storage/Money.h"

class TQueryRow;

// The Carta Porte 3.1 complement of an invoice: the header (one vehicle, up to two
// trailers and one transport figure) and its child rows. Children are never updated one
// by one: the owner saves its header, deletes all its children and inserts them again.
// Aggregate initialisation in field order is the all-fields constructor.

struct TCartaPorte {
    int id = -1;
    QString version;
    QString idCCP; // "CCC" + 33 characters of a GUID, given at the first insert
    Money totalDistRec;
    QString registroIstmo; // "Sí" or "No"
    QString ubicacionPoloOrigen;
    QString ubicacionPoloDestino;
    QString transpInternac; // "Sí" or "No"
    QString entradaSalidaMerc;
    QString paisOrigenDestino;
    QString viaEntradaSalida;
    Money pesoBrutoTotal;
    QString unidadPeso;
    int numTotalMercancias = 0;
    QString tipoFigura;
    QString rfcFigura;
    QString nombreFigura;
    QString numLicencia;
    QString calleFigura;
    QString numeroExteriorFigura;
    QString numeroInteriorFigura;
    QString coloniaFigura;
    QString municipioFigura;
    QString estadoFigura;
    QString paisFigura;
    QString codigoPostalFigura;
    QString permSCT;
    QString numPermisoSCT;
    QString configVehicular;
    Money pesoBrutoVehicular;
    QString placaVM;
    uint16_t anioModeloVM = 0;
    QString aseguraRespCivil;
    QString polizaRespCivil;
    QString aseguraMedAmbiente;
    QString polizaMedAmbiente;
    QString subTipoRem; // empty: no first trailer
    QString placa;
    QString subTipoRem2; // empty: no second trailer
    QString placa2;

    QString ToString() const;
    bool operator==(const TCartaPorte &) const = default;
};

// A location of the trip; the first one of a Carta Porte is its origin.
struct TUbicacionCP {
    int id = -1;
    int idCartaPorte = -1;
    QString tipoUbicacion; // "Origen" or "Destino"
    QString idUbicacion;   // "OR000001", "DE000002"
    QString rfcRemitenteDestinatario;
    QString nombreRemitenteDestinatario;
    QString fechaHoraSalidaLlegada; // yyyy-MM-ddThh:mm:ss
    Money distanciaRecorrida;       // 0 for the origin
    QString calle;
    QString numeroExterior;
    QString numeroInterior;
    QString colonia;
    QString municipio;
    QString estado;
    QString pais;
    QString codigoPostal;

    QString ToString() const;
    bool operator==(const TUbicacionCP &) const = default;
};

struct TMercanciaCP {
    int id = -1;
    int idCartaPorte = -1;
    QString bienesTransp;
    QString descripcion;
    Money cantidad;
    QString claveUnidad;
    QString unidad;
    Money pesoEnKg;
    QString materialPeligroso; // any text but "No" counts as hazardous
    QString cveMaterialPeligroso;
    QString embalaje;
    QString tipoMateria;
    QString descripcionMateria;

    QString ToString() const;
    bool operator==(const TMercanciaCP &) const = default;
};

// The quantity of one goods item carried to one destination.
struct TCantidadTransportaCP {
    int id = -1;
    int idMercancia = -1;
    int idUbicacion = -1; // row id of the destination location
    QString idOrigen;     // idUbicacion text of the origin
    QString idDestino;    // idUbicacion text of the destination; read through a join, never stored
    Money cantidad;

    QString ToString() const;
    bool operator==(const TCantidadTransportaCP &) const = default;
};

struct TRegimenAduaneroCP {
    int id = -1;
    int idCartaPorte = -1;
    int idRegimenAduanero = -1; // row of the regimenesAduaneros catalogue
    QString clave;              // clave and descripcion come from the catalogue, never stored
    QString descripcion;

    QString ToString() const;
    bool operator==(const TRegimenAduaneroCP &) const = default;
};

// Builders: throw DbKeyNotFound / DbConversionError on a missing key or a NULL.
TCartaPorte CartaPorteFromRow(const TQueryRow &row);
TUbicacionCP UbicacionCPFromRow(const TQueryRow &row);
TMercanciaCP MercanciaCPFromRow(const TQueryRow &row);
TCantidadTransportaCP CantidadTransportaCPFromRow(const TQueryRow &row);
TRegimenAduaneroCP RegimenAduaneroCPFromRow(const TQueryRow &row);

// Reads of an id without a row throw DbKeyNotFound; inserts return the new id (the record
// is not changed) and throw DbConversionError when the statement failed; updates and
// deletes return false when the statement failed (its box has been shown).
std::shared_ptr<TCartaPorte> GetCartaPorte(int id);
int InsertCartaPorte(const TCartaPorte &rec);
// Writes every column but version and idCCP.
bool UpdateCartaPorte(const TCartaPorte &rec);
// The foreign keys take its locations, goods, quantities, regimes and the invoice with it.
bool DeleteCartaPorte(int id);

std::shared_ptr<TUbicacionCP> GetUbicacionCP(int id);
// In insertion order: the origin first.
QList<std::shared_ptr<TUbicacionCP>> GetUbicacionesCP(int idCartaPorte);
int InsertUbicacionCP(const TUbicacionCP &rec);
bool DeleteUbicacionesCP(int idCartaPorte);

QList<std::shared_ptr<TMercanciaCP>> GetMercanciasCP(int idCartaPorte);
int InsertMercanciaCP(const TMercanciaCP &rec);
bool DeleteMercanciasCP(int idCartaPorte);

// idDestino is not stored.
int InsertCantidadTransportaCP(const TCantidadTransportaCP &rec);
// Every quantity of every goods item of the Carta Porte, idDestino filled from the location.
QList<std::shared_ptr<TCantidadTransportaCP>> GetCantidadesTransportaCP(int idCartaPorte);

int InsertRegimenAduaneroCP(const TRegimenAduaneroCP &rec);
// A regime whose catalogue row is gone is not listed.
QList<std::shared_ptr<TRegimenAduaneroCP>> GetRegimenesAduanerosCP(int idCartaPorte);
bool DeleteRegimenesAduanerosCP(int idCartaPorte);
