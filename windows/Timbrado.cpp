/*
 * Stamps the selected invoice through the configured provider and stores the result in its row.
 * TimbrarSeleccion refuses invoices already stamped, a missing issuer or a failing CSD check, then
 * dispatches on the configured pac code to the Finkok or MultiFacturas path. Each path runs its
 * worker under RunWorker, then parses the stamped CFDI with readTimbrado and vets it with
 * checkTimbrado before UpdateTimbre, so a mismatched answer shows showMismatch and nothing is
 * stored. Requests and answers travel between builders, workers and savers as files under
 * DataFile.
 */
#include "windows/Timbrado.h"

#include <QDomDocument>
#include <QFile>
#include <QImage>
#include <QJsonDocument>
#include <QJsonObject>
#include <QMap>
#include <QRegularExpression>

#include "cfdi/CfdiXml.h"
#include "cfdi/ConfigPac.h"
#include "cfdi/Hilos.h"
#include "cfdi/JsonMultifacturas.h"
#include "cfdi/PacFiles.h"
#include "cfdi/Sello.h"
#include "output/QrCode.h"
#include "records/Emisor.h"
#include "records/Factura.h"
#include "records/Seleccion.h"
#include "storage/Global.h"
#include "storage/database.h"
#include "windows/uLoading.h"

namespace {
const QString NoAnswer = QStringLiteral("NO SE RECIBIÓ UNA RESPUESTA");

// Removes the request, which carries the key and the passwords, however the flow ends.
class RemoveOnExit {
public:
    explicit RemoveOnExit(QString path) : m_path(std::move(path)) {}
    // Runs on every exit from the scope, early returns and exceptions included.
    ~RemoveOnExit() { QFile::remove(m_path); }
    RemoveOnExit(const RemoveOnExit &) = delete;
    RemoveOnExit &operator=(const RemoveOnExit &) = delete;

private:
    QString m_path;
};

// The stamped CFDI and its tfd:TimbreFiscalDigital, as the checks and the stored stamp need them.
struct TCfdiTimbrado {
    QDomDocument doc;
    QDomElement tfd;
    // Empty when the document parsed and carries a stamp.
    QString error; // why it cannot be stored
};

TCfdiTimbrado readTimbrado(const QByteArray &xml) {
    TCfdiTimbrado t;
    QString message;
    // Namespace processing is off, so elements are found by their prefixed names
    // "cfdi:Complemento" and "tfd:TimbreFiscalDigital"; empty input fails here too.
    if (!t.doc.setContent(xml, false, &message)) {
        t.error = QStringLiteral("el CFDI timbrado no es un XML válido (%1)").arg(message);
        return t;
    }
    t.tfd = t.doc.documentElement()
                .firstChildElement(QStringLiteral("cfdi:Complemento"))
                .firstChildElement(QStringLiteral("tfd:TimbreFiscalDigital"));
    // A stamp element with no attributes counts as missing.
    if (t.tfd.isNull() || !t.tfd.hasAttributes())
        t.error = QStringLiteral("el CFDI no trae el timbre fiscal digital");
    return t;
}

// The checks before anything is stored: the UUID names a file and the stamp must be this
// invoice's, so a mixed-up answer never lands in the wrong row.
QString checkTimbrado(const TCfdiTimbrado &t, const TFactura &f, const QString &uuidRespuesta) {
    // A parse or missing-stamp error takes precedence over every other check.
    if (!t.error.isEmpty())
        return t.error;
    const QString uuid = t.tfd.attribute(QStringLiteral("UUID"));
    if (!IsCanonicalUuid(uuid))
        return QStringLiteral("el UUID no tiene la forma de un folio fiscal");
    // The comparison ignores case, so a UUID in upper-case hex matches the same UUID in lower
    // case.
    if (uuid.compare(uuidRespuesta, Qt::CaseInsensitive) != 0)
        return QStringLiteral("el UUID del timbre (%1) no es el de la respuesta").arg(uuid);
    const QDomElement root = t.doc.documentElement();
    const QString rfc = root.firstChildElement(QStringLiteral("cfdi:Emisor")).attribute(QStringLiteral("Rfc"));
    if (rfc != f.rfcEmisor)
        return QStringLiteral("el RFC del emisor (%1) no es el de la factura").arg(rfc);
    bool ok = false;
    const double total = root.attribute(QStringLiteral("Total")).toDouble(&ok);
    // Only a type "I" invoice is held to its stored total; any other type must total zero.
    const Money expected = f.tipoComprobante == QLatin1String("I") ? f.total : Money();
    // An unparsable Total forces a difference of 1000000, far outside the tolerance; otherwise a
    // difference of up to 50 raw units either way passes, so 50 is accepted and 51 is not.
    const int64_t diff = ok ? (Money::fromDouble(total) - expected).raw() : 1000000;
    if (diff > 50 || diff < -50)
        return QStringLiteral("el total (%1) no es el de la factura").arg(root.attribute(QStringLiteral("Total")));
    return QString();
}

void showMismatch(const QString &uuid, const QString &reason) {
    ShowError(QStringLiteral("El PAC devolvió el CFDI con UUID %1, pero %2. No se guardó el timbre; revise el "
                             "comprobante con el PAC.")
                  .arg(uuid.isEmpty() ? QStringLiteral("(sin UUID)") : uuid, reason));
}

// Reads key=value lines with any line-break style. Lines without '=' or starting with it are
// skipped, the first value of a key wins, and the value keeps everything after the first '=', so
// "cfdi=<a b="1"/>" yields key "cfdi" and value "<a b="1"/>".
QMap<QString, QString> readIniAnswer(const QString &text) {
    QMap<QString, QString> values;
    for (const QString &line : text.split(QRegularExpression(QStringLiteral("\r\n|\n|\r")))) {
        const qsizetype eq = line.indexOf(QLatin1Char('='));
        if (eq <= 0)
            continue;
        const QString key = line.left(eq);
        if (!values.contains(key))
            values.insert(key, line.mid(eq + 1));
    }
    return values;
}

bool timbrarFinkok(QWidget *parent, const TSeleccion &s, const TEmisor &emisor) {
    TFactura &factura = *s.factura;
    const QString built = BuildCfdiXml(s, emisor);
    // The builder signals failure with "ERROR" in its returned text, which is shown as is.
    if (built.contains(QLatin1String("ERROR"))) {
        ShowError(built);
        return false;
    }
    THiloTimbrarFinkok worker;
    RunWorker(parent, worker);
    // An empty result means the worker got no answer.
    if (!worker.result) {
        ShowError(NoAnswer);
        return false;
    }
    const QStringList lines = *worker.result;
    if (lines.value(0) != QLatin1String("OK")) {
        ShowError(lines.join(QStringLiteral("\r\n")));
        return false;
    }
    QString uuid;
    // The UUID comes from the last line starting with "UUID: ", with those six characters dropped;
    // it stays empty when there is no such line.
    for (const QString &line : lines)
        if (line.startsWith(QLatin1String("UUID: ")))
            uuid = line.mid(6);
    return SaveTimbreFinkok(factura, uuid);
}

bool timbrarMultifacturas(QWidget *parent, const TSeleccion &s, const TEmisor &emisor) {
    TFactura &factura = *s.factura;
    const QString json = DataFile(QStringLiteral("factura40.json"));
    // The request file is deleted whenever this function returns.
    RemoveOnExit removeJson(json);
    BuildJsonMultifacturas(s, emisor);

    const QString respuestaFile = DataFile(QStringLiteral("factura40_respuesta.ini"));
    QMap<QString, QString> answer;
    // Production answers stamped on the integrator's account are posted once more on the
    // issuer's own; each post may stamp, so there is exactly one such repeat.
    for (int attempt = 0;; ++attempt) {
        // Removing the previous answer keeps a stale file from being read as this attempt's.
        QFile::remove(respuestaFile);
        THiloTimbrarMultifacturas worker;
        RunWorker(parent, worker);
        QFile file(respuestaFile);
        const QString text = file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
        if (text.trimmed().isEmpty()) {
            ShowError(NoAnswer);
            return false;
        }
        answer = readIniAnswer(text);
        // Without codigo_mf_numero the text is not a stamping answer, and its first 500 characters
        // are shown.
        if (!answer.contains(QStringLiteral("codigo_mf_numero"))) {
            ShowError(QStringLiteral("La respuesta de MultiFacturas no es una respuesta de timbrado:\r\n") +
                      text.left(500));
            return false;
        }
        const QString texto = answer.value(QStringLiteral("codigo_mf_texto"));
        if (answer.value(QStringLiteral("codigo_mf_numero")) != QLatin1String("0")) {
            ShowError(MensajeRechazoMultifacturas(texto, answer.value(QStringLiteral("mensaje_original_pac_json"))));
            return false;
        }
        // Outside production any code-0 answer is accepted. In production a text other than "OK"
        // switches the JSON to the issuer's account for one more post, and a second such answer
        // stops.
        if (!IsProduction() || texto == QLatin1String("OK"))
            break;
        if (attempt > 0) {
            ShowError(QStringLiteral("MultiFacturas respondió \"%1\" también con la cuenta del emisor; no se guardó "
                                     "el timbre.")
                          .arg(texto));
            return false;
        }
        QString usuario;
        SetJsonCuentaEmisor(emisor.rfc, usuario);
    }

    const QString uuid = answer.value(QStringLiteral("uuid"));
    const QByteArray cfdi = answer.value(QStringLiteral("cfdi")).toUtf8();
    const TCfdiTimbrado t = readTimbrado(cfdi);
    const QString problem = checkTimbrado(t, factura, uuid);
    if (!problem.isEmpty()) {
        showMismatch(uuid, problem);
        return false;
    }
    // The stamped XML is written only after the checks pass.
    SavePacFile(DataFile(QStringLiteral("factura40.xml")), cfdi);

    const TTimbre timbre(factura.id, uuid, answer.value(QStringLiteral("representacion_impresa_certificado_no")),
                         answer.value(QStringLiteral("representacion_impresa_sello")),
                         answer.value(QStringLiteral("representacion_impresa_selloSAT")),
                         answer.value(QStringLiteral("representacion_impresa_cadena")),
                         t.tfd.attribute(QStringLiteral("RfcProvCertif")),
                         answer.value(QStringLiteral("representacion_impresa_certificadoSAT")),
                         answer.value(QStringLiteral("representacion_impresa_fecha_timbrado")), QString::fromUtf8(cfdi),
                         QStringLiteral("MF"), IsProduction());
    // When storing fails, factura keeps no UUID and no QR is made.
    if (!UpdateTimbre(timbre))
        return false;
    factura.uuid = uuid;

    // The provider's QR image; one that does not load is replaced by ours.
    QByteArray png = QByteArray::fromBase64(answer.value(QStringLiteral("png")).toLatin1());
    // A missing or undecodable provider image is replaced by a QR of the verification URL, built
    // with the last 8 characters of the CFDI seal.
    if (QImage::fromData(png, "PNG").isNull())
        png = QrPng(VerificacionCfdiUrl(factura, timbre.selloCfdi.right(8)));
    const QString pngFile = DataFile(QStringLiteral("factura40.png"));
    SavePacFile(pngFile, png);
    SaveFileToBlob(QStringLiteral("facturas"), QStringLiteral("qr"), pngFile, factura.id);
    return true;
}
} // namespace

// Starts from texto and appends, each after CR LF, the JSON's "message" when it differs from texto
// and its "messageDetail". With texto "X" and {"message":"X","messageDetail":"D"} the result is
// "X\r\nD". JSON that is not an object is read as {"message":"Exception"}.
QString MensajeRechazoMultifacturas(const QString &texto, const QString &mensajeJson) {
    QString message = texto;
    if (mensajeJson.isEmpty())
        return message;
    const QJsonDocument doc = QJsonDocument::fromJson(mensajeJson.toUtf8());
    QJsonObject o = doc.object();
    if (!doc.isObject())
        o = QJsonObject{{QStringLiteral("message"), QStringLiteral("Exception")}};
    const QJsonValue m = o.value(QStringLiteral("message"));
    if (!m.isUndefined() && !m.isNull() && m.toVariant().toString() != message)
        message += QStringLiteral("\r\n") + m.toVariant().toString();
    const QJsonValue detail = o.value(QStringLiteral("messageDetail"));
    if (!detail.isUndefined() && !detail.isNull())
        message += QStringLiteral("\r\n") + detail.toVariant().toString();
    return message;
}

bool SaveTimbreFinkok(TFactura &factura, const QString &uuidRespuesta) {
    QFile file(DataFile(QStringLiteral("factura40_timbrada.xml")));
    // An unreadable file gives empty bytes, which readTimbrado reports as invalid XML.
    const QByteArray xml = file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    const TCfdiTimbrado t = readTimbrado(xml);
    const QString problem = checkTimbrado(t, factura, uuidRespuesta);
    if (!problem.isEmpty()) {
        showMismatch(uuidRespuesta, problem);
        return false;
    }
    const QDomElement &tfd = t.tfd;
    auto a = [&tfd](const char *name) { return tfd.attribute(QString::fromLatin1(name)); };
    // The chain joins the stamp's Version, UUID, FechaTimbrado, RfcProvCertif, SelloCFD and
    // NoCertificadoSAT with single bars, between opening and closing "||".
    const QString cadena = QStringLiteral("||") + a("Version") + QLatin1Char('|') + a("UUID") + QLatin1Char('|') +
                           a("FechaTimbrado") + QLatin1Char('|') + a("RfcProvCertif") + QLatin1Char('|') +
                           a("SelloCFD") + QLatin1Char('|') + a("NoCertificadoSAT") + QStringLiteral("||");
    // NoCertificado comes from the CFDI root, the issuer's certificate; every other field comes
    // from the stamp.
    const TTimbre timbre(factura.id, a("UUID"), t.doc.documentElement().attribute(QStringLiteral("NoCertificado")),
                         a("SelloCFD"), a("SelloSAT"), cadena, a("RfcProvCertif"), a("NoCertificadoSAT"),
                         a("FechaTimbrado"), QString::fromUtf8(xml), QStringLiteral("FK"), IsProduction());
    if (!UpdateTimbre(timbre))
        return false;
    factura.uuid = timbre.uuid;

    CreateQrPng(factura, timbre.selloCfdi.right(8));
    // The QR file named after the UUID is stored in facturas.qr and then deleted when it exists;
    // when it does not, the stamp stays stored and the call still returns true.
    const QString png = DataFile(timbre.uuid.toString() + QStringLiteral(".png"));
    if (QFile::exists(png)) {
        SaveFileToBlob(QStringLiteral("facturas"), QStringLiteral("qr"), png, factura.id);
        QFile::remove(png);
    }
    return true;
}

bool TimbrarSeleccion(QWidget *parent, const TSeleccion &s) {
    if (!s.factura)
        return false;
    const TFactura &factura = *s.factura;
    // A second stamp would replace the first, which the provider has already issued; the
    // stored row counts too, as the list may be older than another session's stamp.
    const QVariant storedUuid = QueryValue(QStringLiteral("SELECT uuid FROM facturas WHERE id = :id"), {factura.id});
    if (!factura.uuid.isNull() || !storedUuid.isNull()) {
        ShowError(QStringLiteral("La factura ya está timbrada"));
        return false;
    }
    // Both an invalid and a null issuer id stop here, before any lookup.
    if (!factura.idEmisor.isValid() || factura.idEmisor.isNull()) {
        ShowError(QStringLiteral("El emisor ya no existe en la base de datos [Null]"));
        return false;
    }
    const std::shared_ptr<TEmisor> emisor = GetEmisor(factura.idEmisor.toInt());
    // A lookup can yield either a null pointer or an issuer with id -1, and both stop here.
    if (!emisor || emisor->id == -1) {
        ShowError(QStringLiteral("El emisor ya no existe en la base de datos [-1]"));
        return false;
    }
    const QString csd = ValidateCsd(*emisor);
    // Like the XML builder, the CSD check reports failure with "ERROR" in its text.
    if (csd.contains(QLatin1String("ERROR"))) {
        ShowError(csd);
        return false;
    }
    const QString pac = ConfigPac().pac;
    if (pac == QLatin1String("FK"))
        return timbrarFinkok(parent, s, *emisor);
    if (pac == QLatin1String("MF")) {
        // Features the MultiFacturas JSON cannot carry are refused before any request is made.
        const QString unsupported = JsonMultifacturasUnsupported(s);
        if (!unsupported.isEmpty()) {
            ShowError(unsupported);
            return false;
        }
        return timbrarMultifacturas(parent, s, *emisor);
    }
    // Any pac value other than FK or MF ends here.
    ShowError(QStringLiteral("No hay un PAC configurado para timbrar: revise la clave \"pac\" de la sección [PAC] "
                             "de data.ini (MF o FK)."));
    return false;
}
