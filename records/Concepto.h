#pragma once

#include <QList>
#include <QString>
#include <memory>

#include "storage/Money.h"

class TQueryRow;

// One line of an invoice (table `conceptos`). The IVA rate is a four-decimal amount
// (0.16), the two withholding rates are 32-bit floats.
struct TConcepto {
    int id = -1;
    int idFactura = -1;
    QString claveProdServ = QStringLiteral("01010101");
    QString claveUnidad = QStringLiteral("H87");
    QString unidad;
    QString noIdentificacion;
    Money cantidad = Money::fromInt(1);
    QString descripcion;
    Money valorUnitario;
    Money importe;
    Money descuento;
    QString objetoImp = QStringLiteral("02");
    bool isIva = true;
    Money baseIva;
    QString tipoFactorIva;
    Money tasaOCuotaIva = Money::fromRaw(1600);
    Money importeIva;
    bool isIsrRet = false;
    Money baseIsrRet;
    QString tipoFactorIsrRet;
    float tasaOCuotaIsrRet = 0.0f;
    Money importeIsrRet;
    bool isIvaRet = false;
    Money baseIvaRet;
    QString tipoFactorIvaRet;
    float tasaOCuotaIvaRet = 0.0f;
    Money importeIvaRet;
    QString numeroPedimento;
    QString cuentaPredial;

    // A new taxed line: "01010101", "H87", quantity 1, object "02", IVA 0.16.
    TConcepto() = default;
    TConcepto(int id, int idFactura, const QString &claveProdServ, const QString &claveUnidad, const QString &unidad,
              const QString &noIdentificacion, Money cantidad, const QString &descripcion, Money valorUnitario,
              Money importe, Money descuento, const QString &objetoImp, bool isIva, Money baseIva,
              const QString &tipoFactorIva, Money tasaOCuotaIva, Money importeIva, bool isIsrRet, Money baseIsrRet,
              const QString &tipoFactorIsrRet, float tasaOCuotaIsrRet, Money importeIsrRet, bool isIvaRet,
              Money baseIvaRet, const QString &tipoFactorIvaRet, float tasaOCuotaIvaRet, Money importeIvaRet,
              const QString &numeroPedimento, const QString &cuentaPredial);

    QString ToString() const;
};

using TConceptos = QList<std::shared_ptr<TConcepto>>;

// Throws DbKeyNotFound / DbConversionError.
TConcepto ConceptoFromRow(const TQueryRow &row);

// Stores the line under its `idFactura`; the new id (the record is not changed).
// A failed insert throws DbConversionError.
int InsertConcepto(const TConcepto &concepto);
// The lines of one invoice in ascending id (the order they were inserted).
TConceptos GetConceptos(int idFactura);
bool DeleteConceptos(int idFactura);
