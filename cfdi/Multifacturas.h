#pragma once

#include <QString>

// MultiFacturas' stamping API (an HTML form answered with name=value lines) and its SOAP
// cancellation service on one of ten numbered hosts.

// Posts jsonFile as the form "json"/"modo"=INI; the answer in respuesta and always in
// "factura40_respuesta.ini". A transport failure answers codigo_mf_numero 100 with the
// client's message. Throws only when jsonFile cannot be read (then no answer file is left).
void TimbrarMultifacturas(const QString &jsonFile, QString &respuesta);

// Posts the cancellation and saves the answer body to "cancelacion2022_respuesta.xml";
// a transport failure throws and leaves no answer file.
void CancelarMultifacturas(const QString &uuid, const QString &motivo, const QString &folioSustitucion,
                           const QString &rfc, const QString &b64Cer, const QString &b64Key, const QString &password);

// A cancellation host number, 1 to 10, drawn anew for every call.
int DrawMultifacturasHost();
// The cancellation URL of host n: "{n}" of the setting replaced by the number.
QString MultifacturasCancelUrl(int n);
