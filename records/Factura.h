#pragma once

#include <QDateTime>
#include <QList>
#include <QString>
#include <QVariant>
#include <cstdint>
#include <memory>

#include "storage/Money.h"

class TQueryRow;

// One invoice header (table `facturas`): document data, the issuer and customer data copied
// when it was saved, totals, the links to its complement and the stamp and cancellation flags.
// Nullable columns (`idEmisor`, `uuid` and the three links) are QVariant; a null or unset
// QVariant is stored as NULL.
struct TFactura {
    int id = -1;
    QString version = QStringLiteral("4.0");
    QDateTime fechaExpedicion;
    QString serie;
    uint32_t folio = 0;
    QString lugarExpedicion;
    QString tipoComprobante;
    Money subtotal;
    Money descuento;
    Money total;
    QString moneda;
    Money tipoCambio;
    QString formaPago;
    QString metodoPago;
    QString condicionesDePago;
    QString exportacion = QStringLiteral("01");
    QString cfdiRelacionado;
    QString tipoRelacion;
    bool isGlobal = false;
    QString periodicidad;
    QString meses;
    QString anio;
    QVariant idEmisor;
    QString nameEmisor;
    QString rfcEmisor;
    QString regimenFiscalEmisor;
    QString nameReceptor;
    QString rfcReceptor;
    QString regimenFiscalReceptor;
    QString domicilioFiscalReceptor;
    QString usoCfdi;
    Money totalImpuestosRetenidos;
    Money totalImpuestosTrasladados;
    QString nameUser;
    QVariant uuid;
    QString pac;
    bool isProduction = false;
    bool isCanceled = false;
    QVariant idPagoTotales;
    QVariant idVehiculo;
    QVariant idCartaPorte;

    // A new invoice dated now (to the second, as it is stored).
    TFactura();
    // Every field in declaration order, except that `isCanceled` comes last.
    TFactura(int id, const QString &version, const QDateTime &fechaExpedicion, const QString &serie, uint32_t folio,
             const QString &lugarExpedicion, const QString &tipoComprobante, Money subtotal, Money descuento,
             Money total, const QString &moneda, Money tipoCambio, const QString &formaPago, const QString &metodoPago,
             const QString &condicionesDePago, const QString &exportacion, const QString &cfdiRelacionado,
             const QString &tipoRelacion, bool isGlobal, const QString &periodicidad, const QString &meses,
             const QString &anio, const QVariant &idEmisor, const QString &nameEmisor, const QString &rfcEmisor,
             const QString &regimenFiscalEmisor, const QString &nameReceptor, const QString &rfcReceptor,
             const QString &regimenFiscalReceptor, const QString &domicilioFiscalReceptor, const QString &usoCfdi,
             Money totalImpuestosRetenidos, Money totalImpuestosTrasladados, const QString &nameUser,
             const QVariant &uuid, const QString &pac, bool isProduction, const QVariant &idPagoTotales,
             const QVariant &idVehiculo, const QVariant &idCartaPorte, bool isCanceled);

    QString ToString() const;
};

// The stamp of one invoice as the provider returned it.
struct TTimbre {
    int idFactura = -1;
    QVariant uuid;
    QString noCertificado;
    QString selloCfdi;
    QString selloSat;
    QString cadenaOriginal;
    QString rfcProvCertif;
    QString noCertificadoSat;
    QString fechaTimbrado;
    QString xml;
    QString pac;
    bool isProduction = false;

    TTimbre() = default;
    TTimbre(int idFactura, const QVariant &uuid, const QString &noCertificado, const QString &selloCfdi,
            const QString &selloSat, const QString &cadenaOriginal, const QString &rfcProvCertif,
            const QString &noCertificadoSat, const QString &fechaTimbrado, const QString &xml, const QString &pac,
            bool isProduction);
};

// The cancellation data of one invoice. The cancellation flow may fill an empty one with
// `id`, `motivoCancelacion`, `folioSustitucion`, `acuseCancelacion` and `fechaCancelacion`.
struct TCancelacion {
    int id = -1;
    bool isCanceled = false;
    QString rfcEmisor;
    QString rfcReceptor;
    QString uuid;
    QString motivoCancelacion; // begins with the two-character reason code
    QString folioSustitucion;
    QString acuseCancelacion;
    QString fechaCancelacion;

    TCancelacion() = default;
    TCancelacion(int id, bool isCanceled, const QString &rfcEmisor, const QString &rfcReceptor, const QString &uuid,
                 const QString &motivoCancelacion, const QString &folioSustitucion, const QString &acuseCancelacion,
                 const QString &fechaCancelacion);
};

using TFacturas = QList<std::shared_ptr<TFactura>>;

// Builds an invoice from a row carrying the aliased keys idEmisor, idPagoTotales, idVehiculo
// and idCartaPorte. Throws DbKeyNotFound / DbConversionError.
TFactura FacturaFromRow(const TQueryRow &row);

// The new row id; the caller sets it into the record. A failed insert throws DbConversionError.
int InsertFactura(const TFactura &factura);
// Invoices whose date text lies in [dateTimeFrom, dateTimeTo] ("yyyy-MM-dd hh:mm:ss", both
// ends included) and whose folio, uuid, issuer, customer, use or user matches the search text
// as a LIKE pattern ("%" and "_" typed by the user are wildcards); ascending id.
TFacturas GetFacturas(const QString &dateTimeFrom, const QString &dateTimeTo, const QString &txt);
// The same search limited to payment method "PPD".
TFacturas GetFacturasPPD(const QString &dateTimeFrom, const QString &dateTimeTo, const QString &txt);
// Throws DbKeyNotFound for an id without a row.
std::shared_ptr<TFactura> GetFactura(int id);
// -1 when no invoice has that uuid.
int GetIdFacturaByUuid(const QString &uuid);
// Leaves version, exportacion, pac, isProduction, isCanceled, the stamp and the cancellation
// as they are. False when the statement failed (its box has been shown).
bool UpdateFactura(const TFactura &factura);
bool UpdateTimbre(const TTimbre &timbre);
std::shared_ptr<TTimbre> GetTimbre(int idFactura);
// Marks the invoice cancelled and stores the reason, replacement folio, receipt and date.
bool CancelFactura(const TCancelacion &cancelacion);
// An unstamped invoice (NULL uuid) throws DbConversionError, as a missing one DbKeyNotFound.
std::shared_ptr<TCancelacion> GetCancelacion(int id);
// Deletes the invoice with its lines and its payment, used-vehicle or Carta Porte complement
// in one transaction; false (nothing deleted) when a statement failed.
bool DeleteFactura(int id);
