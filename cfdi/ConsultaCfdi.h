#pragma once

#include <QString>

// The tax authority's CFDI status service: posts the query for one stamped CFDI and saves the
// answer body, whatever its status, to "estatus_respuesta.xml". A transport failure throws
// std::runtime_error and leaves no answer file.
void ConsultarEstatusCfdi(const QString &re, const QString &rr, const QString &tt, const QString &id);
