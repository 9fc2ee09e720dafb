/*
 * Sends stamping and cancellation requests to MultiFacturas over HTTP and records both exchanges
 * in the data folder. For stamping, the code reads the JSON request file, normalises its line ends
 * and logs a copy with the secrets masked. It then posts the unmasked text as a form and saves the
 * answer. Cancellation wraps its fields in a SOAP envelope and posts it to a host numbered 1 to
 * 10, drawn at random.
 */
#include "cfdi/Multifacturas.h"

#include <QFile>
#include <QRandomGenerator>
#include <QRegularExpression>
#include <QUrl>
#include <stdexcept>

#include "cfdi/ConfigPac.h"
#include "cfdi/HttpClient.h"
#include "cfdi/JsonWriter.h"
#include "cfdi/PacFiles.h"
#include "storage/Global.h"

namespace {
// Splits on CR LF, LF or CR and drops the single empty piece left by a final line end, so
// "a\r\nb\n" gives ["a", "b"] while "a\n\n" keeps ["a", ""].
QStringList splitLines(const QString &text) {
    static const QRegularExpression eol(QStringLiteral("\r\n|\n|\r"));
    QStringList lines = text.split(eol);
    if (!lines.isEmpty() && lines.last().isEmpty())
        lines.removeLast();
    return lines;
}

// The lines joined by CR LF, one after the last line too (empty text for no lines).
QString joinLines(const QStringList &lines) {
    QString text;
    for (const QString &l : lines)
        text += l + QStringLiteral("\r\n");
    return text;
}

// The request as it was posted, for the record, without the account's password and the key.
QString maskedRequestJson(const QString &json) {
    TJsonValue doc;
    // Text that does not parse as an object is replaced wholesale by a placeholder. Otherwise set
    // replaces values in place, so the masked keys keep their positions, and a key is masked only
    // where it is present.
    if (!ParseJson(json.toUtf8(), doc) || !doc.isObject())
        return QStringLiteral("(JSON no válido)");
    const TJsonValue masked = TJsonValue::string(QStringLiteral("****"));
    if (TJsonValue *pac = doc.find(QStringLiteral("PAC")); pac && pac->isObject() && pac->find(QStringLiteral("pass")))
        pac->set(QStringLiteral("pass"), masked);
    if (TJsonValue *conf = doc.find(QStringLiteral("conf")); conf && conf->isObject()) {
        for (const char *key : {"key", "pass"})
            if (conf->find(QString::fromLatin1(key)))
                conf->set(QString::fromLatin1(key), masked);
    }
    return QString::fromUtf8(WriteJson(doc, false));
}
} // namespace

void TimbrarMultifacturas(const QString &jsonFile, QString &respuesta) {
    // The request is reread and rejoined with CR LF, so the posted text and the saved record have
    // the same line ends whatever the file used.
    const QString json = joinLines(splitLines(QString::fromUtf8(LoadPacFile(jsonFile))));
    SavePacFile(DataFile(QStringLiteral("factura40_request.ini")),
                (QStringLiteral("json=") + maskedRequestJson(json) + QStringLiteral("\r\nmodo=INI\r\n")).toUtf8());

    // The whole JSON is percent-encoded as one form value, so &, = and + inside it arrive intact.
    // This posted text still carries the account password and the key.
    const QByteArray form = "json=" + QUrl::toPercentEncoding(json) + "&modo=INI";
    const QString url = PacSettings().urlMultifacturas;
    DebugLog(QStringLiteral("[request mf] ") + url);
    const THttpAnswer answer =
        HttpSend("POST", url, {{"Content-Type", "application/x-www-form-urlencoded"}}, form, PacSettings().timeoutMs);
    // A transport failure becomes an answer in the provider's own name=value form with code 100,
    // so callers read success and failure the same way.
    if (answer.ok)
        respuesta = QString::fromUtf8(answer.body);
    else
        respuesta = QStringLiteral("codigo_mf_numero=100\r\ncodigo_mf_texto=") + answer.error;

    // Only the saved copy has normalised line ends; respuesta keeps the body as it was received.
    const QString text = joinLines(splitLines(respuesta));
    SavePacFile(DataFile(QStringLiteral("factura40_respuesta.ini")), text.toUtf8());
    DebugLog(QStringLiteral("[response mf] ") + respuesta);
}

int DrawMultifacturasHost() {
    // bounded(10) yields 0 to 9, so the host number is 1 to 10.
    return int(QRandomGenerator::global()->bounded(10)) + 1;
}

QString MultifacturasCancelUrl(int n) {
    QString url = PacSettings().urlMultifacturasCancelacion;
    // Replaces every "{n}" in the configured URL; a URL without the marker is used unchanged for
    // every host.
    return url.replace(QStringLiteral("{n}"), QString::number(n));
}

void CancelarMultifacturas(const QString &uuid, const QString &motivo, const QString &folioSustitucion,
                           const QString &rfc, const QString &b64Cer, const QString &b64Key, const QString &password) {
    const QString url = MultifacturasCancelUrl(DrawMultifacturasHost());
    // Each field value is XML-escaped, so a password or folio containing & or < cannot break the
    // envelope.
    auto field = [](const char *name, const QString &value) {
        return QStringLiteral("<%1 xsi:type=\"xsd:string\">%2</%1>").arg(QString::fromLatin1(name), XmlEscaped(value));
    };
    const QString envelope =
        QStringLiteral("<?xml version=\"1.0\" encoding=\"UTF-8\"?>"
                       "<SOAP-ENV:Envelope SOAP-ENV:encodingStyle=\"http://schemas.xmlsoap.org/soap/encoding/\" "
                       "xmlns:SOAP-ENV=\"http://schemas.xmlsoap.org/soap/envelope/\" "
                       "xmlns:xsd=\"http://www.w3.org/2001/XMLSchema\" "
                       "xmlns:xsi=\"http://www.w3.org/2001/XMLSchema-instance\" "
                       "xmlns:SOAP-ENC=\"http://schemas.xmlsoap.org/soap/encoding/\" xmlns:tns=\"urn:wservicewsdl\">"
                       "<SOAP-ENV:Body><tns:cancelarCfdi xmlns:tns=\"urn:wservicewsdl\">"
                       "<datos xsi:type=\"tns:datos\">") +
        field("produccion", IsProduction() ? QStringLiteral("SI") : QStringLiteral("NO")) +
        field("accion", QStringLiteral("cancelar")) + field("uuid", uuid) + field("rfc", rfc) +
        field("motivo", motivo) + field("folioSustitucion", folioSustitucion) + field("b64Cer", b64Cer) +
        field("b64Key", b64Key) + field("password", password) +
        QStringLiteral("</datos></tns:cancelarCfdi></SOAP-ENV:Body></SOAP-ENV:Envelope>");

    DebugLog(QStringLiteral("[request cancelar mf] ") + url);
    const THttpAnswer answer = HttpSend(
        "POST", url, {{"Content-Type", "text/xml; charset=utf-8"}, {"SOAPAction", "urn:wservicewsdl#cancelarCfdi"}},
        envelope.toUtf8(), PacSettings().timeoutMs);
    if (!answer.ok)
        throw std::runtime_error(answer.error.toStdString());
    // The body is saved as the received bytes, without being interpreted here.
    SavePacFile(DataFile(QStringLiteral("cancelacion2022_respuesta.xml")), answer.body);
}
