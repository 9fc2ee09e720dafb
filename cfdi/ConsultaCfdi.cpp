/*
 * Sends one CFDI status query to the tax authority's service named in the settings. The four
 * values are joined into a query-string expression, XML-escaped into a SOAP envelope and posted
 * with the configured time-out. A transport failure throws with the client's error text before
 * anything is saved.
 */
#include "cfdi/ConsultaCfdi.h"

#include <stdexcept>

#include "cfdi/ConfigPac.h"
#include "cfdi/HttpClient.h"
#include "cfdi/PacFiles.h"
#include "storage/Global.h"

namespace {
const QString ContractNs = QStringLiteral("http://tempuri.org/");
}

void ConsultarEstatusCfdi(const QString &re, const QString &rr, const QString &tt, const QString &id) {
    // The values are joined unescaped: re=A, rr=B, tt=1.00, id=U gives "?re=A&rr=B&tt=1.00&id=U".
    // The ampersands become "&amp;" only when XmlEscaped places the text in the envelope.
    const QString expresion = QStringLiteral("?re=") + re + QStringLiteral("&rr=") + rr + QStringLiteral("&tt=") + tt +
                              QStringLiteral("&id=") + id;
    const QString envelope =
        QStringLiteral("<soapenv:Envelope xmlns:soapenv=\"http://schemas.xmlsoap.org/soap/envelope/\" "
                       "xmlns:tem=\"%1\"><soapenv:Header/><soapenv:Body><tem:Consulta>"
                       "<tem:expresionImpresa>%2</tem:expresionImpresa></tem:Consulta>"
                       "</soapenv:Body></soapenv:Envelope>")
            .arg(ContractNs, XmlEscaped(expresion));
    const QString url = PacSettings().urlConsultaCfdi;
    DebugLog(QStringLiteral("[request] ") + url);
    const THttpAnswer answer =
        HttpSend("POST", url,
                 {{"Content-Type", "text/xml; charset=utf-8"},
                  {"SOAPAction", (ContractNs + QStringLiteral("IConsultaCFDIService/Consulta")).toUtf8()}},
                 envelope.toUtf8(), PacSettings().timeoutMs);
    if (!answer.ok)
        throw std::runtime_error(answer.error.toStdString());
    SavePacFile(DataFile(QStringLiteral("estatus_respuesta.xml")), answer.body);
}
