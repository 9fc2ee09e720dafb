/*
 * Seals and checks CFDI documents for tests with external tools instead of the program's own
 * builder. xsltproc applies the tax authority's XSLT to get the original chain, and openssl reads
 * the certificate, converts the key, and signs or verifies with SHA-256. SampleSealedCfdi fills a
 * template and passes it to SealWithTestCsd, which fills NoCertificado and Certificado, derives
 * the chain, signs it and writes Sello. VerifyCfdiSeal repeats the chain and checks Sello against
 * the key in Certificado. Every tool call goes through run(), and intermediate files live in a
 * QTemporaryDir that is removed when each function returns.
 */
#include "tests/cfdi/fakes/TestSeal.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>

#include "cfdi/PacFiles.h"
#include "tests/TestSupport.h"

namespace {
// Outcome of one external tool run. ok stays false unless the process started, exited normally and
// returned code 0, and out and err stay empty when it never started.
struct Run {
    bool ok = false;
    QByteArray out;
    QByteArray err;
};

// Writes input to the child's standard input, then closes that channel so a tool reading stdin
// sees end of input instead of waiting. It waits up to 30 s for the start and 60 s for the end,
// then collects both output streams.
Run run(const QString &program, const QStringList &args, const QByteArray &input = QByteArray()) {
    QProcess p;
    p.start(program, args);
    Run r;
    if (!p.waitForStarted(30000))
        return r;
    p.write(input);
    p.closeWriteChannel();
    p.waitForFinished(60000);
    r.out = p.readAllStandardOutput();
    r.err = p.readAllStandardError();
    // A crash and a nonzero exit both make ok false; openssl dgst -verify on a signature that does
    // not match is one such nonzero exit.
    r.ok = p.exitStatus() == QProcess::NormalExit && p.exitCode() == 0;
    return r;
}

// True only when the file opened and every byte was written; a short write counts as failure.
bool writeFile(const QString &path, const QByteArray &data) {
    QFile f(path);
    return f.open(QIODevice::WriteOnly) && f.write(data) == data.size();
}

// Returns the raw value of an attribute on the cfdi:Comprobante start tag, or an empty string when
// the attribute is absent. [^>]* keeps the match inside that one tag, and the \s before the name
// stops "Certificado" from matching the tail of "NoCertificado". Entities in the value are not
// decoded.
QString attribute(const QByteArray &xml, const char *name) {
    const QRegularExpression re(QStringLiteral("<cfdi:Comprobante[^>]*\\s%1=\"([^\"]*)\"").arg(QLatin1String(name)));
    return re.match(QString::fromUtf8(xml)).captured(1);
}
} // namespace

// Writes the document to cfdi.xml in a temporary folder and runs xsltproc with --nonet, so no
// network fetch is tried; the chain is the tool's standard output. error gets a fixed text when
// the XSLT file isn't found or the write fails, and the tool's stderr when the tool fails.
QByteArray CadenaOriginalXslt(const QByteArray &cfdi, QString *error) {
    const QString xslt = SharedFile(
        QStringLiteral("sat/www.sat.gob.mx/sitio_internet/cfd/4/cadenaoriginal_4_0/cadenaoriginal_4_0.xslt"));
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("cfdi.xml"));
    if (xslt.isEmpty() || !writeFile(path, cfdi)) {
        if (error)
            *error = QStringLiteral("no XSLT or no temporary file");
        return QByteArray();
    }
    const Run r = run(QStringLiteral("xsltproc"), {QStringLiteral("--nonet"), xslt, path});
    if (!r.ok && error)
        *error = QString::fromUtf8(r.err);
    return r.ok ? r.out : QByteArray();
}

// Recomputes the chain from the document and decodes Certificado and Sello from base64. openssl
// then pulls the public key out of the DER certificate and checks the SHA-256 signature over the
// chain. Each failing step sets why to a message naming that step and returns false.
bool VerifyCfdiSeal(const QByteArray &cfdi, QString *why) {
    auto fail = [why](const QString &text) {
        if (why)
            *why = text;
        return false;
    };
    const QString sello = attribute(cfdi, "Sello");
    const QString certificado = attribute(cfdi, "Certificado");
    // Both attributes must be present before any tool runs.
    if (sello.isEmpty() || certificado.isEmpty())
        return fail(QStringLiteral("sin Sello o Certificado"));
    QString error;
    const QByteArray chain = CadenaOriginalXslt(cfdi, &error);
    if (chain.isEmpty())
        return fail(QStringLiteral("cadena: ") + error);
    QTemporaryDir dir;
    const QString cer = dir.filePath(QStringLiteral("c.der"));
    const QString pub = dir.filePath(QStringLiteral("pub.pem"));
    const QString sig = dir.filePath(QStringLiteral("sig.bin"));
    const QString data = dir.filePath(QStringLiteral("chain.txt"));
    if (!writeFile(cer, QByteArray::fromBase64(certificado.toLatin1())) ||
        !writeFile(sig, QByteArray::fromBase64(sello.toLatin1())) || !writeFile(data, chain))
        return fail(QStringLiteral("archivos temporales"));
    const Run key = run(QStringLiteral("openssl"),
                        {QStringLiteral("x509"), QStringLiteral("-inform"), QStringLiteral("DER"),
                         QStringLiteral("-in"), cer, QStringLiteral("-pubkey"), QStringLiteral("-noout")});
    // The PEM public key printed by x509 -pubkey becomes the key file for dgst -verify.
    if (!key.ok || !writeFile(pub, key.out))
        return fail(QStringLiteral("certificado: ") + QString::fromUtf8(key.err));
    const Run verify =
        run(QStringLiteral("openssl"), {QStringLiteral("dgst"), QStringLiteral("-sha256"), QStringLiteral("-verify"),
                                        pub, QStringLiteral("-signature"), sig, data});
    // Both output streams go into the message, so the tool's verdict is kept wherever it was
    // printed.
    if (!verify.ok)
        return fail(QStringLiteral("el sello no corresponde: ") + QString::fromUtf8(verify.out + verify.err));
    return true;
}

// Fills the certificate attributes, computes the chain from that partly filled document, signs it
// with the test key and writes the base64 signature into Sello. Returns empty when the shared
// certificate or key is missing, the key can't be converted, the chain fails or signing fails;
// only the chain step sets error.
QByteArray SealWithTestCsd(const QByteArray &cfdiTemplate, QString *error) {
    const QString cerPath = SharedFile(QStringLiteral("csd/EKU9003173C9.cer"));
    const QString keyPath = SharedFile(QStringLiteral("csd/EKU9003173C9.key"));
    if (cerPath.isEmpty() || keyPath.isEmpty())
        return QByteArray();
    QFile cerFile(cerPath);
    if (!cerFile.open(QIODevice::ReadOnly))
        return QByteArray();
    const QByteArray der = cerFile.readAll();
    const Run serial = run(QStringLiteral("openssl"),
                           {QStringLiteral("x509"), QStringLiteral("-inform"), QStringLiteral("DER"),
                            QStringLiteral("-in"), cerPath, QStringLiteral("-noout"), QStringLiteral("-serial")});
    // The certificate number is the serial's hexadecimal digits read as ASCII.
    const QByteArray hex = serial.out.trimmed().mid(serial.out.indexOf('=') + 1);
    // Example: the hex digits "3330" give the bytes 0x33 0x30, which read as Latin-1 are the text
    // "30".
    const QString noCertificado = QString::fromLatin1(QByteArray::fromHex(hex));
    QByteArray xml = cfdiTemplate;
    // NoCertificado must be filled first, because Certificado="" is also the tail of
    // NoCertificado="". In the opposite order the Certificado replace would hit both attributes,
    // since replace changes every occurrence.
    xml.replace("NoCertificado=\"\"", "NoCertificado=\"" + noCertificado.toLatin1() + '"');
    xml.replace("Certificado=\"\"", "Certificado=\"" + der.toBase64() + '"');

    QTemporaryDir dir;
    const QString pem = dir.filePath(QStringLiteral("key.pem"));
    const QString data = dir.filePath(QStringLiteral("chain.txt"));
    // Converts the encrypted DER PKCS#8 key to a PEM file inside the temporary folder. -passin
    // stdin reads the passphrase from the newline-terminated input that run() writes.
    const Run key =
        run(QStringLiteral("openssl"),
            {QStringLiteral("pkcs8"), QStringLiteral("-inform"), QStringLiteral("DER"), QStringLiteral("-in"), keyPath,
             QStringLiteral("-passin"), QStringLiteral("stdin"), QStringLiteral("-out"), pem},
            "12345678a\n");
    // The chain is taken after the certificate attributes are in place, so it is computed from the
    // same values the sealed document will hold.
    const QByteArray chain = CadenaOriginalXslt(xml, error);
    // A failed key conversion is only checked here, after the chain has been computed.
    if (!key.ok || chain.isEmpty() || !writeFile(data, chain))
        return QByteArray();
    const Run sign = run(QStringLiteral("openssl"),
                         {QStringLiteral("dgst"), QStringLiteral("-sha256"), QStringLiteral("-sign"), pem, data});
    if (!sign.ok)
        return QByteArray();
    // Sello is the base64 of the raw signature bytes from dgst -sign.
    xml.replace("Sello=\"\"", "Sello=\"" + sign.out.toBase64() + '"');
    return xml;
}

// Fills a fixed income-invoice template whose Sello, NoCertificado and Certificado are empty,
// ready for SealWithTestCsd. SubTotal 1000.00 plus 160.00 of 16% transferred tax gives the default
// total 1160.00. Any other total is inserted as given and unescaped, while the description is
// XML-escaped because it lands inside an attribute value.
QByteArray SampleSealedCfdi(const QString &descripcion, const QString &total) {
    const QString tpl = QStringLiteral(
        "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
        "<cfdi:Comprobante xmlns:cfdi=\"http://www.sat.gob.mx/cfd/4\" "
        "xmlns:xsi=\"http://www.w3.org/2001/XMLSchema-instance\" "
        "xsi:schemaLocation=\"http://www.sat.gob.mx/cfd/4 http://www.sat.gob.mx/sitio_internet/cfd/4/cfdv40.xsd\" "
        "Version=\"4.0\" Serie=\"A\" Folio=\"7\" Fecha=\"2024-05-10T09:30:00\" Sello=\"\" FormaPago=\"01\" "
        "NoCertificado=\"\" Certificado=\"\" SubTotal=\"1000.00\" Moneda=\"MXN\" Total=\"%2\" "
        "TipoDeComprobante=\"I\" Exportacion=\"01\" MetodoPago=\"PUE\" LugarExpedicion=\"42501\">\n"
        "  <cfdi:Emisor Rfc=\"EKU9003173C9\" Nombre=\"ESCUELA KEMPER URGATE\" RegimenFiscal=\"601\"/>\n"
        "  <cfdi:Receptor Rfc=\"XAXX010101000\" Nombre=\"PUBLICO EN GENERAL\" DomicilioFiscalReceptor=\"42501\" "
        "RegimenFiscalReceptor=\"616\" UsoCFDI=\"S01\"/>\n"
        "  <cfdi:Conceptos>\n"
        "    <cfdi:Concepto ClaveProdServ=\"01010101\" Cantidad=\"1\" ClaveUnidad=\"E48\" Descripcion=\"%1\" "
        "ValorUnitario=\"1000.00\" Importe=\"1000.00\" ObjetoImp=\"02\">\n"
        "      <cfdi:Impuestos><cfdi:Traslados><cfdi:Traslado Base=\"1000.00\" Impuesto=\"002\" TipoFactor=\"Tasa\" "
        "TasaOCuota=\"0.160000\" Importe=\"160.00\"/></cfdi:Traslados></cfdi:Impuestos>\n"
        "    </cfdi:Concepto>\n"
        "  </cfdi:Conceptos>\n"
        "  <cfdi:Impuestos TotalImpuestosTrasladados=\"160.00\"><cfdi:Traslados><cfdi:Traslado Base=\"1000.00\" "
        "Impuesto=\"002\" TipoFactor=\"Tasa\" TasaOCuota=\"0.160000\" Importe=\"160.00\"/></cfdi:Traslados>"
        "</cfdi:Impuestos>\n"
        "</cfdi:Comprobante>\n");
    // The two-argument arg() puts descripcion at %1 and total at %2 in one pass, so a % sign
    // inside the description is not substituted again.
    return SealWithTestCsd(tpl.arg(XmlEscaped(descripcion), total).toUtf8());
}
