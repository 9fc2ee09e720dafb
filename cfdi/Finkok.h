#pragma once

#include <QString>
#include <QStringList>

// Finkok's SOAP services "stamp" and "cancel". Requests and answers pass through fixed work
// files of the data folder; the failures that the Part calls "ending the routine" throw
// std::runtime_error, which the worker turns into "no result".

// Posts requestFile to the service of the current mode; the answer, or "ERROR: " and the
// transport failure, in response.
void CallFinkokSoap(const QString &service, const QString &requestFile, QString &response);

// Stamps "factura40_sin_timbrar.xml"; leaves the answer in "stamp_response.xml".
// "stamp_request.xml" is removed in every case.
void TimbrarFinkok();
// Reads "stamp_response.xml": "OK", "CodigoEstatus: ...", "UUID: ..." (and writes the stamped
// CFDI to "factura40_timbrada.xml"), or "ERROR" and the labelled lines of the first incident.
// An answer without a stamp is an "ERROR" too.
QStringList ReadTimbrarFinkokResponse();

// Writes "cancel_request.xml" for the issuer's PEM files (RFC + ".cer.pem" / ".key.pem").
void BuildCancelRequest(const QString &uuid, const QString &rfc, const QString &motivo,
                        const QString &folioSustitucion);
// Posts "cancel_request.xml" (removed in every case) and leaves "cancel_response.xml".
void CancelarFinkok();
// Reads "cancel_response.xml" into name=value lines ("Result=OK" or "Result=ERROR", ...).
QStringList ReadCancelarFinkokResponse();
