#pragma once

#include <QString>
#include <QVariant>
#include <memory>

#include "storage/Money.h"

class TQueryRow;

// The used-vehicle complement (vehiculousado 1.0) of an invoice of kind Vehiculo.
// Aggregate initialisation in field order is the all-fields constructor; a default-built
// record is a new, unsaved one without customs information.
struct TVehiculo {
    int id = -1;
    QString marca;
    QString submarca;
    QString tipo;
    int modelo = 0;
    QString claveVehicular;
    QString numeroSerie;
    QString niv;
    QString numeroMotor;
    QString colorExt;
    QString colorInt;
    QString cilindros; // digits as typed, or empty
    QString pasajeros;
    QString combustible;
    QString puertas;
    QString transmision;
    QString procedencia;
    Money montoAdquisicion;
    Money montoEnajenacion;
    Money valor;
    bool isAduana = false;
    QString numeroAduana;
    QVariant fechaAduana; // null without customs information, else the text "yyyy-MM-dd"
    QString nombreAduana;
    bool operator==(const TVehiculo &) const = default;
};

// Throws DbKeyNotFound / DbConversionError on a missing key or a NULL (but fechaAduana).
TVehiculo VehiculoFromRow(const TQueryRow &row);

// Returns the new id (the record is not changed); throws DbConversionError when the
// statement failed.
int InsertVehiculo(const TVehiculo &rec);
// Throws DbKeyNotFound for an id without a row.
std::shared_ptr<TVehiculo> GetVehiculo(int id);
// False when the statement failed (its box has been shown).
bool UpdateVehiculo(const TVehiculo &rec);
bool DeleteVehiculo(int id);
