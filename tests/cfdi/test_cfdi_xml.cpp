/*
 * Tests the CFDI tree builder in memory, without a database or external tools. build() calls
 * BuildComprobante with a fixed certificate number and text. The result is either written out and
 * compared with a golden file, or probed with at(), childNames() and attrs(). A table of
 * conditional cases each edits a sample selection and checks one optional attribute or element.
 * Further tests cover locale-independent numbers, CheckSeleccion's refusal of rows that belong to
 * other records, and the Pagos, used-vehicle and Carta Porte nodes built on their own.
 */
#include <QFile>
#include <QLocale>
#include <functional>
#include <gtest/gtest.h>

#include "cfdi/Complementos.h"
#include "storage/Global.h"
#include "tests/TestSupport.h"
#include "tests/cfdi/CfdiSamples.h"
#include "tests/cfdi/CfdiTestSupport.h"

namespace {
// Fixed certificate values, so the built tree and the golden file never depend on a certificate on
// disk. kCertificado is copied into its attribute as is.
const QString kNoCertificado = QStringLiteral("30001000000500003416");
const QString kCertificado = QStringLiteral("MIIFuzCCA6OgAwIBAgIUMzAwMDEwMDAwMDA1MDAwMDM0MTYwDQYJKoZIhvcNAQELBQAw");

// Default arguments are evaluated at each call, so every call wraps new copies of the sample
// totals and payment in shared pointers.
TComplementoData pagoData(const TPagoTotales &t = SamplePagoTotales(), const TPago &p = SamplePagoDetalle()) {
    TComplementoData d;
    d.pagoTotales = std::make_shared<TPagoTotales>(t);
    d.pago = std::make_shared<TPago>(p);
    return d;
}

// A default-constructed TComplementoData means no complement data is given.
std::unique_ptr<TXmlElement> build(const TSeleccion &s, const TComplementoData &d = {}) {
    return BuildComprobante(s, kNoCertificado, kCertificado, d);
}

// The element at a slash-separated path of first children ("cfdi:Impuestos/cfdi:Traslados").
const TXmlElement *at(const TXmlElement &from, const QString &path) {
    const TXmlElement *e = &from;
    // Follows the first child with each name in turn. Returns nullptr as soon as one is missing,
    // and the start element for an empty path. SkipEmptyParts makes a leading, trailing or doubled
    // slash harmless.
    for (const QString &step : path.split(QLatin1Char('/'), Qt::SkipEmptyParts)) {
        e = e->firstChild(step);
        if (!e)
            return nullptr;
    }
    return e;
}

// Names of the direct children in order; empty for a null element.
QStringList childNames(const TXmlElement *e) {
    QStringList names;
    if (e)
        for (const auto &c : e->children())
            names << c->name();
    return names;
}

// "name=value" of every attribute, in file order.
QString attrs(const TXmlElement *e) {
    // Gives an empty string for null or for an element without attributes, which several cases
    // compare against.
    QStringList out;
    if (e)
        for (const auto &[n, v] : e->attributes())
            out << n + QLatin1Char('=') + v;
    return out.join(QLatin1Char(' '));
}
} // namespace

// The whole sample income invoice is written and compared byte for byte with the stored golden
// file, so any change in order, spacing or number format fails.
TEST(CfdiXml, writesTheRichIncomeInvoiceByteForByte) {
    QFile golden(TestDataFile(QStringLiteral("cfdi/ingreso-rico.xml")));
    ASSERT_TRUE(golden.open(QIODevice::ReadOnly));
    EXPECT_EQ(WriteXmlDocument(*build(SampleIngreso())), golden.readAll());
}

// One conditional attribute or element: a change to the sample invoice and what it must give.
struct ConditionalCase {
    const char *label;
    std::function<TSeleccion()> seleccion;
    // May be left empty; the test then passes a default TComplementoData.
    std::function<TComplementoData()> data;
    // Runs its own EXPECTs on the built root.
    std::function<void(const TXmlElement &)> check;
};

void PrintTo(const ConditionalCase &c, std::ostream *os) {
    *os << c.label;
}

class CfdiConditional : public ::testing::TestWithParam<ConditionalCase> {};

TEST_P(CfdiConditional, followsItsCondition) {
    // Each case builds from its own fresh selection, so edits never leak between cases.
    const ConditionalCase &c = GetParam();
    const auto root = build(c.seleccion(), c.data ? c.data() : TComplementoData{});
    c.check(*root);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, CfdiConditional,
    ::testing::Values(
        ConditionalCase{
            "folio zero, no discount, no exchange rate, no serie",
            [] {
                // Folio 0 and an empty serie count as absent. A zero Money() discount on both the
                // invoice and its first line drops Descuento at both levels.
                TSeleccion s = SampleIngreso();
                s.factura->folio = 0;
                s.factura->serie.clear();
                s.factura->descuento = Money();
                s.conceptos[0]->descuento = Money();
                return s;
            },
            {},
            [](const TXmlElement &r) {
                for (const char *name : {"Folio", "Serie", "Descuento", "TipoCambio"})
                    EXPECT_FALSE(r.hasAttribute(QString::fromLatin1(name))) << name;
                EXPECT_FALSE(
                    at(r, QStringLiteral("cfdi:Conceptos/cfdi:Concepto"))->hasAttribute(QStringLiteral("Descuento")));
            }},
        ConditionalCase{"exchange rate in the general form",
                        [] {
                            // Foreign currency: TipoCambio is written as given, 17.05.
                            TSeleccion s = SampleIngreso();
                            s.factura->moneda = QStringLiteral("USD");
                            s.factura->tipoCambio = Amount("17.05");
                            return s;
                        },
                        {},
                        [](const TXmlElement &r) { EXPECT_EQ(r.attribute(QStringLiteral("TipoCambio")), "17.05"); }},
        ConditionalCase{"payment kind: zero totals and zero line values, Pagos 2.0", [] { return SamplePago(); },
                        [] { return pagoData(); },
                        [](const TXmlElement &r) {
                            // The payment kind writes zero totals as plain "0", not "0.00", and
                            // the line values the same way. No invoice-level Impuestos appears
                            // because no line is subject to tax.
                            EXPECT_EQ(r.attribute(QStringLiteral("SubTotal")), "0");
                            EXPECT_EQ(r.attribute(QStringLiteral("Total")), "0");
                            const TXmlElement *line = at(r, QStringLiteral("cfdi:Conceptos/cfdi:Concepto"));
                            EXPECT_EQ(line->attribute(QStringLiteral("ValorUnitario")), "0");
                            EXPECT_EQ(line->attribute(QStringLiteral("Importe")), "0");
                            EXPECT_TRUE(at(r, QStringLiteral("cfdi:Complemento/pago20:Pagos")));
                            EXPECT_FALSE(at(r, QStringLiteral("cfdi:Impuestos"))) << "no line is subject to tax";
                        }},
        ConditionalCase{
            "transfer kind: zero totals, lines valued as stored",
            [] {
                // The same sample turned into a transfer: totals become "0", but the line keeps
                // its stored 5000.00, and the Carta Porte complement is carried.
                TSeleccion s = SampleCartaPorte(false);
                s.factura->tipoComprobante = QStringLiteral("T");
                return s;
            },
            {},
            [](const TXmlElement &r) {
                EXPECT_EQ(r.attribute(QStringLiteral("SubTotal")), "0");
                EXPECT_EQ(r.attribute(QStringLiteral("Total")), "0");
                EXPECT_EQ(
                    at(r, QStringLiteral("cfdi:Conceptos/cfdi:Concepto"))->attribute(QStringLiteral("ValorUnitario")),
                    "5000.00");
                EXPECT_TRUE(at(r, QStringLiteral("cfdi:Complemento/cartaporte31:CartaPorte")));
            }},
        ConditionalCase{"exempt-only lines: exempt row, no transferred total",
                        [] {
                            // Only the fourth sample line, which is exempt. The document Impuestos
                            // then has no attributes, so no TotalImpuestosTrasladados, and holds
                            // one exempt Traslado with Base 30.00 and no rate.
                            TSeleccion s = SampleIngreso();
                            s.conceptos = {s.conceptos[3]};
                            return s;
                        },
                        {},
                        [](const TXmlElement &r) {
                            const TXmlElement *imp = at(r, QStringLiteral("cfdi:Impuestos"));
                            ASSERT_TRUE(imp);
                            EXPECT_EQ(attrs(imp), QString());
                            EXPECT_EQ(childNames(imp), QStringList{QStringLiteral("cfdi:Traslados")});
                            EXPECT_EQ(attrs(at(*imp, QStringLiteral("cfdi:Traslados/cfdi:Traslado"))),
                                      QStringLiteral("Base=30.00 Impuesto=002 TipoFactor=Exento"));
                        }},
        ConditionalCase{"an odd rate shows on its line and in the total only",
                        [] {
                            // A rate of 0.265 is written on the line with six decimals, as
                            // 0.265000. The document keeps the 13.25 total but lists no Traslado
                            // row for that rate.
                            TSeleccion s = SampleIngreso();
                            TConcepto &c = *s.conceptos[1];
                            c.tasaOCuotaIva = Amount("0.265");
                            c.importeIva = Amount("13.25");
                            s.conceptos = {s.conceptos[1]};
                            s.factura->totalImpuestosTrasladados = Amount("13.25");
                            return s;
                        },
                        {},
                        [](const TXmlElement &r) {
                            EXPECT_EQ(at(r, QStringLiteral("cfdi:Conceptos/cfdi:Concepto/cfdi:Impuestos/"
                                                           "cfdi:Traslados/cfdi:Traslado"))
                                          ->attribute(QStringLiteral("TasaOCuota")),
                                      "0.265000");
                            const TXmlElement *imp = at(r, QStringLiteral("cfdi:Impuestos"));
                            EXPECT_EQ(attrs(imp), QStringLiteral("TotalImpuestosTrasladados=13.25"));
                            EXPECT_TRUE(childNames(imp).isEmpty()) << "no document row for that rate";
                        }},
        ConditionalCase{"withheld IVA of zero leaves the document's withholdings empty",
                        [] {
                            // Turning off ISR withholding and zeroing withheld IVA still leaves an
                            // empty Retenciones element in the document taxes.
                            TSeleccion s = SampleIngreso();
                            TConcepto &c = *s.conceptos[0];
                            c.isIsrRet = false;
                            c.importeIvaRet = Money();
                            return s;
                        },
                        {},
                        [](const TXmlElement &r) {
                            const TXmlElement *rets = at(r, QStringLiteral("cfdi:Impuestos/cfdi:Retenciones"));
                            ASSERT_TRUE(rets);
                            EXPECT_FALSE(rets->hasChildren());
                        }},
        ConditionalCase{"a subject line without tax flags gets empty taxes",
                        [] {
                            // The third sample line stays subject to tax but has its IVA flag
                            // cleared. It gets an empty Impuestos element, and the document
                            // Impuestos carries no attributes.
                            TSeleccion s = SampleIngreso();
                            s.conceptos[2]->isIva = false;
                            s.conceptos = {s.conceptos[2]};
                            return s;
                        },
                        {},
                        [](const TXmlElement &r) {
                            const TXmlElement *imp =
                                at(r, QStringLiteral("cfdi:Conceptos/cfdi:Concepto/cfdi:Impuestos"));
                            ASSERT_TRUE(imp);
                            EXPECT_FALSE(imp->hasChildren());
                            EXPECT_EQ(attrs(at(r, QStringLiteral("cfdi:Impuestos"))), QString());
                        }},
        ConditionalCase{"lines at 16, 0 and 8 give document rows 0, 8, 16",
                        [] {
                            // Lines given in rate order 16%, 0%, 8%; the document rows come out
                            // sorted by rate as 0.000000, 0.080000, 0.160000.
                            TSeleccion s = SampleIngreso();
                            s.conceptos = {s.conceptos[0], s.conceptos[2], s.conceptos[1]};
                            return s;
                        },
                        {},
                        [](const TXmlElement &r) {
                            QStringList rates;
                            for (const auto &t : at(r, QStringLiteral("cfdi:Impuestos/cfdi:Traslados"))->children())
                                rates << t->attribute(QStringLiteral("TasaOCuota"));
                            EXPECT_EQ(rates.join(' '), QStringLiteral("0.000000 0.080000 0.160000"));
                        }},
        ConditionalCase{"payment and Carta Porte linked: both declared, only Pagos carried",
                        [] {
                            // A payment with a Carta Porte attached. Both namespaces and both
                            // schema pairs are declared, in the order cfd 4, Pagos, Carta Porte,
                            // but only pago20:Pagos goes into Complemento, and the vehicle
                            // namespace is not declared.
                            TSeleccion s = SampleCartaPorte(false);
                            s.factura->tipoComprobante = QStringLiteral("P");
                            s.factura->idPagoTotales = 3;
                            return s;
                        },
                        [] { return pagoData(); },
                        [](const TXmlElement &r) {
                            EXPECT_TRUE(r.hasAttribute(QStringLiteral("xmlns:pago20")));
                            EXPECT_TRUE(r.hasAttribute(QStringLiteral("xmlns:cartaporte31")));
                            EXPECT_FALSE(r.hasAttribute(QStringLiteral("xmlns:vehiculousado")));
                            EXPECT_EQ(r.attribute(QStringLiteral("xsi:schemaLocation")),
                                      QStringLiteral("http://www.sat.gob.mx/cfd/4 "
                                                     "http://www.sat.gob.mx/sitio_internet/cfd/4/cfdv40.xsd "
                                                     "http://www.sat.gob.mx/Pagos20 "
                                                     "http://www.sat.gob.mx/sitio_internet/cfd/Pagos/Pagos20.xsd "
                                                     "http://www.sat.gob.mx/CartaPorte31 "
                                                     "http://www.sat.gob.mx/sitio_internet/cfd/CartaPorte/"
                                                     "CartaPorte31.xsd"));
                            EXPECT_EQ(childNames(at(r, QStringLiteral("cfdi:Complemento"))),
                                      QStringList{QStringLiteral("pago20:Pagos")});
                        }}),
    [](const ::testing::TestParamInfo<ConditionalCase> &info) { return CaseName(info.param.label); });

// A German default locale and comma regional settings are installed before the build. The QLocale
// default is restored right after the build, before the checks run.
TEST(CfdiXml, numbersUseThePointWhateverTheLocale) {
    const QLocale before;
    QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
    RegionalSettings comma;
    comma.decimalSeparator = QLatin1Char(',');
    comma.thousandSeparator = QLatin1Char('.');
    SetRegional(comma);
    TSeleccion s = SampleIngresoLineas(1);
    s.conceptos[0]->cantidad = Amount("2.5");
    s.conceptos[0]->valorUnitario = Amount("1234.56");
    // 1234.56 × 2.5 = 3086.4, which must be written as Importe="3086.40" with two decimals.
    // Cantidad 2.5 and TipoCambio 1.5 keep their given digits, and the 16% rate shows as 0.160000.
    s.conceptos[0]->importe = Amount("3086.4");
    s.factura->tipoCambio = Amount("1.5");
    const QByteArray xml = WriteXmlDocument(*build(s));
    QLocale::setDefault(before);
    EXPECT_TRUE(xml.contains("ValorUnitario=\"1234.56\"")) << xml.constData();
    EXPECT_TRUE(xml.contains("Cantidad=\"2.5\""));
    EXPECT_TRUE(xml.contains("Importe=\"3086.40\""));
    EXPECT_TRUE(xml.contains("TasaOCuota=\"0.160000\""));
    EXPECT_TRUE(xml.contains("TipoCambio=\"1.5\""));
    // The comma form of the unit value must not appear anywhere in the output.
    EXPECT_FALSE(xml.contains("1234,56"));
}

// One edit to a consistent selection, and the exact message CheckSeleccion must return; empty text
// means the selection is accepted.
struct StaleCase {
    const char *label;
    std::function<void(TSeleccion &)> change;
    const char *expected;
};
void PrintTo(const StaleCase &c, std::ostream *os) {
    *os << c.label;
}

class StaleSelection : public ::testing::TestWithParam<StaleCase> {};

TEST_P(StaleSelection, isRefused) {
    // Starts from the international Carta Porte sample, which has locations, goods, regimes and
    // quantities for the edits to point elsewhere.
    TSeleccion s = SampleCartaPorte(true);
    GetParam().change(s);
    EXPECT_EQ(CheckSeleccion(s), QString::fromUtf8(GetParam().expected));
}

// Each case points one row at another id (31 or 99) or removes a record. Every mismatch in the
// Carta Porte or its rows shares one message, while a missing invoice or a missing Carta Porte
// each has its own.
INSTANTIATE_TEST_SUITE_P(
    Cases, StaleSelection,
    ::testing::Values(
        StaleCase{"consistent", [](TSeleccion &) {}, ""},
        StaleCase{"no invoice", [](TSeleccion &s) { s.factura.reset(); }, "ERROR: no hay una factura seleccionada"},
        StaleCase{"a line of another invoice", [](TSeleccion &s) { s.conceptos[0]->idFactura = 99; },
                  "ERROR: los conceptos no pertenecen a la factura seleccionada"},
        StaleCase{"the Carta Porte of another invoice", [](TSeleccion &s) { s.factura->idCartaPorte = 31; },
                  "ERROR: la Carta Porte no pertenece a la factura seleccionada"},
        StaleCase{"a Carta Porte for an invoice without one",
                  [](TSeleccion &s) { s.factura->idCartaPorte = QVariant(); },
                  "ERROR: la Carta Porte no pertenece a la factura seleccionada"},
        StaleCase{"the Carta Porte missing", [](TSeleccion &s) { s.cartaPorte.reset(); },
                  "ERROR: falta la Carta Porte de la factura seleccionada"},
        StaleCase{"a location of another Carta Porte", [](TSeleccion &s) { s.ubicaciones[1]->idCartaPorte = 31; },
                  "ERROR: la Carta Porte no pertenece a la factura seleccionada"},
        StaleCase{"goods of another Carta Porte", [](TSeleccion &s) { s.mercancias[0]->idCartaPorte = 31; },
                  "ERROR: la Carta Porte no pertenece a la factura seleccionada"},
        StaleCase{"a regime of another Carta Porte", [](TSeleccion &s) { s.regimenesAduaneros[0]->idCartaPorte = 31; },
                  "ERROR: la Carta Porte no pertenece a la factura seleccionada"},
        StaleCase{"a quantity of other goods", [](TSeleccion &s) { s.cantidadesTransporta[1]->idMercancia = 99; },
                  "ERROR: la Carta Porte no pertenece a la factura seleccionada"}),
    [](const ::testing::TestParamInfo<StaleCase> &info) { return CaseName(info.param.label); });

TEST(PagosNode, leavesOutWhatHasNoAmount) {
    TPagoTotales t = SamplePagoTotales();
    // A zero IVA 16 tax drops its base from Totales as well as the tax, even though the base
    // amount is still set; IVA 8 has nothing to show.
    t.totalTrasladosImpuestoIva16 = Money(); // a base without its tax
    TPago p = SamplePagoDetalle();
    // An empty serie and folio of the related document are left out.
    p.serie.clear();
    p.folio.clear();
    // ObjetoImpDR 01 gives no tax elements under DoctoRelacionado, and the Pago then holds only
    // DoctoRelacionado.
    p.objetoImpDR = QStringLiteral("01");
    const auto pagos = BuildPagosNode(t, p);
    const TXmlElement *totales = at(*pagos, QStringLiteral("pago20:Totales"));
    EXPECT_FALSE(totales->hasAttribute(QStringLiteral("TotalTrasladosBaseIVA16")));
    EXPECT_FALSE(totales->hasAttribute(QStringLiteral("TotalTrasladosImpuestoIVA16")));
    EXPECT_FALSE(totales->hasAttribute(QStringLiteral("TotalTrasladosBaseIVA8")));
    const TXmlElement *docto = at(*pagos, QStringLiteral("pago20:Pago/pago20:DoctoRelacionado"));
    EXPECT_FALSE(docto->hasAttribute(QStringLiteral("Serie")));
    EXPECT_FALSE(docto->hasAttribute(QStringLiteral("Folio")));
    // EquivalenciaDR is written as 1.
    EXPECT_EQ(docto->attribute(QStringLiteral("EquivalenciaDR")), "1");
    EXPECT_FALSE(docto->hasChildren());
    EXPECT_EQ(childNames(at(*pagos, QStringLiteral("pago20:Pago"))),
              QStringList{QStringLiteral("pago20:DoctoRelacionado")});
}

TEST(PagosNode, subjectDocumentAlwaysCarriesItsTaxElements) {
    TPago p = SamplePagoDetalle();
    // With every withholding and transfer amount zero, a related document subject to tax still
    // gets empty ImpuestosDR and ImpuestosP elements.
    p.retencionesImpuestoIva = p.retencionesImpuestoIsr = Money();
    p.trasladosImpuestoIva16 = p.trasladosBaseIvaExento = Money();
    const auto pagos = BuildPagosNode(SamplePagoTotales(), p);
    const TXmlElement *dr = at(*pagos, QStringLiteral("pago20:Pago/pago20:DoctoRelacionado/pago20:ImpuestosDR"));
    const TXmlElement *ip = at(*pagos, QStringLiteral("pago20:Pago/pago20:ImpuestosP"));
    ASSERT_TRUE(dr);
    ASSERT_TRUE(ip);
    EXPECT_FALSE(dr->hasChildren());
    EXPECT_FALSE(ip->hasChildren());
}

TEST(VehiculoUsadoNode, leavesOutEmptyIdentifiersAndCustomsWhenNone) {
    TVehiculo v = SampleVehiculo();
    // No customs and an empty serial, VIN and engine number: those attributes are dropped and no
    // children remain. The attrs string fixes both attribute order and number format, so 180000.5
    // keeps one decimal and 160000 has none.
    v.isAduana = false;
    v.numeroSerie.clear();
    v.niv.clear();
    v.numeroMotor.clear();
    const auto e = BuildVehiculoUsadoNode(v);
    EXPECT_EQ(attrs(e.get()), QStringLiteral("tipo=SEDAN marca=NISSAN valor=160000 modelo=2018 Version=1.0 "
                                             "claveVehicular=0030601 montoAdquisicion=150000 "
                                             "montoEnajenacion=180000.5"));
    EXPECT_FALSE(e->hasChildren());

    // The full sample keeps numeroMotor and an InformacionAduanera child whose numero keeps its
    // double blanks as stored; only the chain collapses them.
    const auto full = BuildVehiculoUsadoNode(SampleVehiculo());
    EXPECT_EQ(full->attribute(QStringLiteral("numeroMotor")), QStringLiteral("HR161234567890123"));
    EXPECT_EQ(attrs(at(*full, QStringLiteral("vehiculousado:InformacionAduanera"))),
              QStringLiteral("fecha=2017-11-20 aduana=NUEVO LAREDO numero=17  47  3807  7000123"));
}

TEST(CartaPorteNode, nationalTransportHasNoInternationalData) {
    TSeleccion s = SampleCartaPorte(true);
    // Switching transpInternac to No drops the four international attributes and the
    // RegimenesAduaneros element, though the regime rows stay in the selection, and no goods carry
    // TipoMateria.
    s.cartaPorte->transpInternac = QStringLiteral("No"); // regimes stay stored
    const auto cp = BuildCartaPorteNode(s);
    for (const char *name : {"EntradaSalidaMerc", "PaisOrigenDestino", "ViaEntradaSalida", "RegistroISTMO"})
        EXPECT_FALSE(cp->hasAttribute(QString::fromLatin1(name))) << name;
    EXPECT_FALSE(cp->firstChild(QStringLiteral("cartaporte31:RegimenesAduaneros")));
    for (const auto &m : at(*cp, QStringLiteral("cartaporte31:Mercancias"))->children())
        EXPECT_FALSE(m->hasAttribute(QStringLiteral("TipoMateria")));
}

TEST(CartaPorteNode, internationalTransportAndIstmo) {
    TSeleccion s = SampleCartaPorte(true);
    // ViaEntradaSalida is set to 02 yet comes out as 01, so the written value is not taken from
    // this field. RegistroISTMO and the polo attributes pass through.
    s.cartaPorte->viaEntradaSalida = QStringLiteral("02");
    s.cartaPorte->registroIstmo = QStringLiteral("Sí");
    s.cartaPorte->ubicacionPoloOrigen = QStringLiteral("01");
    s.cartaPorte->ubicacionPoloDestino = QStringLiteral("02");
    s.mercancias[1]->tipoMateria = QStringLiteral("05");
    s.mercancias[1]->descripcionMateria = QStringLiteral("Otra");
    const auto cp = BuildCartaPorteNode(s);
    EXPECT_EQ(cp->attribute(QStringLiteral("ViaEntradaSalida")), "01");
    EXPECT_EQ(cp->attribute(QStringLiteral("RegistroISTMO")), QStringLiteral("Sí"));
    EXPECT_EQ(cp->attribute(QStringLiteral("UbicacionPoloDestino")), "02");
    // Both stored regimes appear, and DescripcionMateria is written only on the goods whose
    // TipoMateria was set to 05.
    EXPECT_EQ(childNames(cp->firstChild(QStringLiteral("cartaporte31:RegimenesAduaneros"))).size(), 2);
    const TXmlElement *mercancias = at(*cp, QStringLiteral("cartaporte31:Mercancias"));
    EXPECT_FALSE(mercancias->children()[0]->hasAttribute(QStringLiteral("DescripcionMateria")));
    EXPECT_EQ(mercancias->children()[1]->attribute(QStringLiteral("DescripcionMateria")), "Otra");
}

TEST(CartaPorteNode, locationsGoodsTrailersAndFigure) {
    TSeleccion s = SampleCartaPorte(false);
    // An origin location never writes DistanciaRecorrida, even when set, and a zero distance is
    // dropped; the middle stop keeps 150.5.
    s.ubicaciones[0]->distanciaRecorrida = Amount("5"); // an origin never carries it
    s.ubicaciones[2]->distanciaRecorrida = Money();
    // The first trailer has no subtype, so only the second trailer is written, with its plate and
    // subtype.
    s.cartaPorte->subTipoRem.clear();
    s.cartaPorte->subTipoRem2 = QStringLiteral("CTR002");
    s.cartaPorte->placa2 = QStringLiteral("REM222");
    // An empty RFC and licence leave the figure with only its type and name.
    s.cartaPorte->rfcFigura.clear();
    s.cartaPorte->numLicencia.clear();
    s.mercancias[1]->materialPeligroso = QStringLiteral("No");
    const auto cp = BuildCartaPorteNode(s);

    const auto &ubicaciones = at(*cp, QStringLiteral("cartaporte31:Ubicaciones"))->children();
    ASSERT_EQ(ubicaciones.size(), 3u);
    EXPECT_FALSE(ubicaciones[0]->hasAttribute(QStringLiteral("DistanciaRecorrida")));
    EXPECT_EQ(ubicaciones[1]->attribute(QStringLiteral("DistanciaRecorrida")), "150.5");
    EXPECT_FALSE(ubicaciones[2]->hasAttribute(QStringLiteral("DistanciaRecorrida")));
    EXPECT_EQ(attrs(ubicaciones[1]->firstChild(QStringLiteral("cartaporte31:Domicilio"))),
              QStringLiteral("Pais=MEX Estado=SIN CodigoPostal=82000"));

    const TXmlElement *mercancias = at(*cp, QStringLiteral("cartaporte31:Mercancias"));
    // Both goods come first, then the Autotransporte element, all under Mercancias.
    EXPECT_EQ(childNames(mercancias),
              (QStringList{QStringLiteral("cartaporte31:Mercancia"), QStringLiteral("cartaporte31:Mercancia"),
                           QStringLiteral("cartaporte31:Autotransporte")}));
    QStringList quantities;
    for (const auto &m : mercancias->children())
        for (const auto &q : m->children())
            if (q->name() == QLatin1String("cartaporte31:CantidadTransporta"))
                quantities << m->attribute(QStringLiteral("Descripcion")).left(6) + QLatin1Char(':') +
                                  q->attribute(QStringLiteral("IDDestino"));
    EXPECT_EQ(quantities.join(' '), QStringLiteral("Ganado:DE000002 Ganado:DE000003 Químic:DE000003"));
    // Goods marked as not dangerous get neither CveMaterialPeligroso nor Embalaje.
    EXPECT_FALSE(mercancias->children()[1]->hasAttribute(QStringLiteral("CveMaterialPeligroso")));
    EXPECT_FALSE(mercancias->children()[1]->hasAttribute(QStringLiteral("Embalaje")));

    EXPECT_EQ(attrs(at(*mercancias, QStringLiteral("cartaporte31:Autotransporte/cartaporte31:Remolques/"
                                                   "cartaporte31:Remolque"))),
              QStringLiteral("Placa=REM222 SubTipoRem=CTR002"));
    EXPECT_EQ(childNames(at(*mercancias, QStringLiteral("cartaporte31:Autotransporte/cartaporte31:Remolques"))).size(),
              1);
    EXPECT_EQ(attrs(at(*cp, QStringLiteral("cartaporte31:FiguraTransporte/cartaporte31:TiposFigura"))),
              QStringLiteral("TipoFigura=01 NombreFigura=MARCO VAZQUEZ AGUIRRE"));
}
