#pragma once

#include <QList>
#include <QString>
#include <memory>

class TQueryRow;

// A reusable transport figure (usually the driver, tipoFigura "01") that a Carta Porte
// copies into its own columns when picked. Every field but id is text.
// Aggregate initialisation in field order is the all-fields constructor.
struct TFiguraTransporteCatalogo {
    int id = -1;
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
    bool operator==(const TFiguraTransporteCatalogo &) const = default;
};

// Throws DbKeyNotFound / DbConversionError on a missing key or a NULL.
TFiguraTransporteCatalogo FiguraTransporteCatalogoFromRow(const TQueryRow &row);

// Returns the new id (the record is not changed); throws DbConversionError when the
// statement failed.
int InsertFiguraTransporteCatalogo(const TFiguraTransporteCatalogo &figura);
// Sorted by name; the sample row of id 0 only in test mode (IsProduction() false).
QList<std::shared_ptr<TFiguraTransporteCatalogo>> GetFigurasTransporteCatalogo();
// False when the statement failed (its box has been shown).
bool UpdateFiguraTransporteCatalogo(const TFiguraTransporteCatalogo &figura);
bool DeleteFiguraTransporteCatalogo(int id);
