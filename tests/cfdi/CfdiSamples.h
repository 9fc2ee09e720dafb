#pragma once

#include "cfdi/CfdiXml.h"
#include "records/CartaPorte.h"
#include "records/Concepto.h"
#include "records/Factura.h"
#include "records/Pago.h"
#include "records/Seleccion.h"
#include "records/Vehiculo.h"

// Invoices of every kind the builder writes, with values the tax authority's schemas accept.
// The issuer is the public test taxpayer EKU9003173C9.

Money Amount(const char *text); // "190.5" as money, whatever the regional settings

// An income invoice: serie and folio, discount, global information, a related CFDI, a
// customer name with "&" and quotes, and lines at 16 % (with IVA and ISR withheld and a
// customs number), 8 %, 0 % (with a property account) and exempt.
TSeleccion SampleIngreso();
// An income invoice of `lines` lines at 16 %.
TSeleccion SampleIngresoLineas(int lines);
// A payment CFDI (kind "P") and its Pagos 2.0 data: taxes at 16 % and exempt, IVA and ISR withheld.
TSeleccion SamplePago();
TPagoTotales SamplePagoTotales();
TPago SamplePagoDetalle();
// An income invoice for a used vehicle with customs data.
TSeleccion SampleVehiculoFactura();
TVehiculo SampleVehiculo();
// A Carta Porte invoice: two goods, three locations, quantities, a trailer and the transport
// figure. National and of kind "I", or international (two customs regimes) and of kind "T".
TSeleccion SampleCartaPorte(bool internacional);
