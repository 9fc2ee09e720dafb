#pragma once

#include <QString>

struct TEmisor;

// Certificate, key and seal work through the openssl tool. Each check returns an empty text
// when it passes and a text beginning "ERROR" when it fails; ValidateCsd returns the
// certificate's validity ("Vigencia: ...") when everything passes. Callers look for "ERROR".
//
// The PEM files live in the data folder named by the issuer's RFC; the decrypted key is
// written owner-only and removed as soon as the operation that needed it ends.

// The RFC form a file name may be built from: three or four letters (Ñ and & included),
// six digits and three letters or digits.
bool IsRfcValido(const QString &rfc);
// "<RFC>.cer.pem" and "<RFC>.key.pem" in the data folder; empty for an RFC of another form.
QString CerPemPath(const TEmisor &issuer);
QString KeyPemPath(const TEmisor &issuer);

QString CerToPem(const TEmisor &issuer);
// Decrypts the key with the issuer's password, which the tool reads from its standard input.
QString KeyToPem(const TEmisor &issuer);
QString CheckCsdSubject(const TEmisor &issuer);
// Rewrites the certificate PEM and compares the moduli of certificate and key.
QString CheckCerKeyPair(const TEmisor &issuer);
QString GetCerVigencia(const TEmisor &issuer);
QString ValidateCsd(const TEmisor &issuer);
// Signs "cadena_original.txt" (SHA-256 with RSA) and leaves the seal in Base64 on one line in
// "sello.txt". Any earlier "sello.bin" and "sello.txt" are deleted first, so after a failure
// no seal is left for a caller to pick up by mistake.
QString SignCadenaOriginal(const TEmisor &issuer);

// The decrypted key PEM for the lifetime of the object: converted on construction and
// removed on destruction, whatever happened in between.
class KeyPemScope {
public:
    explicit KeyPemScope(const TEmisor &issuer);
    ~KeyPemScope();
    KeyPemScope(const KeyPemScope &) = delete;
    KeyPemScope &operator=(const KeyPemScope &) = delete;

    // Empty when the PEM file is there; the error text otherwise.
    const QString &result() const { return m_result; }
    const QString &path() const { return m_path; }

private:
    QString m_path;
    QString m_result;
};
