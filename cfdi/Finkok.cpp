/*
 * Drives the provider's SOAP stamp and cancel services through fixed work files in the data
 * folder. TimbrarFinkok puts the unstamped CFDI, Base64-encoded, into a stamp envelope, checks
 * that it parses, writes it, posts it, and keeps the answer only when that parses too.
 * ReadTimbrarFinkokResponse turns the answer into status lines and writes the stamped CFDI.
 * Cancelling takes three calls in order: BuildCancelRequest writes the request, CancelarFinkok
 * posts it and keeps the answer, and ReadCancelarFinkokResponse reads it into name=value lines.
 * XML that fails to parse throws std::runtime_error.
 */
#include "cfdi/Finkok.h"

#include <QDomDocument>
#include <QFile>
#include <QRegularExpression>
#include <stdexcept>

#include "cfdi/ConfigPac.h"
#include "cfdi/HttpClient.h"
#include "cfdi/PacFiles.h"
#include "cfdi/Sello.h"
#include "storage/Global.h"

namespace {
const QString SoapEnvelopeNs = QStringLiteral("http://schemas.xmlsoap.org/soap/envelope/");
const QString StampNs = QStringLiteral("http://facturacion.finkok.com/stamp");
const QString CancelNs = QStringLiteral("http://facturacion.finkok.com/cancel");

// Removes a work file when the routine ends, however it ends.
class RemoveOnExit {
public:
    // The destructor also runs during exception unwinding, so the file goes however the routine
    // ends. Copying is disabled, so each path has one guard.
    explicit RemoveOnExit(QString path) : m_path(std::move(path)) {}
    ~RemoveOnExit() { QFile::remove(m_path); }
    RemoveOnExit(const RemoveOnExit &) = delete;
    RemoveOnExit &operator=(const RemoveOnExit &) = delete;

private:
    QString m_path;
};

// Namespace processing is off, so elements keep their prefixed names and the lookups below match
// literal tags such as "s0:xml". The error names `what` together with the parser's line and
// column.
QDomDocument parseXml(const QByteArray &data, const QString &what) {
    QDomDocument doc;
    QString message;
    int line = 0;
    int column = 0;
    if (!doc.setContent(data, false, &message, &line, &column))
        throw std::runtime_error(QStringLiteral("%1 no es un XML válido (%2, línea %3, columna %4)")
                                     .arg(what, message)
                                     .arg(line)
                                     .arg(column)
                                     .toStdString());
    return doc;
}

// A null parent yields a null element, so lookups can be chained and a single isNull check at the
// end covers every missing level.
QDomElement child(const QDomElement &parent, const QString &name) {
    return parent.isNull() ? QDomElement() : parent.firstChildElement(name);
}

// The values of the request's account and key elements, to keep them out of the traces.
QStringList secretsOf(const QString &request) {
    // Captures the text of password or key elements with any prefix or none; "<ns1:password>abc</"
    // yields "abc". Empty values are skipped.
    static const QRegularExpression re(QStringLiteral("<(?:[A-Za-z0-9_.-]+:)?(?:password|key)>([^<]*)</"));
    QStringList secrets;
    auto it = re.globalMatch(request);
    while (it.hasNext()) {
        const QString value = it.next().captured(1);
        if (!value.isEmpty())
            secrets << value;
    }
    return secrets;
}

// The answer is parsed before it is saved, so an unparsable answer throws and leaves no response
// file. The parsed document only serves as this check.
void postAndKeep(const QString &service, const QString &requestFile, const QString &responseFile) {
    QString response;
    CallFinkokSoap(service, requestFile, response);
    const QByteArray bytes = response.toUtf8();
    parseXml(bytes, QStringLiteral("La respuesta del PAC"));
    SavePacFile(responseFile, bytes);
}

// Has the same three-line shape as an incident, with an empty code, so callers read both kinds of
// error alike.
QStringList stampError(const QString &message) {
    return {QStringLiteral("ERROR"), QStringLiteral("CodigoError: "), QStringLiteral("MensajeIncidencia: ") + message};
}
} // namespace

void CallFinkokSoap(const QString &service, const QString &requestFile, QString &response) {
    const TPacSettings &s = PacSettings();
    // A base B and the service "stamp" give "B/stamp.wsdl".
    const QString base = IsProduction() ? s.urlFinkokProduccion : s.urlFinkokPruebas;
    const QString url = QStringLiteral("%1/%2.wsdl").arg(base, service);
    QFile file(requestFile);
    // The body is read only to collect the values to mask; HttpRequest is given the file path. If
    // the file cannot be read, nothing is masked.
    const QString body = file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
    HttpRequest(url,
                {QStringLiteral("Content-Type: text/html; charset=utf-8"), QStringLiteral("SOAPAction: ") + service},
                QStringLiteral("POST"), requestFile, response, secretsOf(body));
}

void TimbrarFinkok() {
    const QString requestFile = DataFile(QStringLiteral("stamp_request.xml"));
    RemoveOnExit removeRequest(requestFile);
    // The previous answer is removed first, so a failed call cannot leave an older answer to be
    // read as this one's.
    QFile::remove(DataFile(QStringLiteral("stamp_response.xml")));

    const QByteArray cfdi = LoadPacFile(DataFile(QStringLiteral("factura40_sin_timbrar.xml")));
    const QStringList account = GetPacAccount();
    // Base64 lets the CFDI's markup travel without escaping, while the user and password are
    // XML-escaped. %1 fills both the ns0 and SOAP-ENV prefixes.
    const QString request =
        QStringLiteral("<?xml version=\"1.0\" encoding=\"UTF-8\"?>"
                       "<SOAP-ENV:Envelope xmlns:ns0=\"%1\" xmlns:ns1=\"%2\" "
                       "xmlns:xsi=\"http://www.w3.org/2001/XMLSchema-instance\" xmlns:SOAP-ENV=\"%1\">"
                       "<SOAP-ENV:Header/><ns0:Body><ns1:stamp><ns1:xml>%3</ns1:xml>"
                       "<ns1:username>%4</ns1:username><ns1:password>%5</ns1:password>"
                       "</ns1:stamp></ns0:Body></SOAP-ENV:Envelope>")
            .arg(SoapEnvelopeNs, StampNs, QString::fromLatin1(cfdi.toBase64()), XmlEscaped(account.value(0)),
                 XmlEscaped(account.value(1)));
    const QByteArray bytes = request.toUtf8();
    // The request must be well-formed before it is written or sent.
    parseXml(bytes, QStringLiteral("La solicitud de timbrado"));
    SavePacFile(requestFile, bytes, true);
    postAndKeep(QStringLiteral("stamp"), requestFile, DataFile(QStringLiteral("stamp_response.xml")));
}

QStringList ReadTimbrarFinkokResponse() {
    const QDomDocument doc =
        parseXml(LoadPacFile(DataFile(QStringLiteral("stamp_response.xml"))), QStringLiteral("La respuesta del PAC"));
    // Takes the first child element three levels down without checking names. The loop then picks
    // the result's children by their prefixed tags, and a later duplicate tag replaces an earlier
    // one.
    const QDomElement result = doc.documentElement().firstChildElement().firstChildElement().firstChildElement();
    QDomElement incidencias, xml, uuid, codEstatus;
    for (QDomElement e = result.firstChildElement(); !e.isNull(); e = e.nextSiblingElement()) {
        const QString name = e.tagName();
        if (name == QLatin1String("s0:Incidencias"))
            incidencias = e;
        else if (name == QLatin1String("s0:xml"))
            xml = e;
        else if (name == QLatin1String("s0:UUID"))
            uuid = e;
        else if (name == QLatin1String("s0:CodEstatus"))
            codEstatus = e;
    }

    // Only the first incident is reported, and any incident takes precedence over a stamped CFDI
    // in the same answer.
    const QDomElement incidencia = incidencias.firstChildElement();
    if (!incidencia.isNull()) {
        QStringList lines{QStringLiteral("ERROR"),
                          QStringLiteral("CodigoError: ") + child(incidencia, QStringLiteral("s0:CodigoError")).text(),
                          QStringLiteral("MensajeIncidencia: ") +
                              child(incidencia, QStringLiteral("s0:MensajeIncidencia")).text()};
        const QString extra = child(incidencia, QStringLiteral("s0:ExtraInfo")).text();
        if (!extra.isEmpty())
            lines << QStringLiteral("ExtraInfo: ") + extra;
        return lines;
    }

    // All three elements and a non-blank CFDI are required. A SOAP fault's unprefixed faultstring
    // is appended when present.
    if (xml.isNull() || uuid.isNull() || codEstatus.isNull() || xml.text().trimmed().isEmpty()) {
        QString message = QStringLiteral("La respuesta del PAC no contiene el CFDI timbrado");
        const QDomNodeList faults = doc.elementsByTagName(QStringLiteral("faultstring"));
        if (!faults.isEmpty())
            message += QStringLiteral(": ") + faults.at(0).toElement().text();
        return stampError(message);
    }

    // The reader has already turned the escaped CFDI back into XML text: no further unescaping.
    const QByteArray stamped = xml.text().toUtf8();
    try {
        // An unparsable stamped CFDI becomes ERROR lines instead of an exception, and nothing is
        // saved.
        parseXml(stamped, QStringLiteral("El CFDI timbrado"));
    } catch (const std::exception &e) {
        return stampError(QString::fromStdString(e.what()));
    }
    SavePacFile(DataFile(QStringLiteral("factura40_timbrada.xml")), stamped);

    const QStringList lines{QStringLiteral("OK"), QStringLiteral("CodigoEstatus: ") + codEstatus.text(),
                            QStringLiteral("UUID: ") + uuid.text()};
    DebugLog(lines[1]);
    DebugLog(lines[2]);
    return lines;
}

void BuildCancelRequest(const QString &uuid, const QString &rfc, const QString &motivo,
                        const QString &folioSustitucion) {
    // The RFC is checked before it is used to build the two PEM file names.
    if (!IsRfcValido(rfc))
        throw std::runtime_error(QStringLiteral("RFC no válido: %1").arg(rfc).toStdString());
    const QByteArray cer = LoadPacFile(DataFile(rfc + QStringLiteral(".cer.pem")));
    const QByteArray key = LoadPacFile(DataFile(rfc + QStringLiteral(".key.pem")));
    const QStringList account = GetPacAccount();
    const QString request =
        QStringLiteral("<?xml version=\"1.0\" encoding=\"UTF-8\"?>"
                       "<soapenv:Envelope xmlns:soapenv=\"%1\" xmlns:can=\"%2\" "
                       "xmlns:apps=\"apps.services.soap.core.views\">"
                       "<soapenv:Header/><soapenv:Body><can:cancel><can:UUIDS>"
                       "<apps:UUID UUID=\"%3\" Motivo=\"%4\" FolioSustitucion=\"%5\"/></can:UUIDS>"
                       "<can:username>%6</can:username><can:password>%7</can:password>"
                       "<can:taxpayer_id>%8</can:taxpayer_id><can:cer>%9</can:cer><can:key>%10</can:key>"
                       "<can:store_pending>0</can:store_pending></can:cancel></soapenv:Body></soapenv:Envelope>")
            .arg(SoapEnvelopeNs, CancelNs, XmlEscaped(uuid), XmlEscaped(motivo), XmlEscaped(folioSustitucion),
                 XmlEscaped(account.value(0)), XmlEscaped(account.value(1)), XmlEscaped(rfc),
                 QString::fromLatin1(cer.toBase64()))
            .arg(QString::fromLatin1(key.toBase64()));
    const QByteArray bytes = request.toUtf8();
    parseXml(bytes, QStringLiteral("La solicitud de cancelación"));
    // This is the fixed file that CancelarFinkok posts.
    SavePacFile(DataFile(QStringLiteral("cancel_request.xml")), bytes, true);
}

void CancelarFinkok() {
    const QString requestFile = DataFile(QStringLiteral("cancel_request.xml"));
    // The request is removed after posting even on failure, so each cancellation needs a new
    // BuildCancelRequest.
    RemoveOnExit removeRequest(requestFile);
    postAndKeep(QStringLiteral("cancel"), requestFile, DataFile(QStringLiteral("cancel_response.xml")));
}

QStringList ReadCancelarFinkokResponse() {
    const QDomDocument doc =
        parseXml(LoadPacFile(DataFile(QStringLiteral("cancel_response.xml"))), QStringLiteral("La respuesta del PAC"));
    // Fixed prefixed path senv:Body, tns:cancelResponse, tns:cancelResult. A gap at any level
    // gives the "cancelResult" error.
    const QDomElement result =
        child(child(child(doc.documentElement(), QStringLiteral("senv:Body")), QStringLiteral("tns:cancelResponse")),
              QStringLiteral("tns:cancelResult"));
    // Errors are always two lines: "Result=ERROR" and "CodEstatus=" followed by the provider's
    // code or a message.
    auto error = [](const QString &code) {
        return QStringList{QStringLiteral("Result=ERROR"), QStringLiteral("CodEstatus=") + code};
    };
    if (result.isNull())
        return error(QStringLiteral("Nodo \"cancelResult\" no encontrado"));

    const QDomElement codEstatus = child(result, QStringLiteral("s0:CodEstatus"));
    const QDomElement folio = child(child(result, QStringLiteral("s0:Folios")), QStringLiteral("s0:Folio"));
    const QDomElement acuse = child(result, QStringLiteral("s0:Acuse"));
    const QDomElement fecha = child(result, QStringLiteral("s0:Fecha"));
    // A non-empty CodEstatus counts as an error even when folios are present.
    if (!codEstatus.isNull() && !codEstatus.text().isEmpty())
        return error(codEstatus.text());
    if (folio.isNull())
        return error(QStringLiteral("Nodo \"Folio\" no encontrado"));
    const QDomElement estatusUuid = child(folio, QStringLiteral("s0:EstatusUUID"));
    if (estatusUuid.isNull())
        return error(QStringLiteral("Nodo \"EstatusUUID\" no encontrado"));

    // Lines come in this order: Result, EstatusUUID, optional EstatusCancelacion, Acuse, optional
    // Fecha.
    QStringList lines{QStringLiteral("Result=OK"), QStringLiteral("EstatusUUID=") + estatusUuid.text()};
    const QDomElement estatusCancelacion = child(folio, QStringLiteral("s0:EstatusCancelacion"));
    if (!estatusCancelacion.isNull())
        lines << QStringLiteral("EstatusCancelacion=") + estatusCancelacion.text();

    if (!acuse.isNull() && !acuse.text().isEmpty()) {
        // The receipt is escaped inside the answer; the reader has unescaped it once already.
        const QByteArray receipt = acuse.text().toUtf8();
        // An unparsable receipt throws, and the whole read fails even though status lines were
        // already built.
        const QDomDocument acuseDoc = parseXml(receipt, QStringLiteral("El acuse de cancelación"));
        SavePacFile(DataFile(QStringLiteral("cancel_acuse.xml")), receipt);
        QDomElement e = acuseDoc.documentElement();
        // Walks down to the Modulus element. If any level is missing, no Acuse line is added at
        // all, unlike the empty "Acuse=" below.
        for (const char *name : {"s:Body", "CancelaCFDResponse", "CancelaCFDResult", "Signature", "KeyInfo", "KeyValue",
                                 "RSAKeyValue", "Modulus"})
            e = child(e, QString::fromLatin1(name));
        if (!e.isNull())
            lines << QStringLiteral("Acuse=") + e.text();
    } else {
        // An empty or absent receipt still yields the "Acuse=" key.
        lines << QStringLiteral("Acuse=");
    }
    if (!fecha.isNull())
        lines << QStringLiteral("Fecha=") + fecha.text();
    return lines;
}
