#pragma once

#include <QString>
#include <QStringList>

class QWidget;
struct TSeleccion;
struct TEmisor;
struct TFactura;

// The stamping flow of the selected invoice, without the main window's list: the provider of
// the configuration stamps it on a worker under the waiting window, and the stamp, the
// stamped XML and the QR image are stored in its row. Every stop shows its box and stores
// nothing. True only when a stamp was stored.
bool TimbrarSeleccion(QWidget *parent, const TSeleccion &seleccion);

// Stores the stamp of a Finkok answer from "factura40_timbrada.xml" after checking that the
// stamped CFDI is this invoice's and carries the answer's UUID; makes and stores the QR.
// On any mismatch an error box names the returned UUID and nothing is stored. Copies the
// UUID into factura on success.
bool SaveTimbreFinkok(TFactura &factura, const QString &uuidRespuesta);

// The message of a MultiFacturas refusal: "codigo_mf_texto" and the details of the PAC's
// JSON message ("message" when it differs, "messageDetail"), joined by CR LF.
QString MensajeRechazoMultifacturas(const QString &texto, const QString &mensajeJson);
