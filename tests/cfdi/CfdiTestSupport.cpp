/*
 * Test helpers that run external tools (xmllint, xsltproc, openssl) as checks on the CFDI builder,
 * build issuers from the shared seal files, and record or replace the process calls made through
 * ProcessRunner. ValidateWithXsd, ChainByXslt and SealVerifies all go through RunTool.
 */
#include "tests/cfdi/CfdiTestSupport.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <cctype>

#include "tests/TestSupport.h"

TEmisor SharedEmisor(const QString &rfc, const QString &baseName, const QString &password) {
    TEmisor e;
    e.id = 1;
    e.rfc = rfc;
    e.nameEmisor = QStringLiteral("EMISOR DE PRUEBA");
    e.pathCer = SharedFile(QStringLiteral("csd/") + baseName + QStringLiteral(".cer"));
    e.pathKey = SharedFile(QStringLiteral("csd/") + baseName + QStringLiteral(".key"));
    e.passKey = password;
    return e;
}

TEmisor SharedEmisorEku() {
    return SharedEmisor(QStringLiteral("EKU9003173C9"), QStringLiteral("EKU9003173C9"));
}

// The cast to unsigned char keeps std::isalnum defined for bytes above 127, such as each UTF-8
// byte of "ñ", which becomes "_". Example: "16 % IVA" gives "16___IVA".
std::string CaseName(const char *label) {
    std::string name = label;
    for (char &ch : name)
        if (!std::isalnum(static_cast<unsigned char>(ch)))
            ch = '_';
    return name;
}

// Waits up to 30 s for the tool to start and 120 s for it to finish. A tool that never starts
// yields exit code -1 and empty output, and a crash also gives -1.
ToolRun RunTool(const QString &program, const QStringList &arguments, const QByteArray &input) {
    ToolRun r;
    QProcess p;
    p.start(program, arguments);
    if (!p.waitForStarted(30000))
        return r;
    if (!input.isEmpty())
        p.write(input);
    // Closing stdin even when there is no input lets a tool that reads it see end of file instead
    // of waiting.
    p.closeWriteChannel();
    p.waitForFinished(120000);
    r.standardOutput = p.readAllStandardOutput();
    // Error output is appended after standard output, not interleaved with it.
    r.output = r.standardOutput + p.readAllStandardError();
    r.exitCode = p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1;
    return r;
}

ToolRun ValidateWithXsd(const QString &xmlPath) {
    return RunTool(QStringLiteral("xmllint"),
                   {QStringLiteral("--nonet"), QStringLiteral("--noout"), QStringLiteral("--schema"),
                    SharedFile(QStringLiteral("sat/bundle-cfdi40.xsd")), xmlPath});
}

QByteArray ChainByXslt(const QString &xmlPath) {
    const QString xslt = SharedFile(
        QStringLiteral("sat/www.sat.gob.mx/sitio_internet/cfd/4/cadenaoriginal_4_0/cadenaoriginal_4_0.xslt"));
    return RunTool(QStringLiteral("xsltproc"), {QStringLiteral("--nonet"), xslt, xmlPath}).standardOutput;
}

// Extracts the public key from the DER certificate, writes the decoded signature and the data to
// temporary files, then asks openssl to verify. A failure at any step returns false.
bool SealVerifies(const QByteArray &data, const QString &sealBase64, const QString &cerPath) {
    QTemporaryDir dir;
    const QString pub = dir.filePath(QStringLiteral("pub.pem"));
    const QString sig = dir.filePath(QStringLiteral("sig.bin"));
    const QString dat = dir.filePath(QStringLiteral("data.txt"));
    const ToolRun key = RunTool(QStringLiteral("openssl"),
                                {QStringLiteral("x509"), QStringLiteral("-inform"), QStringLiteral("DER"),
                                 QStringLiteral("-in"), cerPath, QStringLiteral("-pubkey"), QStringLiteral("-noout")});
    QFile f(pub);
    if (key.exitCode != 0 || !f.open(QIODevice::WriteOnly))
        return false;
    f.write(key.standardOutput);
    f.close();
    QFile s(sig);
    QFile d(dat);
    if (!s.open(QIODevice::WriteOnly) || !d.open(QIODevice::WriteOnly))
        return false;
    s.write(QByteArray::fromBase64(sealBase64.toLatin1()));
    d.write(data);
    s.close();
    d.close();
    const ToolRun v =
        RunTool(QStringLiteral("openssl"), {QStringLiteral("dgst"), QStringLiteral("-sha256"),
                                            QStringLiteral("-verify"), pub, QStringLiteral("-signature"), sig, dat});
    // Both the exit code and openssl's message must agree.
    return v.exitCode == 0 && v.output.contains("Verified OK");
}

ProcessResult RecordingRunner::run(const QString &program, const QStringList &arguments, const QByteArray &input,
                                   int timeoutMs) {
    // The call is recorded before intercept is asked, so intercepted calls also appear in calls.
    calls.push_back({program, arguments, input});
    ProcessResult result;
    if (intercept && intercept(calls.back(), result))
        return result;
    return m_real.run(program, arguments, input, timeoutMs);
}
