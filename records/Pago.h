#pragma once

#include <QList>
#include <QString>
#include <cstdint>
#include <memory>

#include "storage/Money.h"

class TQueryRow;

// The payment complement (Pagos 2.0) of an invoice of kind Pago: one totals row, linked
// from the invoice, owning its payments; each payment carries one related document with
// that document's taxes. Aggregate initialisation in field order is the all-fields
// constructor; a default-built record is a new, unsaved one.

struct TPagoTotales {
    int id = -1;
    QString version = QStringLiteral("2.0");
    Money totalRetencionesIva;
    Money totalRetencionesIsr;
    Money totalTrasladosBaseIva16;
    Money totalTrasladosImpuestoIva16;
    Money totalTrasladosBaseIva8;
    Money totalTrasladosImpuestoIva8;
    Money totalTrasladosBaseIva0;
    Money totalTrasladosBaseIvaExento;
    Money montoTotalPagos;

    QString ToString() const;
    bool operator==(const TPagoTotales &) const = default;
};

struct TPago {
    int id = -1;
    int idPagoTotales = -1;
    QString fechaPago; // yyyy-MM-ddThh:mm:ss
    QString formaDePagoP;
    QString monedaP;
    Money tipoCambioP;
    Money monto;
    QString idDocumento; // UUID of the paid invoice
    QString serie;
    QString folio;
    QString monedaDR;
    Money equivalenciaDR;
    int numParcialidad = 0;
    Money impSaldoAnt;
    Money impPagado;
    Money impSaldoInsoluto;
    QString objetoImpDR; // "02" with taxes, "01" without
    Money retencionesBaseIva;
    float retencionesTasaIva = 0;
    Money retencionesImpuestoIva;
    Money retencionesBaseIsr;
    float retencionesTasaIsr = 0;
    Money retencionesImpuestoIsr;
    Money trasladosBaseIva16;
    Money trasladosImpuestoIva16;
    Money trasladosBaseIva8;
    Money trasladosImpuestoIva8;
    Money trasladosBaseIva0;
    Money trasladosBaseIvaExento;

    QString ToString() const;
    bool operator==(const TPago &) const = default;
};

// One tax line of a payment's printed form; not stored.
struct TImpuesto {
    QString tipo; // "Retencion" or "Traslado"
    Money base;
    QString impuesto;   // "IVA" or "ISR"
    QString tipoFactor; // "Tasa" or "Exento"
    float tasaOCuota = 0;
    Money importe;
    bool operator==(const TImpuesto &) const = default;
};

// Builders: throw DbKeyNotFound / DbConversionError on a missing key or a NULL.
TPagoTotales PagoTotalesFromRow(const TQueryRow &row);
TPago PagoFromRow(const TQueryRow &row);

// Inserts return the new id (the record is not changed) and throw DbConversionError when
// the statement failed; reads of an id without a row throw DbKeyNotFound. Updates and
// deletes return false when the statement failed (its box has been shown).
int InsertPagoTotales(const TPagoTotales &rec);
std::shared_ptr<TPagoTotales> GetPagoTotales(int id);
// Writes the nine totals; never the version.
bool UpdatePagoTotales(const TPagoTotales &rec);
// Its payments and any invoice pointing to it go by the foreign keys.
bool DeletePagoTotales(int id);

// In insertion order.
QList<std::shared_ptr<TPago>> GetPagos(int idPagoTotales);
int InsertPago(const TPago &rec);
bool DeletePagos(int idPagoTotales);

// Installments already paid on the document idDocumento (a UUID): the count and the sum
// of the amounts of payments saved in stamped, not cancelled invoices.
void GetParcialidades(const QString &idDocumento, uint16_t &parcialidades, Money &sumMonto);
