/*
 * Checks the program's original-chain builder against the tax authority's XSLT. A parameter table
 * pins NormalizeSpace to XPath's normalize-space rules. A document built in code with stray
 * blanks, escapes, control characters, a missing and an unknown attribute is written out, chained
 * by both CadenaOriginalFromXml and ChainByXslt, and compared byte for byte, with spot checks on
 * the parts most likely to differ. A last test checks that input without a Comprobante root, or
 * input that is not well formed, gives an empty chain.
 */
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include "cfdi/CadenaOriginal.h"
#include "cfdi/XmlDocument.h"
#include "tests/TestSupport.h"
#include "tests/cfdi/CfdiTestSupport.h"

namespace {
// One NormalizeSpace example: the input and the exact output expected.
struct SpaceCase {
    const char *in;
    const char *out;
};
// gtest calls this to print a parameter in failure messages; only the quoted input is shown.
void PrintTo(const SpaceCase &c, std::ostream *os) {
    *os << '"' << c.in << '"';
}
class NormalizeSpaceTable : public ::testing::TestWithParam<SpaceCase> {};

// Traced example: "  a  b  " loses its leading and trailing blanks and each inner run becomes one
// space, giving "a b". Tab, CR and LF count as blanks too.
TEST_P(NormalizeSpaceTable, collapsesAsXPathDoes) {
    EXPECT_EQ(NormalizeSpace(QString::fromUtf8(GetParam().in)), QString::fromUtf8(GetParam().out));
}

// Empty or all-blank input gives an empty string. The last case keeps its no-break space, because
// XPath counts only space, tab, CR and LF as whitespace.
INSTANTIATE_TEST_SUITE_P(Values, NormalizeSpaceTable,
                         ::testing::Values(SpaceCase{"", ""}, SpaceCase{"   ", ""}, SpaceCase{"a", "a"},
                                           SpaceCase{"  a  b  ", "a b"}, SpaceCase{"\ta\r\n\nb\t", "a b"},
                                           SpaceCase{"15  48  3009  0001234", "15 48 3009 0001234"},
                                           SpaceCase{"Año\xC2\xA0ñ", "Año\xC2\xA0ñ"}));

// A document with the shapes the transformation treats specially: values with stray blanks,
// several related CFDI, an exempt and a rated transfer, a line without taxes, control
// characters that XML cannot hold, a missing required attribute and an unknown attribute.
std::unique_ptr<TXmlElement> oddDocument() {
    auto root = std::make_unique<TXmlElement>(QStringLiteral("cfdi:Comprobante"));
    root->setAttribute(QStringLiteral("xmlns:cfdi"), QStringLiteral("http://www.sat.gob.mx/cfd/4"));
    root->setAttribute(QStringLiteral("Version"), QStringLiteral("4.0"));
    root->setAttribute(QStringLiteral("Fecha"), QStringLiteral("2024-01-02T03:04:05"));
    root->setAttribute(QStringLiteral("Sello"), QStringLiteral("@"));
    root->setAttribute(QStringLiteral("NoCertificado"), QStringLiteral("30001000000500003416"));
    // Leading and trailing blanks, a tab and a CRLF, which the chain should carry collapsed to
    // single spaces.
    root->setAttribute(QStringLiteral("CondicionesDePago"), QStringLiteral("  contado \t hoy\r\n"));
    root->setAttribute(QStringLiteral("SubTotal"), QStringLiteral("10.00"));
    root->setAttribute(QStringLiteral("Moneda"), QStringLiteral("MXN"));
    root->setAttribute(QStringLiteral("Total"), QStringLiteral("11.60"));
    root->setAttribute(QStringLiteral("TipoDeComprobante"), QStringLiteral("I"));
    root->setAttribute(QStringLiteral("Exportacion"), QStringLiteral("01"));
    // Not a CFDI attribute; whatever the builder does with it must match the XSLT.
    root->setAttribute(QStringLiteral("Ajeno"), QStringLiteral("no va"));
    // LugarExpedicion missing: a required value still adds its bar.
    TXmlElement &rel = root->appendChild(QStringLiteral("cfdi:CfdiRelacionados"));
    rel.setAttribute(QStringLiteral("TipoRelacion"), QStringLiteral("04"));
    // Two related documents under one CfdiRelacionados, so the chain must show repeated child
    // elements in their order.
    for (const char *uuid : {"A1B2C3D4-0000-0000-0000-000000000001", "A1B2C3D4-0000-0000-0000-000000000002"})
        rel.appendChild(QStringLiteral("cfdi:CfdiRelacionado"))
            .setAttribute(QStringLiteral("UUID"), QString::fromLatin1(uuid));
    TXmlElement &emisor = root->appendChild(QStringLiteral("cfdi:Emisor"));
    // An ampersand in a value: the writer must escape it, and the chain must carry it unescaped.
    emisor.setAttribute(QStringLiteral("Rfc"), QStringLiteral("H&E951128469"));
    // Ampersand, quotes and a double blank together; the spot check below expects the plain & and
    // " with a single space.
    emisor.setAttribute(QStringLiteral("Nombre"), QStringLiteral("HERRERIA &  \"ELECTRICOS\""));
    emisor.setAttribute(QStringLiteral("RegimenFiscal"), QStringLiteral("601"));
    TXmlElement &receptor = root->appendChild(QStringLiteral("cfdi:Receptor"));
    // A non-ASCII letter inside the Rfc.
    receptor.setAttribute(QStringLiteral("Rfc"), QStringLiteral("IAÑL750210963"));
    receptor.setAttribute(QStringLiteral("Nombre"), QStringLiteral("LUIS IAN ÑUZCO"));
    receptor.setAttribute(QStringLiteral("DomicilioFiscalReceptor"), QStringLiteral("26015"));
    receptor.setAttribute(QStringLiteral("RegimenFiscalReceptor"), QStringLiteral("605"));
    receptor.setAttribute(QStringLiteral("UsoCFDI"), QStringLiteral("S01"));
    TXmlElement &conceptos = root->appendChild(QStringLiteral("cfdi:Conceptos"));
    TXmlElement &c1 = conceptos.appendChild(QStringLiteral("cfdi:Concepto"));
    // Structured bindings over a list of pairs of C strings; fromLatin1 is enough because these
    // values are ASCII.
    for (auto [n, v] : {std::pair{"ClaveProdServ", "01010101"},
                        {"Cantidad", "1"},
                        {"ClaveUnidad", "H87"},
                        {"Descripcion", " Tornillo\tde  acero "},
                        {"ValorUnitario", "10.00"},
                        {"Importe", "10.00"},
                        {"ObjetoImp", "02"}})
        c1.setAttribute(QString::fromLatin1(n), QString::fromLatin1(v));
    TXmlElement &imp = c1.appendChild(QStringLiteral("cfdi:Impuestos"));
    TXmlElement &tras = imp.appendChild(QStringLiteral("cfdi:Traslados"));
    TXmlElement &t1 = tras.appendChild(QStringLiteral("cfdi:Traslado"));
    // The exempt row carries only Base, Impuesto and TipoFactor, with no rate or amount, next to a
    // rated row that has both.
    t1.setAttribute(QStringLiteral("Base"), QStringLiteral("5.00"));
    t1.setAttribute(QStringLiteral("Impuesto"), QStringLiteral("002"));
    t1.setAttribute(QStringLiteral("TipoFactor"), QStringLiteral("Exento"));
    TXmlElement &t2 = tras.appendChild(QStringLiteral("cfdi:Traslado"));
    t2.setAttribute(QStringLiteral("Base"), QStringLiteral("5.00"));
    t2.setAttribute(QStringLiteral("Impuesto"), QStringLiteral("002"));
    t2.setAttribute(QStringLiteral("TipoFactor"), QStringLiteral("Tasa"));
    t2.setAttribute(QStringLiteral("TasaOCuota"), QStringLiteral("0.160000"));
    t2.setAttribute(QStringLiteral("Importe"), QStringLiteral("0.80"));
    // Double blanks in the customs number, collapsed in the chain as the first spot check asserts.
    c1.appendChild(QStringLiteral("cfdi:InformacionAduanera"))
        .setAttribute(QStringLiteral("NumeroPedimento"), QStringLiteral("23  47  3807  3000123"));
    TXmlElement &c2 = conceptos.appendChild(QStringLiteral("cfdi:Concepto"));
    for (auto [n, v] : {std::pair{"ClaveProdServ", "01010101"},
                        {"Cantidad", "2.5"},
                        {"ClaveUnidad", "KGM"},
                        {"Unidad", "kilo"},
                        {"Descripcion", "Línea\nsin\x0B"
                                        "impuestos\x01"},
                        {"ValorUnitario", "0.00"},
                        {"Importe", "0.00"},
                        {"ObjetoImp", "01"}})
        c2.setAttribute(QString::fromLatin1(n), QString::fromUtf8(v));
    c2.appendChild(QStringLiteral("cfdi:CuentaPredial")).setAttribute(QStringLiteral("Numero"), QStringLiteral("A 1"));
    TXmlElement &docImp = root->appendChild(QStringLiteral("cfdi:Impuestos"));
    docImp.setAttribute(QStringLiteral("TotalImpuestosTrasladados"), QStringLiteral("0.80"));
    TXmlElement &docTras = docImp.appendChild(QStringLiteral("cfdi:Traslados"));
    // A document-level exempt transfer next to the TotalImpuestosTrasladados of the rated line.
    TXmlElement &dt = docTras.appendChild(QStringLiteral("cfdi:Traslado"));
    dt.setAttribute(QStringLiteral("Base"), QStringLiteral("5.00"));
    dt.setAttribute(QStringLiteral("Impuesto"), QStringLiteral("002"));
    dt.setAttribute(QStringLiteral("TipoFactor"), QStringLiteral("Exento"));
    return root;
}

// Writes the document to a temporary file because ChainByXslt takes a path, then compares its
// output with CadenaOriginalFromXml run on the same bytes.
TEST(CadenaOriginal, equalsTheTransformationOnOddValues) {
    REQUIRE_SHARED();
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("raro.xml"));
    const QByteArray xml = WriteXmlDocument(*oddDocument());
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(xml);
    // Closing flushes the bytes before the external transformation reads the file.
    f.close();
    const QString ours = CadenaOriginalFromXml(xml);
    // Compared as UTF-8 bytes, so any difference in a non-ASCII character fails the test.
    EXPECT_EQ(ours.toUtf8(), ChainByXslt(path));
    EXPECT_TRUE(ours.contains(QStringLiteral("|23 47 3807 3000123|"))) << "the customs number's blanks collapse";
    EXPECT_TRUE(ours.contains(QStringLiteral("|HERRERIA & \"ELECTRICOS\"|")));
    // Traced: Total 11.60, type I, export 01, then an empty field between two bars for the missing
    // LugarExpedicion, then TipoRelacion 04 of the related documents.
    EXPECT_TRUE(ours.contains(QStringLiteral("|11.60|I|01||04|"))) << "missing LugarExpedicion keeps its bar";
    EXPECT_TRUE(ours.contains(QStringLiteral("|Línea sin impuestos|"))) << "control characters become blanks";
}

// A well-formed root other than cfdi:Comprobante gives an empty chain plus an error text, and an
// unclosed tag also gives an empty chain. The second call reuses error without clearing it, so
// only its result is checked.
TEST(CadenaOriginal, refusesWhatIsNotAComprobante) {
    QString error;
    EXPECT_EQ(CadenaOriginalFromXml("<a/>", &error), QString());
    EXPECT_FALSE(error.isEmpty());
    EXPECT_EQ(CadenaOriginalFromXml("<cfdi:Comprobante", &error), QString());
}
} // namespace
