#include <QStringList>
#include <gtest/gtest.h>

#include "cfdi/XmlDocument.h"

namespace {
QStringList attributeNames(const TXmlElement &e) {
    QStringList names;
    for (const auto &a : e.attributes())
        names << a.first;
    return names;
}
} // namespace

TEST(XmlElement, keepsAttributesShortestFirstThenByCodeUnit) {
    TXmlElement root(QStringLiteral("cfdi:Comprobante"));
    // Set in the order the invoice header sets them.
    for (const char *name : {"xmlns:cfdi",
                             "xmlns:xsi",
                             "xmlns:pago20",
                             "xmlns:vehiculousado",
                             "xmlns:cartaporte31",
                             "xsi:schemaLocation",
                             "Version",
                             "Serie",
                             "Folio",
                             "Fecha",
                             "Sello",
                             "FormaPago",
                             "NoCertificado",
                             "Certificado",
                             "CondicionesDePago",
                             "SubTotal",
                             "Descuento",
                             "Moneda",
                             "TipoCambio",
                             "Total",
                             "TipoDeComprobante",
                             "Exportacion",
                             "MetodoPago",
                             "LugarExpedicion"})
        root.setAttribute(QString::fromLatin1(name), QStringLiteral("x"));
    EXPECT_EQ(attributeNames(root).join(' '),
              QStringLiteral("Fecha Folio Sello Serie Total Moneda Version SubTotal Descuento FormaPago xmlns:xsi "
                             "MetodoPago TipoCambio xmlns:cfdi Certificado Exportacion xmlns:pago20 NoCertificado "
                             "LugarExpedicion CondicionesDePago TipoDeComprobante xmlns:cartaporte31 "
                             "xsi:schemaLocation xmlns:vehiculousado"));

    TXmlElement line(QStringLiteral("cfdi:Concepto"));
    for (const char *name : {"ClaveProdServ", "NoIdentificacion", "Cantidad", "ClaveUnidad", "Unidad", "Descripcion",
                             "ValorUnitario", "Importe", "Descuento", "ObjetoImp"})
        line.setAttribute(QString::fromLatin1(name), QStringLiteral("x"));
    EXPECT_EQ(attributeNames(line).join(' '),
              QStringLiteral("Unidad Importe Cantidad Descuento ObjetoImp ClaveUnidad "
                             "Descripcion ClaveProdServ ValorUnitario NoIdentificacion"));
}

TEST(XmlElement, settingAnExistingAttributeReplacesItInPlace) {
    TXmlElement e(QStringLiteral("a"));
    e.setAttribute(QStringLiteral("Sello"), QStringLiteral("@"));
    e.setAttribute(QStringLiteral("Fecha"), QStringLiteral("f"));
    e.setAttribute(QStringLiteral("Sello"), QStringLiteral("abc="));
    ASSERT_EQ(e.attributes().size(), 2u);
    EXPECT_EQ(e.attribute(QStringLiteral("Sello")), QStringLiteral("abc="));
    EXPECT_EQ(attributeNames(e).join(' '), QStringLiteral("Fecha Sello"));
    EXPECT_FALSE(e.hasAttribute(QStringLiteral("Total")));
    EXPECT_EQ(e.attribute(QStringLiteral("Total")), QString());
}

TEST(XmlWriter, writesTheExactBytes) {
    TXmlElement root(QStringLiteral("r:Raiz"));
    root.setAttribute(QStringLiteral("Nombre"), QStringLiteral("A & B \"C\" <d> Año\tx\ny\rz"));
    TXmlElement &hijo = root.appendChild(QStringLiteral("r:Hijo"));
    hijo.appendChild(QStringLiteral("r:Nieto")).setAttribute(QStringLiteral("v"), QStringLiteral("1"));
    root.appendChild(QStringLiteral("r:Vacio"));
    const QByteArray expected = "<?xml version=\"1.0\" encoding=\"utf-8\"?>\r\n"
                                "<r:Raiz Nombre=\"A &amp; B &quot;C&quot; &lt;d&gt; A\xC3\xB1o&#x9;x&#xA;y&#xD;z\">\r\n"
                                "  <r:Hijo>\r\n"
                                "    <r:Nieto v=\"1\"/>\r\n"
                                "  </r:Hijo>\r\n"
                                "  <r:Vacio/>\r\n"
                                "</r:Raiz>\r\n";
    EXPECT_EQ(WriteXmlDocument(root), expected);
}

TEST(XmlWriter, writesCharactersXmlCannotHoldAsBlanks) {
    TXmlElement root(QStringLiteral("r"));
    root.setAttribute(QStringLiteral("v"), QStringLiteral("a\u0001b\u000Bc\u001Fd") + QChar(0xFFFE) +
                                               QStringLiteral("e") + QChar(0xFFFF) + QStringLiteral("\u00A0f"));
    EXPECT_EQ(WriteXmlDocument(root), QByteArray("<?xml version=\"1.0\" encoding=\"utf-8\"?>\r\n"
                                                 "<r v=\"a b c d e \xC2\xA0"
                                                 "f\"/>\r\n"));
}

TEST(XmlReader, readsBackWhatTheWriterWrote) {
    TXmlElement root(QStringLiteral("cfdi:Comprobante"));
    root.setAttribute(QStringLiteral("xmlns:cfdi"), QStringLiteral("http://www.sat.gob.mx/cfd/4"));
    root.setAttribute(QStringLiteral("Nombre"), QStringLiteral("Ñandú & \"hijos\"\t\r\n"));
    root.appendChild(QStringLiteral("cfdi:Emisor")).setAttribute(QStringLiteral("Rfc"), QStringLiteral("H&E951128469"));
    root.appendChild(QStringLiteral("cfdi:Emisor"));

    QString error;
    const auto back = ParseXmlDocument(WriteXmlDocument(root), &error);
    ASSERT_TRUE(back) << error.toStdString();
    EXPECT_EQ(back->name(), QStringLiteral("cfdi:Comprobante"));
    EXPECT_EQ(back->attribute(QStringLiteral("Nombre")), QStringLiteral("Ñandú & \"hijos\"\t\r\n"));
    ASSERT_EQ(back->children().size(), 2u);
    EXPECT_EQ(back->firstChild(QStringLiteral("cfdi:Emisor"))->attribute(QStringLiteral("Rfc")),
              QStringLiteral("H&E951128469"));
    EXPECT_EQ(WriteXmlDocument(*back), WriteXmlDocument(root));
}

TEST(XmlReader, undoesReferencesAndNormalizesLiteralBreaks) {
    const auto e =
        ParseXmlDocument("\xEF\xBB\xBF<?xml version=\"1.0\"?>\r\n<!-- nota -->\r\n"
                         "<a x='&lt;&#x9;&#10;&#xD;&apos;&#209;' y=\"uno\r\ndos\tres\ncuatro\">texto<b/></a>\r\n");
    ASSERT_TRUE(e);
    EXPECT_EQ(e->attribute(QStringLiteral("x")), QStringLiteral("<\t\n\r'Ñ"));
    EXPECT_EQ(e->attribute(QStringLiteral("y")), QStringLiteral("uno dos res cuatro"));
    EXPECT_EQ(e->children().size(), 1u);
}

TEST(XmlReader, refusesBrokenDocuments) {
    for (const char *bad : {"", "<a><b></a>", "<a>", "<a/><b/>", "<a x=\"1\" x=\"2\"/>", "<a x=1/>",
                            "<a x=\"&nbsp;\"/>", "<a x=\"<\"/>", "<!DOCTYPE a [<!ENTITY e \"x\">]><a/>", "texto<a/>",
                            "<a x=\"\xC3\"/>", "<a x=\"&#xD800;\"/>", "<!-- sin cerrar <a/>"}) {
        QString error;
        EXPECT_FALSE(ParseXmlDocument(QByteArray(bad), &error)) << bad;
        EXPECT_FALSE(error.isEmpty()) << bad;
    }
}
