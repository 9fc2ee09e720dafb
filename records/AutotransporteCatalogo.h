#pragma once

#include <QList>
#include <QString>
#include <memory>

class TQueryRow;

// A reusable vehicle that a Carta Porte copies into its own columns when picked, so
// editing or deleting one never changes a stored invoice. Every field but id is text;
// the weight and the model year come back in the shortest form ("3.5", "2015").
// Aggregate initialisation in field order is the all-fields constructor.
struct TAutotransporteCatalogo {
    int id = -1;
    QString permSCT;
    QString numPermisoSCT;
    QString configVehicular;
    QString pesoBrutoVehicular;
    QString placaVM;
    QString anioModeloVM;
    QString aseguraRespCivil;
    QString polizaRespCivil;
    QString aseguraMedAmbiente;
    QString polizaMedAmbiente;
    QString subTipoRem; // empty without a trailer
    QString placa;
    QString subTipoRem2; // empty without a second trailer
    QString placa2;
    bool operator==(const TAutotransporteCatalogo &) const = default;
};

// Throws DbKeyNotFound / DbConversionError on a missing key or a NULL.
TAutotransporteCatalogo AutotransporteCatalogoFromRow(const TQueryRow &row);

// Returns the new id (the record is not changed); throws DbConversionError when the
// statement failed.
int InsertAutotransporteCatalogo(const TAutotransporteCatalogo &vehiculo);
// In table order; the sample row of id 0 only in test mode (IsProduction() false).
QList<std::shared_ptr<TAutotransporteCatalogo>> GetAutotransportesCatalogo();
// False when the statement failed (its box has been shown).
bool UpdateAutotransporteCatalogo(const TAutotransporteCatalogo &vehiculo);
bool DeleteAutotransporteCatalogo(int id);
