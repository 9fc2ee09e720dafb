#pragma once

#include <QByteArray>
#include <QString>

class TXmlElement;

// The original chain of a CFDI 4.0 document and of the complements this system writes, in
// the order of the tax authority's published transformation (cadenaoriginal_4_0.xslt and the
// Pagos 2.0, vehiculousado and CartaPorte 3.1 sheets it includes). Like the transformation,
// every value goes through XPath's normalize-space, and a required attribute that is missing
// still adds its "|".

// XPath normalize-space: blanks, tabs, CR and LF at both ends removed, runs of them inside
// collapsed into one blank.
QString NormalizeSpace(const QString &value);
// Appends "|" and the normalized value to the chain.
void AppendCadenaValue(QString &chain, const QString &value);
// The Carta Porte piece of the chain: values each preceded by "|", no "||" around them.
QString BuildCadenaCartaPorte(const TXmlElement &cartaPorte);
// The whole chain of a document, "||...||". Empty with `error` set when the bytes do not
// parse or the root is not a cfdi:Comprobante.
QString CadenaOriginalFromXml(const QByteArray &xml, QString *error = nullptr);
// Reads "factura40_sin_timbrar.xml" from the data folder and writes the chain, UTF-8 without
// a line break, to "cadena_original.txt". Empty when it worked, "ERROR: ..." otherwise.
QString BuildCadenaOriginal();
