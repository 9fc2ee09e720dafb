/*
 * Builds openssl argument lists for the issuer's certificate and key, runs each through RunProcess
 * with the configured tool path, and turns the outcome into an empty text on success or a text
 * beginning "ERROR". CerToPem writes the certificate PEM that CheckCerKeyPair and GetCerVigencia
 * read, and KeyPemScope writes the decrypted key PEM for CheckCerKeyPair and SignCadenaOriginal
 * and deletes it when the scope ends. ValidateCsd chains the checks in a fixed order: files
 * present, RFC form, certificate subject, certificate and key pair, then validity. PEM files are
 * named by the RFC, so nothing is built until IsRfcValido accepts it.
 */
#include "cfdi/Sello.h"

#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>

#include "cfdi/Process.h"
#include "records/Emisor.h"
#include "storage/Global.h"

namespace {
// Catches the "ERROR: " prefix that RunProcess puts on a run that did not start, timed out or
// ended with a status other than 0, and any tool output containing the word in capitals; the
// comparison is case-sensitive.
bool holdsError(const QString &output) {
    return output.contains(QStringLiteral("ERROR"));
}

// The run's success flag is dropped here: callers judge the result only through holdsError on the
// returned text.
QString run(const QStringList &arguments, const QByteArray &input = QByteArray()) {
    QString output;
    RunProcess(OpensslPath(), arguments, output, input);
    return output;
}

// The tool escapes bytes outside ASCII in names ("IA\C3\91L750210963"); undo that so an RFC
// with Ñ is found in the subject.
QString unescapeName(const QString &text) {
    const QByteArray in = text.toUtf8();
    QByteArray out;
    out.reserve(in.size());
    // A backslash followed by two hex digits becomes that byte, so "\C3\91" yields the two UTF-8
    // bytes that decode as one character. A backslash followed by anything else keeps only the
    // following character ("\," gives ","). A backslash at the very end is kept as is.
    for (qsizetype i = 0; i < in.size(); ++i) {
        if (in[i] == '\\' && i + 1 < in.size()) {
            bool ok = false;
            const int byte = i + 2 < in.size() ? in.mid(i + 1, 2).toInt(&ok, 16) : 0;
            if (ok) {
                out.append(char(byte));
                i += 2;
            } else {
                out.append(in[++i]);
            }
            continue;
        }
        out.append(in[i]);
    }
    return QString::fromUtf8(out);
}

QString invalidRfc() {
    return QStringLiteral("ERROR: el RFC del emisor no es válido");
}

// A file name is only ever built from text of the RFC form, which holds no path separators or
// dots; for any other RFC the empty path makes callers return the invalid-RFC error.
QString pemPath(const TEmisor &issuer, const QString &suffix) {
    if (!IsRfcValido(issuer.rfc))
        return QString();
    return DataFile(issuer.rfc + suffix);
}

// The key PEM is created empty and owner-only before the tool writes into it, so the
// decrypted key never sits in a file others can read.
bool createOwnerOnly(const QString &path) {
    // The old file is removed first because NewOnly refuses an existing file; the owner-only
    // permissions are applied as the file is created, before any key bytes reach it.
    QFile::remove(path);
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::NewOnly, QFileDevice::ReadOwner | QFileDevice::WriteOwner))
        return false;
    file.close();
    return true;
}

const QString &selloBin() {
    static const QString name = QStringLiteral("sello.bin");
    return name;
}
const QString &selloTxt() {
    static const QString name = QStringLiteral("sello.txt");
    return name;
}
} // namespace

bool IsRfcValido(const QString &rfc) {
    // The anchors make the whole text match, so an RFC with extra characters around a valid one is
    // refused.
    static const QRegularExpression form(QStringLiteral("^[A-ZÑ&]{3,4}[0-9]{6}[A-Z0-9]{3}$"));
    return form.match(rfc).hasMatch();
}

QString CerPemPath(const TEmisor &issuer) {
    return pemPath(issuer, QStringLiteral(".cer.pem"));
}

QString KeyPemPath(const TEmisor &issuer) {
    return pemPath(issuer, QStringLiteral(".key.pem"));
}

QString CerToPem(const TEmisor &issuer) {
    const QString out = CerPemPath(issuer);
    if (out.isEmpty())
        return invalidRfc();
    EnsureDataFolder();
    // Reads the DER certificate and writes it as PEM into the RFC-named file, which GetCerVigencia
    // and CheckCerKeyPair then read.
    const QString output = run({QStringLiteral("x509"), QStringLiteral("-inform"), QStringLiteral("DER"),
                                QStringLiteral("-outform"), QStringLiteral("PEM"), QStringLiteral("-in"),
                                issuer.pathCer, QStringLiteral("-pubkey"), QStringLiteral("-out"), out});
    if (holdsError(output))
        return QStringLiteral("ERROR: OpenSSL al crear PEM (certificado)");
    return QString();
}

QString KeyToPem(const TEmisor &issuer) {
    const QString out = KeyPemPath(issuer);
    if (out.isEmpty())
        return invalidRfc();
    EnsureDataFolder();
    QString output;
    if (!createOwnerOnly(out)) {
        output = QStringLiteral("ERROR: no se pudo crear ") + out;
    } else {
        // The password goes on the tool's standard input, never on its command line.
        output = run({QStringLiteral("pkcs8"), QStringLiteral("-inform"), QStringLiteral("DER"), QStringLiteral("-in"),
                      issuer.pathKey, QStringLiteral("-passin"), QStringLiteral("stdin"), QStringLiteral("-out"), out},
                     issuer.passKey.toUtf8() + '\n');
    }
    // Covers both a file that could not be created and a failed decryption; in each case no key
    // PEM is left behind.
    if (holdsError(output)) {
        QFile::remove(out);
        QString result = QStringLiteral("ERROR: OpenSSL al crear PEM (llave)");
        if (output.contains(QStringLiteral("decrypting")))
            result += QStringLiteral("\r\nLa contraseña puede estar incorrecta");
        return result;
    }
    return QString();
}

QString CheckCsdSubject(const TEmisor &issuer) {
    const QString raw =
        run({QStringLiteral("x509"), QStringLiteral("-inform"), QStringLiteral("DER"), QStringLiteral("-in"),
             issuer.pathCer, QStringLiteral("-subject"), QStringLiteral("-noout")});
    if (holdsError(raw))
        return QStringLiteral("ERROR: OpenSSL al verificar si son sellos");
    const QString output = unescapeName(raw);
    // The subject comes as "OU=" or "OU = " depending on the tool's build.
    qsizetype pos = output.indexOf(QStringLiteral("OU="));
    DebugLog(QStringLiteral("pos with openssl 32bits: ") + QString::number(pos + 1));
    if (pos < 0) {
        pos = output.indexOf(QStringLiteral("OU = "));
        DebugLog(QStringLiteral("pos with openssl 64bits: ") + QString::number(pos + 1));
    }
    if (pos < 0)
        return QStringLiteral("ERROR: el certificado no es sello CSD");
    // The empty check is needed because every text contains the empty string, so without it an
    // issuer with no RFC would pass.
    if (issuer.rfc.isEmpty() || !output.contains(issuer.rfc))
        return QStringLiteral("ERROR: el certificado no pertenece al RFC");
    return QString();
}

// m_path is set even when the conversion fails, so the destructor still removes whatever the tool
// may have written; an invalid RFC gives an empty path and nothing is removed.
KeyPemScope::KeyPemScope(const TEmisor &issuer) : m_path(KeyPemPath(issuer)) {
    m_result = KeyToPem(issuer);
}

KeyPemScope::~KeyPemScope() {
    if (!m_path.isEmpty())
        QFile::remove(m_path);
}

QString CheckCerKeyPair(const TEmisor &issuer) {
    QString result = CerToPem(issuer);
    if (!result.isEmpty())
        return result;
    // The key PEM exists only until this function returns, on every return path; the certificate
    // PEM written by CerToPem stays in the data folder.
    KeyPemScope key(issuer);
    if (!key.result().isEmpty())
        return key.result();
    const QString cerModulus = run({QStringLiteral("x509"), QStringLiteral("-noout"), QStringLiteral("-modulus"),
                                    QStringLiteral("-in"), CerPemPath(issuer)});
    if (holdsError(cerModulus))
        return QStringLiteral("ERROR: OpenSSL al obtener el modulus del certificado");
    const QString keyModulus = run({QStringLiteral("rsa"), QStringLiteral("-noout"), QStringLiteral("-modulus"),
                                    QStringLiteral("-in"), key.path()});
    if (holdsError(keyModulus))
        return QStringLiteral("ERROR: OpenSSL al obtener el modulus de la llave");
    // Both runs print the modulus as a "Modulus=..." line, so equal texts mean the certificate's
    // public key belongs to this private key.
    if (cerModulus != keyModulus)
        return QStringLiteral("ERROR: el certificado y la llave no son pareja");
    return QString();
}

QString GetCerVigencia(const TEmisor &issuer) {
    const QString pem = CerPemPath(issuer);
    if (pem.isEmpty())
        return invalidRfc();
    // The PEM written by an earlier CerToPem is reused; it is converted only when the file is
    // missing.
    if (!QFileInfo::exists(pem)) {
        const QString result = CerToPem(issuer);
        if (!result.isEmpty())
            return result;
    }
    const QString output =
        run({QStringLiteral("x509"), QStringLiteral("-noout"), QStringLiteral("-in"), pem, QStringLiteral("-dates")});
    if (holdsError(output))
        return QStringLiteral("ERROR: OpenSSL vigencia del certificado");
    // RunProcess joins output lines with CR LF. The tool prints "notBefore=<date>" and then
    // "notAfter=<date>"; section takes the text after the first '=', giving "Vigencia: <start> -
    // <end>", and a missing line gives an empty date.
    const QStringList lines = output.split(QStringLiteral("\r\n"));
    auto dateOf = [&lines](int i) {
        return i < lines.size() ? lines[i].section(QLatin1Char('='), 1, 1).trimmed() : QString();
    };
    return QStringLiteral("Vigencia: ") + dateOf(0) + QStringLiteral(" - ") + dateOf(1);
}

QString ValidateCsd(const TEmisor &issuer) {
    if (!QFileInfo::exists(issuer.pathCer))
        return QStringLiteral("ERROR: certificado no encontrado...\r\n") + issuer.pathCer;
    if (!QFileInfo::exists(issuer.pathKey))
        return QStringLiteral("ERROR: llave no encontrada...\r\n") + issuer.pathKey;
    if (!IsRfcValido(issuer.rfc))
        return invalidRfc();
    QString result = CheckCsdSubject(issuer);
    if (!result.isEmpty())
        return result;
    result = CheckCerKeyPair(issuer);
    if (!result.isEmpty())
        return result;
    return GetCerVigencia(issuer);
}

QString SignCadenaOriginal(const TEmisor &issuer) {
    if (!IsRfcValido(issuer.rfc))
        return invalidRfc();
    const QString bin = DataFile(selloBin());
    const QString txt = DataFile(selloTxt());
    QFile::remove(bin);
    QFile::remove(txt);
    // A seal file that survives removal could later be read as the new seal, so signing stops
    // before it starts.
    if (QFileInfo::exists(bin) || QFileInfo::exists(txt))
        return QStringLiteral("ERROR: no se pudo borrar el sello anterior");

    // A failure leaves no seal file behind.
    auto fail = [&bin, &txt](const QString &message) {
        QFile::remove(bin);
        QFile::remove(txt);
        return message;
    };
    KeyPemScope key(issuer);
    if (!key.result().isEmpty())
        return fail(key.result());
    QString output;
    // Here the exit status from RunProcess decides success, and its "ERROR: " output is appended
    // to the message. The key PEM is still on disk at this point because the scope object is still
    // alive.
    if (!RunProcess(OpensslPath(),
                    {QStringLiteral("dgst"), QStringLiteral("-sha256"), QStringLiteral("-out"), bin,
                     QStringLiteral("-sign"), key.path(), DataFile(QStringLiteral("cadena_original.txt"))},
                    output))
        return fail(QStringLiteral("ERROR: OpenSSL al firmar la cadena original\r\n") + output);
    if (!RunProcess(OpensslPath(),
                    {QStringLiteral("enc"), QStringLiteral("-in"), bin, QStringLiteral("-a"), QStringLiteral("-A"),
                     QStringLiteral("-out"), txt},
                    output))
        return fail(QStringLiteral("ERROR: OpenSSL al codificar el sello\r\n") + output);

    QFile file(txt);
    QByteArray seal;
    if (file.open(QIODevice::ReadOnly))
        seal = file.readAll();
    // The tool's -A option writes the Base64 on one line with no line break, so the whole file
    // must be one run of Base64 characters with at most two '=' of padding.
    static const QRegularExpression base64(QStringLiteral("^[A-Za-z0-9+/]+={0,2}$"));
    if (seal.isEmpty() || !base64.match(QString::fromLatin1(seal)).hasMatch())
        return fail(QStringLiteral("ERROR: el sello no es un texto Base64 de una línea"));
    return QString();
}
