#pragma once

#include <QString>

struct TSeleccion;
struct TEmisor;

// The MultiFacturas request: a JSON image of the selected invoice with the issuer's
// certificate, key and key password, from which the provider builds, seals and stamps the
// CFDI. Written to "factura40.json" (owner-only: it carries the key and two passwords).

// Empty when the request can carry the invoice; otherwise the message that names what the
// request has no key for (a discount, a related CFDI, a customs number, a property account).
QString JsonMultifacturasUnsupported(const TSeleccion &seleccion);

// Writes "factura40.json" with the account of the current mode. Throws std::runtime_error
// (and leaves no request file) when the invoice cannot be sent, a seal file cannot be read,
// a payment complement has no payment or the selection's lists belong to another invoice.
void BuildJsonMultifacturas(const TSeleccion &seleccion, const TEmisor &emisor);

// Switches the request's account to the issuer's own (user the RFC, password its first six
// characters, production "SI"); usuario receives the RFC. Throws when the file is unreadable.
void SetJsonCuentaEmisor(const QString &rfc, QString &usuario);
