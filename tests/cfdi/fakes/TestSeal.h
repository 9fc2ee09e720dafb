#pragma once

#include <QByteArray>
#include <QString>

// Sealing and seal checks with the tax authority's own transformation and the openssl tool,
// independent of the program's builder, for the fake provider and the client tests.

// The original chain of a CFDI 4.0 by xsltproc and the tax authority's XSLT; empty on failure.
QByteArray CadenaOriginalXslt(const QByteArray &cfdi, QString *error = nullptr);
// True when the Sello of the CFDI verifies against the public key of its Certificado.
bool VerifyCfdiSeal(const QByteArray &cfdi, QString *why = nullptr);
// Fills NoCertificado, Certificado and Sello of a CFDI whose three attributes are empty ("")
// with the test issuer's files in ../shared/csd; empty on failure.
QByteArray SealWithTestCsd(const QByteArray &cfdiTemplate, QString *error = nullptr);
// A small income CFDI of the tax authority's test issuer, sealed; the description and
// total given. Empty when ../shared is missing.
QByteArray SampleSealedCfdi(const QString &descripcion = QStringLiteral("Servicio de prueba"),
                            const QString &total = QStringLiteral("1160.00"));
