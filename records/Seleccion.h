#pragma once

#include <QList>
#include <memory>

struct TFactura;
struct TConcepto;
struct TCartaPorte;
struct TRegimenAduaneroCP;
struct TUbicacionCP;
struct TMercanciaCP;
struct TCantidadTransportaCP;

// What the main window holds for the selected invoice: the invoice, its lines and, for a
// Carta Porte invoice, the Carta Porte with its lists and the quantities carried. The XML
// and JSON builders, the flows and the reports take this instead of reading the window,
// and they refuse lines or a Carta Porte that do not belong to `factura`.
struct TSeleccion {
    std::shared_ptr<TFactura> factura; // null when no invoice is selected
    QList<std::shared_ptr<TConcepto>> conceptos;
    std::shared_ptr<TCartaPorte> cartaPorte; // null unless the invoice has a Carta Porte
    QList<std::shared_ptr<TRegimenAduaneroCP>> regimenesAduaneros;
    QList<std::shared_ptr<TUbicacionCP>> ubicaciones; // the first one is the origin
    QList<std::shared_ptr<TMercanciaCP>> mercancias;
    QList<std::shared_ptr<TCantidadTransportaCP>> cantidadesTransporta;
};
