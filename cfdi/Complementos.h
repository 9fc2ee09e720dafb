#pragma once

#include <memory>

#include "cfdi/XmlDocument.h"

struct TPagoTotales;
struct TPago;
struct TVehiculo;
struct TSeleccion;

// The complements a cfdi:Comprobante carries inside cfdi:Complemento. Namespaces and schema
// locations are declared on the root by BuildComprobante.

// pago20:Pagos (Pagos 2.0) with the totals and one payment with its one related document.
std::unique_ptr<TXmlElement> BuildPagosNode(const TPagoTotales &totales, const TPago &pago);
// vehiculousado:VehiculoUsado 1.0; serial number, NIV and engine number only when filled,
// as the schema refuses them empty; the engine number is cut to its 17 characters.
std::unique_ptr<TXmlElement> BuildVehiculoUsadoNode(const TVehiculo &vehiculo);
// cartaporte31:CartaPorte 3.1 (road transport) of the selection's Carta Porte and lists.
std::unique_ptr<TXmlElement> BuildCartaPorteNode(const TSeleccion &seleccion);
