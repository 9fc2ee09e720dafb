/*
 * Fake stamping and cancellation providers for the CFDI tests, each built on a FakeHttpServer
 * whose own thread calls handle() for every request. handle() routes by method and exact target to
 * stamp() or cancel(), which read the current FakeMode under m_mutex, record what the client sent,
 * and build a reply whose shape that mode picks: a success, a refusal, or a transport failure.
 * Every field a test reads back is written on the server thread and read on the test thread, so
 * both sides go through m_mutex. Helpers wrap SOAP envelopes, add a TimbreFiscalDigital to a CFDI
 * and decode form bodies.
 */
#include "tests/cfdi/fakes/FakeProviders.h"

#include <QDateTime>
#include <QDomDocument>
#include <QJsonDocument>
#include <QJsonObject>
#include <QMutexLocker>
#include <QRandomGenerator>
#include <QRegularExpression>
#include <QUuid>

#include "cfdi/PacFiles.h"
#include "output/QrCode.h"
#include "tests/cfdi/fakes/TestSeal.h"

namespace {
// The "%1" in the tns namespace is a placeholder that soap() fills with the service name, so
// "stamp" and "cancel" answers differ only in that namespace and their inner body.
const QByteArray SoapOpen = "<?xml version='1.0' encoding='UTF-8'?>"
                            "<senv:Envelope xmlns:senv=\"http://schemas.xmlsoap.org/soap/envelope/\" "
                            "xmlns:s0=\"apps.services.soap.core.views\" xmlns:tns=\"http://facturacion.finkok.com/%1\">"
                            "<senv:Body>";
const QByteArray SoapClose = "</senv:Body></senv:Envelope>";

// SoapOpen is copied first because replace() changes the array in place and the global is const;
// soap("cancel", x) gives the opening with ".../cancel", then x, then SoapClose.
QByteArray soap(const char *service, const QByteArray &inner) {
    return QByteArray(SoapOpen).replace("%1", service) + inner + SoapClose;
}

// Every caller-supplied value goes through XmlEscaped before being concatenated into XML byte
// strings, and the result is UTF-8 to match the surrounding QByteArray literals.
QByteArray esc(const QString &text) {
    return XmlEscaped(text).toUtf8();
}

// Upper case with no braces, the form the fakes put into UUID attributes and answer elements.
QString newUuid() {
    return QUuid::createUuid().toString(QUuid::WithoutBraces).toUpper();
}

// bounded(256) excludes 256, so each byte takes any value from 0 to 255; 256 bytes give 86 Base64
// groups, that is 344 characters.
QString randomBase64(int bytes) {
    QByteArray data(bytes, '\0');
    for (char &c : data)
        c = char(QRandomGenerator::global()->bounded(256));
    return QString::fromLatin1(data.toBase64());
}

// Only attributes of the cfdi:Comprobante start tag match, and the leading \s stops a longer name
// ending in the same letters from matching; with no match the capture is an empty string. The name
// goes into the pattern unescaped, so it must hold no regex metacharacters.
QString comprobanteAttribute(const QByteArray &xml, const char *name) {
    const QRegularExpression re(QStringLiteral("<cfdi:Comprobante[^>]*\\s%1=\"([^\"]*)\"").arg(QLatin1String(name)));
    return re.match(QString::fromUtf8(xml)).captured(1);
}

// Callers reach this only after isTransportMode() said yes, so the default branch, an empty 200
// answer, is not used. Malformed is an HTML body left unclosed, so it is neither XML nor INI text.
FakeReply transportFailure(FakeMode mode, const char *service) {
    switch (mode) {
    case FakeMode::Malformed:
        return FakeReply::answer(200, "<html><body>Bad gateway", "text/html");
    case FakeMode::Http500:
        return FakeReply::answer(500, soap(service, "<senv:Fault><faultcode>senv:Server</faultcode>"
                                                    "<faultstring>Error interno del servidor</faultstring>"
                                                    "</senv:Fault>"));
    case FakeMode::Close:
        return FakeReply::close();
    case FakeMode::Silence:
        return FakeReply::silence();
    default:
        return FakeReply();
    }
}

// Must name exactly the modes transportFailure() handles; a mode added here alone would fall to
// its empty default answer.
bool isTransportMode(FakeMode mode) {
    return mode == FakeMode::Malformed || mode == FakeMode::Http500 || mode == FakeMode::Close ||
           mode == FakeMode::Silence;
}

// The shortest decimal text of an amount such as "1160.00" (1160) or "1234.50" (1234.5).
QString shortest(const QString &amount) {
    // Trailing zeros are cut only when there is a dot, so "100" stays "100"; "0.50" becomes "0.5"
    // and "7.0" becomes "7".
    QString s = amount;
    if (s.contains(QLatin1Char('.'))) {
        while (s.endsWith(QLatin1Char('0')))
            s.chop(1);
        if (s.endsWith(QLatin1Char('.')))
            s.chop(1);
    }
    return s;
}
} // namespace

// Each call gives a fresh UUID and a random SelloSAT, so two timbres never match; FechaTimbrado is
// UTC with seconds and no zone suffix, and SelloCFD is whatever the caller passes.
FakeTimbre NewFakeTimbre(const QString &selloCfd) {
    FakeTimbre t;
    t.uuid = newUuid();
    t.fechaTimbrado = QDateTime::currentDateTimeUtc().toString(QStringLiteral("yyyy-MM-ddThh:mm:ss"));
    t.rfcProvCertif = QStringLiteral("SPR190613I52");
    t.selloCfd = selloCfd;
    t.noCertificadoSat = QStringLiteral("30001000000500003456");
    t.selloSat = randomBase64(256);
    return t;
}

// The xsi prefix used in the tfd element is not declared in it, so the CFDI's root must declare
// xsi.
QByteArray AddTimbre(const QByteArray &cfdi, const FakeTimbre &t) {
    const QByteArray tfd =
        "<tfd:TimbreFiscalDigital xmlns:tfd=\"http://www.sat.gob.mx/TimbreFiscalDigital\" "
        "xsi:schemaLocation=\"http://www.sat.gob.mx/TimbreFiscalDigital "
        "http://www.sat.gob.mx/sitio_internet/cfd/TimbreFiscalDigital/TimbreFiscalDigitalv11.xsd\" Version=\"1.1\" "
        "UUID=\"" +
        esc(t.uuid) + "\" FechaTimbrado=\"" + esc(t.fechaTimbrado) + "\" RfcProvCertif=\"" + esc(t.rfcProvCertif) +
        "\" SelloCFD=\"" + esc(t.selloCfd) + "\" NoCertificadoSAT=\"" + esc(t.noCertificadoSat) + "\" SelloSAT=\"" +
        esc(t.selloSat) + "\"/>";
    QByteArray out = cfdi;
    // With an existing Complemento the stamp goes right before its first closing tag and so
    // becomes its last child.
    const qsizetype complemento = out.indexOf("</cfdi:Complemento>");
    if (complemento >= 0)
        return out.insert(complemento, tfd);
    // Otherwise a new Complemento is put before the last closing Comprobante tag; with neither tag
    // the CFDI comes back unchanged.
    const qsizetype end = out.lastIndexOf("</cfdi:Comprobante>");
    if (end < 0)
        return out;
    return out.insert(end, "<cfdi:Complemento>" + tfd + "</cfdi:Complemento>");
}

// Each pair splits at its first '=', so later '=' signs stay in the value; duplicates are kept in
// order, and a pair without '=' gets an empty value.
QList<QPair<QByteArray, QByteArray>> DecodeForm(const QByteArray &body) {
    QList<QPair<QByteArray, QByteArray>> fields;
    for (const QByteArray &pair : body.split('&')) {
        const qsizetype eq = pair.indexOf('=');
        // '+' turns into a space before percent decoding, so "1+2%2B3" decodes to "1 2+3"; the
        // lambda takes its argument by value, so replace() touches only a copy.
        auto decode = [](QByteArray v) { return QByteArray::fromPercentEncoding(v.replace('+', ' ')); };
        if (eq < 0)
            fields.append({decode(pair), QByteArray()});
        else
            fields.append({decode(pair.left(eq)), decode(pair.mid(eq + 1))});
    }
    return fields;
}

// ---- Finkok ------------------------------------------------------------------------

FakeFinkok::FakeFinkok(const TestCa *tls) : m_server([this](const FakeRequest &r) { return handle(r); }, tls) {}

// Clients append "/stamp.wsdl" or "/cancel.wsdl" to this base, the two targets handle() accepts.
QString FakeFinkok::baseUrl() const {
    return m_server.baseUrl() + QStringLiteral("/servicios/soap");
}

// Locked because stamp() reads the mode on the server thread; a change takes effect at the next
// request.
void FakeFinkok::setMode(FakeMode mode) {
    QMutexLocker lock(&m_mutex);
    m_mode = mode;
}

void FakeFinkok::setCancelMode(FakeMode mode) {
    QMutexLocker lock(&m_mutex);
    m_cancelMode = mode;
}

// Each getter copies its field under the lock, since stamp() and cancel() overwrite them on the
// server thread.
QString FakeFinkok::lastUser() const {
    QMutexLocker lock(&m_mutex);
    return m_user;
}
QString FakeFinkok::lastPassword() const {
    QMutexLocker lock(&m_mutex);
    return m_password;
}
QString FakeFinkok::lastSealProblem() const {
    QMutexLocker lock(&m_mutex);
    return m_sealProblem;
}
QByteArray FakeFinkok::lastPostedCfdi() const {
    QMutexLocker lock(&m_mutex);
    return m_posted;
}
QByteArray FakeFinkok::lastStampedCfdi() const {
    QMutexLocker lock(&m_mutex);
    return m_stamped;
}
FakeTimbre FakeFinkok::lastTimbre() const {
    QMutexLocker lock(&m_mutex);
    return m_timbre;
}

// Runs on the server thread. Targets are compared whole, so a query string or trailing slash gets
// 404.
FakeReply FakeFinkok::handle(const FakeRequest &request) {
    if (request.method != "POST")
        return FakeReply::answer(405, "");
    if (request.target == "/servicios/soap/stamp.wsdl")
        return stamp(request.body);
    if (request.target == "/servicios/soap/cancel.wsdl")
        return cancel(request.body);
    return FakeReply::answer(404, "no such service", "text/plain");
}

// The mode is copied once under the lock, so a setMode() during the request does not change its
// answer.
FakeReply FakeFinkok::stamp(const QByteArray &body) {
    FakeMode mode;
    {
        QMutexLocker lock(&m_mutex);
        mode = m_mode;
    }
    QDomDocument doc;
    // Parsing without namespace processing makes element names the literal prefixed ones, so only
    // requests using the ns0 and ns1 prefixes are found; other prefixes leave stampElement null
    // and the CFDI empty.
    if (!doc.setContent(body, false))
        return FakeReply::answer(400, "request is no XML", "text/plain");
    const QDomElement stampElement = doc.documentElement()
                                         .firstChildElement(QStringLiteral("ns0:Body"))
                                         .firstChildElement(QStringLiteral("ns1:stamp"));
    const QByteArray cfdi =
        QByteArray::fromBase64(stampElement.firstChildElement(QStringLiteral("ns1:xml")).text().toLatin1());
    QString sealProblem;
    // The seal is checked before the mode is looked at, so a test can read lastSealProblem() even
    // after a transport failure.
    const bool sealOk = VerifyCfdiSeal(cfdi, &sealProblem);
    {
        QMutexLocker lock(&m_mutex);
        m_user = stampElement.firstChildElement(QStringLiteral("ns1:username")).text();
        m_password = stampElement.firstChildElement(QStringLiteral("ns1:password")).text();
        m_posted = cfdi;
        m_sealProblem = sealOk ? QString() : sealProblem;
    }
    // User, password and posted CFDI are already recorded, so failure modes still leave them for
    // the test.
    if (isTransportMode(mode))
        return transportFailure(mode, "stamp");

    // The code goes in raw; the message and ExtraInfo are escaped.
    auto incident = [](const char *code, const QString &message, const QString &extra) {
        return "<s0:Incidencia><s0:IdIncidencia>1</s0:IdIncidencia><s0:Uuid/><s0:CodigoError>" + QByteArray(code) +
               "</s0:CodigoError><s0:WorkProcessId/><s0:MensajeIncidencia>" + esc(message) +
               "</s0:MensajeIncidencia><s0:RfcEmisor>EKU9003173C9</s0:RfcEmisor><s0:NoCertificadoPac/>"
               "<s0:ExtraInfo>" +
               esc(extra) + "</s0:ExtraInfo><s0:FechaRegistro/></s0:Incidencia>";
    };
    QByteArray incidents;
    // A bad seal wins over Refusal: it yields one incident 302 carrying the verifier's text, while
    // Refusal yields 705 and 708.
    if (!sealOk)
        incidents = incident("302", QStringLiteral("Sello mal formado o inválido"), sealProblem);
    else if (mode == FakeMode::Refusal)
        incidents = incident("705", QStringLiteral("Estructura de XML mal formada"), QStringLiteral("Falta Receptor")) +
                    incident("708", QStringLiteral("No se pudo conectar al SAT"), QString());
    // A refusal answer is status 200 holding only Incidencias, with no xml or UUID element.
    if (!incidents.isEmpty())
        return FakeReply::answer(200, soap("stamp", "<tns:stampResponse><tns:stampResult><s0:Incidencias>" + incidents +
                                                        "</s0:Incidencias></tns:stampResult></tns:stampResponse>"));

    // SelloCFD copies the posted Comprobante's Sello attribute, empty when it has none.
    FakeTimbre t = NewFakeTimbre(comprobanteAttribute(cfdi, "Sello"));
    // BadUuid puts a value with ".." and "/" where the UUID goes, both in the stamp and in the
    // answer's UUID.
    if (mode == FakeMode::BadUuid)
        t.uuid = QStringLiteral("../../x");
    // NoStamp sends back the posted CFDI untouched, yet m_timbre still holds the timbre not added.
    const QByteArray stamped = mode == FakeMode::NoStamp ? cfdi : AddTimbre(cfdi, t);
    // WrongUuid changes only the s0:UUID element; the UUID inside the returned CFDI stays the
    // stamp's.
    const QString answerUuid = mode == FakeMode::WrongUuid ? newUuid() : t.uuid;
    {
        QMutexLocker lock(&m_mutex);
        m_stamped = stamped;
        m_timbre = t;
    }
    // The stamped CFDI goes back as escaped text inside s0:xml, while the request carried it in
    // Base64.
    return FakeReply::answer(
        200,
        soap("stamp", "<tns:stampResponse><tns:stampResult><s0:xml>" + esc(QString::fromUtf8(stamped)) +
                          "</s0:xml><s0:UUID>" + esc(answerUuid) + "</s0:UUID><s0:Fecha>" + esc(t.fechaTimbrado) +
                          "</s0:Fecha><s0:CodEstatus>Comprobante timbrado satisfactoriamente</s0:CodEstatus>"
                          "<s0:SatSeal>" +
                          esc(t.selloSat) +
                          "</s0:SatSeal><s0:Incidencias/>"
                          "<s0:NoCertificadoSAT>" +
                          esc(t.noCertificadoSat) + "</s0:NoCertificadoSAT></tns:stampResult></tns:stampResponse>"));
}

// Uses m_cancelMode, separate from the stamping mode, and does no seal check or CFDI recording.
FakeReply FakeFinkok::cancel(const QByteArray &body) {
    FakeMode mode;
    {
        QMutexLocker lock(&m_mutex);
        mode = m_cancelMode;
    }
    QDomDocument doc;
    if (!doc.setContent(body, false))
        return FakeReply::answer(400, "request is no XML", "text/plain");
    // Literal soapenv, can and apps prefixes are required here, for the same reason as in stamp().
    const QDomElement cancelElement = doc.documentElement()
                                          .firstChildElement(QStringLiteral("soapenv:Body"))
                                          .firstChildElement(QStringLiteral("can:cancel"));
    // Only the UUID attribute of the first apps:UUID is read; a request naming several UUIDs gets
    // an answer for the first.
    const QString uuid = cancelElement.firstChildElement(QStringLiteral("can:UUIDS"))
                             .firstChildElement(QStringLiteral("apps:UUID"))
                             .attribute(QStringLiteral("UUID"));
    {
        QMutexLocker lock(&m_mutex);
        m_user = cancelElement.firstChildElement(QStringLiteral("can:username")).text();
        m_password = cancelElement.firstChildElement(QStringLiteral("can:password")).text();
    }
    if (isTransportMode(mode))
        return transportFailure(mode, "cancel");
    // Refusal answers status 200 with CodEstatus alone and no Folios.
    if (mode == FakeMode::Refusal)
        return FakeReply::answer(200,
                                 soap("cancel", "<tns:cancelResponse><tns:cancelResult><s0:CodEstatus>"
                                                "Error 708</s0:CodEstatus></tns:cancelResult></tns:cancelResponse>"));
    // A tax-authority acknowledgement with a fixed date and status 201 for the requested UUID; it
    // travels escaped inside s0:Acuse, so the client must unescape it and parse it as a second
    // document.
    const QByteArray acuse =
        "<s:Envelope xmlns:s=\"http://schemas.xmlsoap.org/soap/envelope/\"><s:Body><CancelaCFDResponse "
        "xmlns=\"http://cancelacfd.sat.gob.mx\"><CancelaCFDResult Fecha=\"2024-05-10T10:00:00\" "
        "RfcEmisor=\"EKU9003173C9\"><Folios><UUID>" +
        esc(uuid) +
        "</UUID><EstatusUUID>201</EstatusUUID></Folios>"
        "<Signature Id=\"SelloSAT\"><KeyInfo><KeyValue><RSAKeyValue><Modulus>bW9kdWx1cw==</Modulus>"
        "<Exponent>AQAB</Exponent></RSAKeyValue></KeyValue></KeyInfo></Signature></CancelaCFDResult>"
        "</CancelaCFDResponse></s:Body></s:Envelope>";
    return FakeReply::answer(
        200,
        soap("cancel", "<tns:cancelResponse><tns:cancelResult><s0:Folios><s0:Folio><s0:EstatusUUID>201"
                       "</s0:EstatusUUID><s0:EstatusCancelacion>Cancelado sin aceptación</s0:EstatusCancelacion>"
                       "<s0:UUID>" +
                           esc(uuid) + "</s0:UUID></s0:Folio></s0:Folios><s0:Acuse>" + esc(QString::fromUtf8(acuse)) +
                           "</s0:Acuse><s0:Fecha>2024-05-10T10:00:00</s0:Fecha><s0:RfcEmisor>EKU9003173C9"
                           "</s0:RfcEmisor></tns:cancelResult></tns:cancelResponse>"));
}

// ---- MultiFacturas -----------------------------------------------------------------

FakeMultifacturas::FakeMultifacturas(const TestCa *tls)
    : m_pngMaker([](const QString &url) { return QrPng(url); }),
      m_server([this](const FakeRequest &r) { return handle(r); }, tls) {}

// The trailing slash matters: handle() accepts "/api/" exactly.
QString FakeMultifacturas::apiUrl() const {
    return m_server.baseUrl() + QStringLiteral("/api/");
}

// The client replaces "{n}" with a number; handle() records that number in cancelHosts.
QString FakeMultifacturas::cancelUrlTemplate() const {
    return m_server.baseUrl() + QStringLiteral("/{n}/cancelacion2022/index.php?wsdl");
}

// The queue is replaced; stamp() pops only while more than one mode is left, so {Close, Success}
// closes the first request and answers every later one with success.
void FakeMultifacturas::setModes(const QList<FakeMode> &modes) {
    QMutexLocker lock(&m_mutex);
    m_modes.assign(modes.begin(), modes.end());
}

// stamp() copies the maker out under the lock and calls it after releasing it, so a slow maker
// does not block the test thread's getters.
void FakeMultifacturas::setPngMaker(std::function<QByteArray(const QString &)> maker) {
    QMutexLocker lock(&m_mutex);
    m_pngMaker = std::move(maker);
}

int FakeMultifacturas::stampRequests() const {
    QMutexLocker lock(&m_mutex);
    return m_stampRequests;
}
QByteArray FakeMultifacturas::lastJson() const {
    QMutexLocker lock(&m_mutex);
    return m_json;
}
QByteArray FakeMultifacturas::lastModo() const {
    QMutexLocker lock(&m_mutex);
    return m_modo;
}
QStringList FakeMultifacturas::jsonsPosted() const {
    QMutexLocker lock(&m_mutex);
    return m_jsons;
}
QList<int> FakeMultifacturas::cancelHosts() const {
    QMutexLocker lock(&m_mutex);
    return m_cancelHosts;
}
FakeTimbre FakeMultifacturas::lastTimbre() const {
    QMutexLocker lock(&m_mutex);
    return m_timbre;
}
QByteArray FakeMultifacturas::lastStampedCfdi() const {
    QMutexLocker lock(&m_mutex);
    return m_stamped;
}

// The cancel route ignores m_modes and the body, and gives the same success envelope for every
// host number.
FakeReply FakeMultifacturas::handle(const FakeRequest &request) {
    if (request.method != "POST")
        return FakeReply::answer(405, "");
    if (request.target == "/api/")
        return stamp(request.body);
    // Static so it compiles once; "?wsdl" must be the whole query, and the host number must be
    // digits only.
    static const QRegularExpression cancelPath(QStringLiteral("^/(\\d+)/cancelacion2022/index\\.php\\?wsdl$"));
    const QRegularExpressionMatch m = cancelPath.match(QString::fromLatin1(request.target));
    if (!m.hasMatch())
        return FakeReply::answer(404, "not found", "text/plain");
    {
        QMutexLocker lock(&m_mutex);
        m_cancelHosts.append(m.captured(1).toInt());
    }
    return FakeReply::answer(
        200, "<?xml version=\"1.0\" encoding=\"UTF-8\"?><SOAP-ENV:Envelope "
             "xmlns:SOAP-ENV=\"http://schemas.xmlsoap.org/soap/envelope/\"><SOAP-ENV:Body>"
             "<ns1:cancelarCfdiResponse xmlns:ns1=\"urn:wservicewsdl\"><return>"
             "<codigo_respuesta_sat>201</codigo_respuesta_sat><acuse>acuse-de-prueba</acuse>"
             "<codigo_respuesta_sat_texto>Solicitud recibida</codigo_respuesta_sat_texto>"
             "<codigo_respuesta_sat_texto_descripcion>Cancelado</codigo_respuesta_sat_texto_descripcion>"
             "</return></ns1:cancelarCfdiResponse></SOAP-ENV:Body></SOAP-ENV:Envelope>");
}

// All bookkeeping happens in one lock: popping the mode, counting, and recording the form fields.
FakeReply FakeMultifacturas::stamp(const QByteArray &body) {
    FakeMode mode;
    std::function<QByteArray(const QString &)> pngMaker;
    QByteArray json;
    {
        QMutexLocker lock(&m_mutex);
        mode = m_modes.front();
        // The last mode is never popped, which keeps the deque non-empty for later requests.
        if (m_modes.size() > 1)
            m_modes.pop_front();
        pngMaker = m_pngMaker;
        // Counts every POST to /api/, including ones answered with a failure mode.
        ++m_stampRequests;
        // Cleared first, so a form without "json" or "modo" leaves them empty rather than holding
        // the last request's value; with a duplicate field the later one wins.
        m_modo.clear();
        m_json.clear();
        for (const auto &field : DecodeForm(body)) {
            if (field.first == "json")
                m_json = field.second;
            else if (field.first == "modo")
                m_modo = field.second;
        }
        json = m_json;
        m_jsons.append(QString::fromUtf8(json));
    }
    // Failure and refusal modes answer before the JSON is read; their bodies are CRLF-separated
    // key=value lines or plain text, unlike Finkok's SOAP.
    switch (mode) {
    case FakeMode::Malformed:
        return FakeReply::answer(200, "<html>Servicio no disponible</html>", "text/html");
    case FakeMode::Http500:
        return FakeReply::answer(500, "Internal Server Error", "text/plain");
    case FakeMode::Close:
        return FakeReply::close();
    case FakeMode::Silence:
        return FakeReply::silence();
    case FakeMode::Refusal:
        return FakeReply::answer(200,
                                 "codigo_mf_numero=2\r\ncodigo_mf_texto=Error de validación\r\n"
                                 "mensaje_original_pac_json={\"message\":\"Error de validación\","
                                 "\"messageDetail\":\"CFDI40145 - El campo Rfc del receptor no es válido\"}\r\n",
                                 "text/plain; charset=utf-8");
    case FakeMode::RefusalNotJson:
        return FakeReply::answer(200,
                                 "codigo_mf_numero=8\r\ncodigo_mf_texto=Cuenta sin timbres\r\n"
                                 "mensaje_original_pac_json=sin detalle\r\n",
                                 "text/plain; charset=utf-8");
    default:
        break;
    }

    // Invalid JSON gives an empty object, so the RFCs and total become empty strings; total is
    // read as a JSON string, so a numeric total also comes out empty.
    const QJsonObject request = QJsonDocument::fromJson(json).object();
    const QString rfc = request.value(QStringLiteral("emisor")).toObject().value(QStringLiteral("rfc")).toString();
    const QString rfcReceptor =
        request.value(QStringLiteral("receptor")).toObject().value(QStringLiteral("rfc")).toString();
    const QString total = request.value(QStringLiteral("factura")).toObject().value(QStringLiteral("total")).toString();
    // The fake makes its own random Sello rather than taking one from the request.
    const QString sello = randomBase64(256);
    // A minimal CFDI is built from the emisor and receptor RFCs and the total, with a fixed date
    // and NoCertificado.
    const QByteArray cfdi =
        "<?xml version=\"1.0\" encoding=\"UTF-8\"?><cfdi:Comprobante xmlns:cfdi=\"http://www.sat.gob.mx/cfd/4\" "
        "xmlns:xsi=\"http://www.w3.org/2001/XMLSchema-instance\" Version=\"4.0\" Fecha=\"2024-05-10T09:30:00\" "
        "Sello=\"" +
        esc(sello) + "\" NoCertificado=\"30001000000500003416\" Total=\"" + esc(total) +
        "\" TipoDeComprobante=\"I\"><cfdi:Emisor Rfc=\"" + esc(rfc) + "\"/><cfdi:Receptor Rfc=\"" + esc(rfcReceptor) +
        "\"/></cfdi:Comprobante>";
    FakeTimbre t = NewFakeTimbre(sello);
    if (mode == FakeMode::BadUuid)
        t.uuid = QStringLiteral("../../x");
    const QByteArray stamped = mode == FakeMode::NoStamp ? cfdi : AddTimbre(cfdi, t);
    {
        QMutexLocker lock(&m_mutex);
        m_stamped = stamped;
        m_timbre = t;
    }
    // The URL uses the stamp's UUID even in WrongUuid mode, the total in shortest form, and the
    // last eight characters of the seal.
    const QString url = VerificacionCfdiUrl(t.uuid, rfc, rfcReceptor, shortest(total), sello.right(8));
    const QByteArray png = mode == FakeMode::BadPng ? QByteArray("no es una imagen") : pngMaker(url);
    // The body is key=value lines joined by CRLF; the CFDI goes in raw, not escaped, and the PNG
    // as Base64.
    QByteArray answer = "codigo_mf_numero=0\r\ncodigo_mf_texto=";
    // SuccessNotOk keeps code 0 and changes only codigo_mf_texto.
    answer += mode == FakeMode::SuccessNotOk ? "Timbrado con la cuenta del integrador" : "OK";
    answer += "\r\ncfdi=" + stamped + "\r\nuuid=" + (mode == FakeMode::WrongUuid ? newUuid() : t.uuid).toUtf8() +
              "\r\nrepresentacion_impresa_certificado_no=30001000000500003416"
              "\r\nrepresentacion_impresa_sello=" +
              sello.toUtf8() + "\r\nrepresentacion_impresa_selloSAT=" + t.selloSat.toUtf8() +
              "\r\nrepresentacion_impresa_cadena=||1.1|" + t.uuid.toUtf8() + '|' + t.fechaTimbrado.toUtf8() + '|' +
              t.rfcProvCertif.toUtf8() + '|' + sello.toUtf8() + '|' + t.noCertificadoSat.toUtf8() +
              "||\r\nrepresentacion_impresa_certificadoSAT=" + t.noCertificadoSat.toUtf8() +
              "\r\nrepresentacion_impresa_fecha_timbrado=" + t.fechaTimbrado.toUtf8() + "\r\npng=" + png.toBase64() +
              "\r\n";
    return FakeReply::answer(200, answer, "text/plain; charset=utf-8");
}

// ---- Tax authority status service --------------------------------------------------

FakeSatEstatus::FakeSatEstatus(const QString &estado)
    : m_estado(estado), m_server([this](const FakeRequest &) {
          // The request is ignored: every query gets the same envelope. m_estado is declared
          // before m_server, so it is set before the server thread can call this lambda.
          return FakeReply::answer(
              200, "<s:Envelope xmlns:s=\"http://schemas.xmlsoap.org/soap/envelope/\"><s:Body>"
                   "<ConsultaResponse xmlns=\"http://tempuri.org/\"><ConsultaResult "
                   "xmlns:a=\"http://schemas.datacontract.org/2004/07/Sat.Cfdi.Negocio.ConsultaCfdi.Servicio\">"
                   "<a:CodigoEstatus>S - Comprobante obtenido satisfactoriamente.</a:CodigoEstatus>"
                   "<a:EsCancelable>Cancelable sin aceptación</a:EsCancelable><a:Estado>" +
                       esc(m_estado) +
                       "</a:Estado><a:EstatusCancelacion/></ConsultaResult></ConsultaResponse></s:Body></s:Envelope>");
      }) {}

// The client posts to this address; any path would get the same answer.
QString FakeSatEstatus::url() const {
    return m_server.baseUrl() + QStringLiteral("/ConsultaCFDIService.svc?wsdl");
}
