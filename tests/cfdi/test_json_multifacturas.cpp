/*
 * Drives BuildJsonMultifacturas, which reads a TSeleccion and a TEmisor and writes factura40.json
 * to the data folder. The TSeleccion holds the invoice, its lines and any linked records. Each
 * test parses the file back and checks key sets, key order and value text. The fixture creates a
 * fresh database, writes small certificate and key files and selects MultiFacturas in test mode.
 * build() is the usual path: write the file, read it, parse it. Refused input must throw with a
 * message naming the problem and leave no file. SetJsonCuentaEmisor rewrites only the PAC block of
 * a file that already exists.
 */
#include <QFile>
#include <gtest/gtest.h>

#include "cfdi/ConfigPac.h"
#include "cfdi/JsonMultifacturas.h"
#include "cfdi/JsonWriter.h"
#include "records/CartaPorte.h"
#include "records/Concepto.h"
#include "records/Emisor.h"
#include "records/Factura.h"
#include "records/Pago.h"
#include "records/Seleccion.h"
#include "records/Vehiculo.h"
#include "storage/Global.h"
#include "tests/DbFixture.h"

namespace {
// Text that does not parse is reported as a test failure naming the text. The Money returned is
// then the default-constructed value.
Money M(const char *text) {
    Money m;
    EXPECT_TRUE(TryParseMoney(QString::fromLatin1(text), m)) << text;
    return m;
}

// Returns an empty array when the file cannot be opened, so a missing file fails the comparison
// instead of aborting the test.
QByteArray readFile(const QString &path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// importe is cantidad × valorUnitario; for example, 2.5 × 100.125 is exactly 250.3125. The IVA
// base equals importe, and importeIva uses whatever tasaOCuotaIva the line starts with. A caller
// that changes the rate must recompute importeIva itself.
std::shared_ptr<TConcepto> linea(int idFactura, const char *descripcion, const char *cantidad, const char *valor) {
    auto c = std::make_shared<TConcepto>();
    c->idFactura = idFactura;
    c->descripcion = QString::fromUtf8(descripcion);
    c->cantidad = M(cantidad);
    c->valorUnitario = M(valor);
    c->importe = c->cantidad * c->valorUnitario;
    c->baseIva = c->importe;
    c->tipoFactorIva = QStringLiteral("Tasa");
    c->importeIva = c->baseIva * c->tasaOCuotaIva;
    return c;
}

// A database, the issuer's seal files as small stand-ins and MultiFacturas in test mode.
class JsonMultifacturasTest : public NewDatabaseTest {
protected:
    void SetUp() override {
        NewDatabaseTest::SetUp();
        // The builder reads the certificate and key files named in the issuer. Pointing pathKey at
        // a missing file makes the build throw.
        for (const auto &[name, content] : {std::pair{"emisor.cer", "CER"}, std::pair{"emisor.key", "KEY"}}) {
            QFile f(DataFile(QString::fromLatin1(name)));
            ASSERT_TRUE(f.open(QIODevice::WriteOnly));
            f.write(content);
        }
        // id 0 matches idEmisor in ingreso().
        emisor.id = 0;
        emisor.rfc = QStringLiteral("EKU9003173C9");
        emisor.pathCer = DataFile(QStringLiteral("emisor.cer"));
        emisor.pathKey = DataFile(QStringLiteral("emisor.key"));
        emisor.passKey = QStringLiteral("12345678a");
        TPacSettings s = DefaultPacSettings();
        SetPacSettings(s);
        SetConfigPac(NewConfigPac(QStringLiteral("MF"), s));
        SetIsProduction(false);
        sel.factura = ingreso();
    }
    void TearDown() override {
        SetConfigPac(TConfigPac());
        SetIsProduction(true);
        NewDatabaseTest::TearDown();
    }
    // id 41 matches the idFactura that the tests give their lines. The folio 4000000000 is above
    // the signed 32-bit maximum of 2147483647. The receptor's name and RFC contain quotes and '&',
    // so the output must escape them.
    static std::shared_ptr<TFactura> ingreso() {
        auto f = std::make_shared<TFactura>();
        f->id = 41;
        f->serie = QStringLiteral("A");
        f->folio = 4000000000u;
        f->lugarExpedicion = QStringLiteral("42501");
        f->tipoComprobante = QStringLiteral("I");
        f->subtotal = M("1234.565");
        f->total = M("1432.095");
        f->moneda = QStringLiteral("MXN");
        f->tipoCambio = M("1");
        f->formaPago = QStringLiteral("03");
        f->metodoPago = QStringLiteral("PUE");
        f->condicionesDePago = QStringLiteral("Contado");
        f->idEmisor = 0;
        f->nameEmisor = QStringLiteral("ESCUELA KEMPER URGATE");
        f->rfcEmisor = QStringLiteral("EKU9003173C9");
        f->regimenFiscalEmisor = QStringLiteral("601");
        f->nameReceptor = QStringLiteral("Compañía \"Ñandú\" & Asociados");
        f->rfcReceptor = QStringLiteral("H&E951128469");
        f->regimenFiscalReceptor = QStringLiteral("601");
        f->domicilioFiscalReceptor = QStringLiteral("06002");
        f->usoCfdi = QStringLiteral("G03");
        return f;
    }
    // A file that fails to parse counts as a test failure, and an empty document is returned.
    TJsonValue build() {
        BuildJsonMultifacturas(sel, emisor);
        TJsonValue doc;
        EXPECT_TRUE(ParseJson(readFile(DataFile(QStringLiteral("factura40.json"))), doc));
        return doc;
    }
    // A null pointer gives an empty list, so a missing node compares as "no keys" instead of
    // crashing.
    static QStringList keys(const TJsonValue *v) {
        QStringList out;
        if (v)
            for (const QString &k : v->keys())
                out << k;
        return out;
    }

    TEmisor emisor;
    TSeleccion sel;
};
} // namespace

TEST_F(JsonMultifacturasTest, richIncomeInvoiceGivesTheGoldenBytes) {
    auto a = linea(41, "Servicio \"premium\" <24/7> + soporte = 100%", "2.5", "100.125");
    a->unidad = QStringLiteral("Servicio");
    a->noIdentificacion = QStringLiteral("SRV-01");
    a->claveProdServ = QStringLiteral("81112100");
    a->claveUnidad = QStringLiteral("E48");
    auto b = linea(41, "Flete en zona fronteriza", "1", "500");
    b->tasaOCuotaIva = Money::fromRaw(800);
    // Line b's rate changed, so its IVA amount is recomputed here.
    b->importeIva = b->baseIva * b->tasaOCuotaIva;
    b->tipoFactorIva = QStringLiteral("Tasa");
    b->isIvaRet = true;
    b->baseIvaRet = b->importe;
    b->tasaOCuotaIvaRet = 0.106667f;
    b->importeIvaRet = M("53.3335");
    b->isIsrRet = true;
    b->baseIsrRet = b->importe;
    b->tasaOCuotaIsrRet = 0.1f;
    b->importeIsrRet = M("50");
    auto c = linea(41, "Libro", "3", "99.99");
    c->tipoFactorIva = QStringLiteral("Exento");
    c->importeIva = Money();
    auto d = linea(41, "Medicina", "1", "10");
    d->tasaOCuotaIva = Money();
    d->importeIva = Money();
    // A line with IVA switched off, objetoImp "01" and a four-decimal unit value.
    auto e = linea(41, "Donativo", "1", "0.0001");
    e->objetoImp = QStringLiteral("01");
    e->isIva = false;
    sel.conceptos = {a, b, c, d, e};

    const QString golden = TestDataFile(QStringLiteral("cfdi/factura40-ingreso.json"));
    BuildJsonMultifacturas(sel, emisor);
    const QByteArray written = readFile(DataFile(QStringLiteral("factura40.json")));
    // Setting TOLVENIC_WRITE_GOLDEN overwrites the golden file with the current output before
    // comparing, so the comparison then passes by construction. Set it only when the new bytes are
    // meant to become the expected ones.
    if (qEnvironmentVariableIsSet("TOLVENIC_WRITE_GOLDEN")) {
        QFile out(golden);
        ASSERT_TRUE(out.open(QIODevice::WriteOnly));
        out.write(written);
    }
    EXPECT_EQ(written, readFile(golden));
    // Group and other users must have neither read nor write permission on the written file.
    EXPECT_EQ(QFile::permissions(DataFile(QStringLiteral("factura40.json"))) &
                  (QFile::ReadGroup | QFile::ReadOther | QFile::WriteGroup | QFile::WriteOther),
              QFile::Permissions())
        << "the request carries the key and two passwords";
}

TEST_F(JsonMultifacturasTest, globalInvoiceAndProductionAccount) {
    sel.factura->isGlobal = true;
    sel.factura->periodicidad = QStringLiteral("04");
    sel.factura->meses = QStringLiteral("05");
    sel.factura->anio = QStringLiteral("2024");
    // In production the PAC user and password come from the default production MultiFacturas
    // account, split in two by SplitPacAccount.
    SetIsProduction(true);
    const TJsonValue doc = build();
    // InformacionGlobal appears after factura and before emisor, holding exactly Periodicidad,
    // Meses and Año.
    EXPECT_EQ(keys(&doc), (QStringList{"version_cfdi", "validacion_local", "PAC", "conf", "factura",
                                       "InformacionGlobal", "emisor", "receptor"}));
    EXPECT_EQ(keys(doc.find(QStringLiteral("InformacionGlobal"))), (QStringList{"Periodicidad", "Meses", "Año"}));
    const TJsonValue *pac = doc.find(QStringLiteral("PAC"));
    const QStringList account = SplitPacAccount(DefaultPacSettings().cuentaProduccionMF);
    EXPECT_EQ(pac->find(QStringLiteral("usuario"))->text(), account[0]);
    EXPECT_EQ(pac->find(QStringLiteral("pass"))->text(), account[1]);
    EXPECT_EQ(pac->find(QStringLiteral("produccion"))->text(), QStringLiteral("SI"));
}

TEST_F(JsonMultifacturasTest, exemptOnlyInvoiceHasNoTransferredTotal) {
    auto c = linea(41, "Libro", "1", "100");
    c->tipoFactorIva = QStringLiteral("Exento");
    sel.conceptos = {c};
    const TJsonValue doc = build();
    const TJsonValue *impuestos = doc.find(QStringLiteral("impuestos"));
    ASSERT_TRUE(impuestos);
    // With only exempt lines, the summary holds just the translados list. Its row, like the line's
    // own traslado, has no TasaOCuota or Importe key.
    EXPECT_EQ(keys(impuestos), QStringList{"translados"});
    const TJsonValue &row = impuestos->find(QStringLiteral("translados"))->items().at(0);
    EXPECT_EQ(keys(&row), (QStringList{"impuesto", "Base", "TipoFactor"}));
    const TJsonValue &line = doc.find(QStringLiteral("conceptos"))->items().at(0);
    const TJsonValue &traslado =
        line.find(QStringLiteral("Impuestos"))->find(QStringLiteral("Traslados"))->items().at(0);
    EXPECT_EQ(keys(&traslado), (QStringList{"Impuesto", "Base", "TipoFactor"}));
}

TEST_F(JsonMultifacturasTest, paymentInvoiceSendsTheFirstPaymentOnly) {
    TPagoTotales totales;
    // The totals row is inserted first because the payment row refers to its id.
    const int idTotales = InsertPagoTotales(totales);
    TPago pago;
    pago.idPagoTotales = idTotales;
    pago.fechaPago = QStringLiteral("2024-05-10T12:00:00");
    pago.formaDePagoP = QStringLiteral("03");
    pago.monedaP = QStringLiteral("MXN");
    pago.tipoCambioP = M("1");
    pago.monto = M("1160");
    pago.idDocumento = QStringLiteral("5FB2822E-396D-4725-8521-CDC4BDD20CCF");
    pago.monedaDR = QStringLiteral("MXN");
    pago.equivalenciaDR = M("1");
    pago.numParcialidad = 2;
    pago.impSaldoAnt = M("2320");
    pago.impPagado = M("1160");
    pago.impSaldoInsoluto = M("1160");
    pago.objetoImpDR = QStringLiteral("01");
    pago.retencionesBaseIva = M("1000");
    pago.retencionesTasaIva = 0.106667f;
    pago.retencionesImpuestoIva = M("106.67");
    pago.trasladosBaseIva16 = M("1000");
    pago.trasladosImpuestoIva16 = M("160");
    InsertPago(pago);
    sel.factura->tipoComprobante = QStringLiteral("P");
    sel.factura->idPagoTotales = idTotales;
    sel.factura->idCartaPorte = 99; // a payment complement wins over any other link
    auto line = linea(41, "Pago", "1", "0");
    line->objetoImp = QStringLiteral("01");
    line->isIva = false;
    sel.conceptos = {line};

    const TJsonValue doc = build();
    EXPECT_EQ(doc.find(QStringLiteral("complemento"))->text(), QStringLiteral("pagos20"));
    EXPECT_FALSE(doc.find(QStringLiteral("cartaporte31")));
    // A payment invoice has no impuestos block. Its factura node has no payment form, method or
    // conditions, and its total is written as "0".
    EXPECT_FALSE(doc.find(QStringLiteral("impuestos")));
    EXPECT_EQ(keys(doc.find(QStringLiteral("factura"))),
              (QStringList{"fecha_expedicion", "serie", "folio", "tipocomprobante", "LugarExpedicion", "moneda",
                           "subtotal", "total", "Exportacion"}));
    EXPECT_EQ(doc.find(QStringLiteral("factura"))->find(QStringLiteral("total"))->text(), QStringLiteral("0"));
    const TJsonValue *pagos = doc.find(QStringLiteral("pagos20"));
    // Only the totals that were set appear, in this order, followed by MontoTotalPagos.
    EXPECT_EQ(keys(pagos->find(QStringLiteral("Totales"))),
              (QStringList{"TotalRetencionesIVA", "TotalTrasladosBaseIVA16", "TotalTrasladosImpuestoIVA16",
                           "MontoTotalPagos"}));
    const TJsonValue &p = pagos->find(QStringLiteral("Pagos"))->items().at(0);
    EXPECT_EQ(keys(&p), (QStringList{"FechaPago", "FormaDePagoP", "MonedaP", "TipoCambioP", "Monto", "ImpuestosP",
                                     "DoctoRelacionado"}));
    const TJsonValue &docto = p.find(QStringLiteral("DoctoRelacionado"))->items().at(0);
    EXPECT_EQ(docto.find(QStringLiteral("NumParcialidad"))->text(), QStringLiteral("2"));
    EXPECT_TRUE(docto.find(QStringLiteral("Folio"))) << "present even when empty";
    const TJsonValue &ret =
        docto.find(QStringLiteral("ImpuestosDR"))->find(QStringLiteral("RetencionDR"))->items().at(0);
    EXPECT_EQ(ret.find(QStringLiteral("TasaOCuotaDR"))->text(), QStringLiteral("0.106667"));
    EXPECT_EQ(ret.find(QStringLiteral("ImporteDR"))->text(), QStringLiteral("106.67"));
    const TJsonValue &tr = docto.find(QStringLiteral("ImpuestosDR"))->find(QStringLiteral("TrasladoDR"))->items().at(0);
    EXPECT_EQ(keys(&tr), (QStringList{"ImpuestoDR", "BaseDR", "TipoFactorDR", "TasaOCuotaDR", "ImporteDR"}));
    // The transferred rate comes from the IVA16 fields and is written with six decimals, though
    // the payment sets no rate itself.
    EXPECT_EQ(tr.find(QStringLiteral("TasaOCuotaDR"))->text(), QStringLiteral("0.160000"));

    // A totals row with no payment under it makes the build throw and leave no file.
    sel.factura->idPagoTotales = InsertPagoTotales(totales); // no payment under it
    EXPECT_THROW(BuildJsonMultifacturas(sel, emisor), std::exception);
    EXPECT_FALSE(QFile::exists(DataFile(QStringLiteral("factura40.json"))));
}

TEST_F(JsonMultifacturasTest, usedVehicleCutsTheEngineNumber) {
    TVehiculo v;
    v.marca = QStringLiteral("Nissan");
    v.tipo = QStringLiteral("Sedan");
    v.modelo = 2019;
    v.claveVehicular = QStringLiteral("0010101");
    v.numeroSerie = QStringLiteral("3N1AB7AP0KY123456");
    v.niv = v.numeroSerie;
    v.numeroMotor = QStringLiteral("HR16DE12345678901234");
    v.montoAdquisicion = M("150000");
    v.montoEnajenacion = M("180000.5");
    v.valor = M("160000");
    v.isAduana = true;
    v.numeroAduana = QStringLiteral("24  47  3807  4000123");
    v.fechaAduana = QStringLiteral("2024-01-31");
    sel.factura->idVehiculo = InsertVehiculo(v);
    const TJsonValue doc = build();
    const TJsonValue *o = doc.find(QStringLiteral("vehiculousado10"));
    ASSERT_TRUE(o);
    // The 20-character engine number is cut to its first 17 characters.
    EXPECT_EQ(o->find(QStringLiteral("numeroMotor"))->text(), QStringLiteral("HR16DE12345678901"));
    EXPECT_EQ(o->find(QStringLiteral("modelo"))->text(), QStringLiteral("2019"));
    // Amounts keep their shortest form: "180000.5" is not padded to two decimals.
    EXPECT_EQ(o->find(QStringLiteral("montoEnajenacion"))->text(), QStringLiteral("180000.5"));
    const TJsonValue &aduana = o->find(QStringLiteral("InformacionAduanera"))->items().at(0);
    // Customs data appears as a one-row list holding exactly numero and fecha.
    EXPECT_EQ(keys(&aduana), (QStringList{"numero", "fecha"}));
    EXPECT_EQ(aduana.find(QStringLiteral("fecha"))->text(), QStringLiteral("2024-01-31"));
}

TEST_F(JsonMultifacturasTest, cartaPorteNodes) {
    auto cp = std::make_shared<TCartaPorte>();
    cp->id = 5;
    cp->idCCP = QStringLiteral("CCC12345-1234-1234-1234-123456789012");
    cp->totalDistRec = M("120.5");
    cp->registroIstmo = QStringLiteral("No");
    cp->transpInternac = QStringLiteral("No");
    cp->unidadPeso = QStringLiteral("KGM");
    cp->numTotalMercancias = 3;
    cp->pesoBrutoTotal = M("30");
    cp->anioModeloVM = 2020;
    cp->aseguraMedAmbiente = QStringLiteral("Seguros Verdes");
    cp->polizaMedAmbiente = QStringLiteral("MA-1");
    cp->subTipoRem2 = QStringLiteral("CTR004");
    cp->placa2 = QStringLiteral("ABC1234");
    sel.cartaPorte = cp;
    // Type "T" and idCartaPorte 5 match cp->id and the idCartaPorte of every linked list below.
    sel.factura->tipoComprobante = QStringLiteral("T");
    sel.factura->idCartaPorte = 5;
    for (int i = 0; i < 3; ++i) {
        auto m = std::make_shared<TMercanciaCP>();
        m->id = 100 + i;
        m->idCartaPorte = 5;
        // Only the goods item at index 1 is marked hazardous.
        m->materialPeligroso = i == 1 ? QStringLiteral("Sí") : QStringLiteral("No");
        m->cveMaterialPeligroso = QStringLiteral("1090");
        m->embalaje = QStringLiteral("4G");
        m->tipoMateria = QStringLiteral("05");
        sel.mercancias.append(m);
    }
    auto q = std::make_shared<TCantidadTransportaCP>();
    // The single CantidadTransporta belongs to goods item id 101, the one at index 1.
    q->idMercancia = 101;
    q->idOrigen = QStringLiteral("OR000001");
    q->idDestino = QStringLiteral("DE000002");
    q->cantidad = M("2");
    sel.cantidadesTransporta = {q};
    auto r = std::make_shared<TRegimenAduaneroCP>();
    r->idCartaPorte = 5;
    r->clave = QStringLiteral("IMD");
    sel.regimenesAduaneros = {r};

    const TJsonValue doc = build();
    EXPECT_EQ(doc.find(QStringLiteral("complemento"))->text(), QStringLiteral("cartaporte31"));
    const TJsonValue *c = doc.find(QStringLiteral("cartaporte31"));
    ASSERT_TRUE(c);
    // With TranspInternac "No", no RegimenAduaneroCCP node is written even though a regime is in
    // the selection.
    EXPECT_EQ(keys(c), (QStringList{"atrs", "Ubicacion", "Mercancias", "FiguraTransporte"})) << "national: no regimes";
    // RegistroIstmo, set to "No", does not appear among the attributes.
    EXPECT_EQ(keys(c->find(QStringLiteral("atrs"))), (QStringList{"IdCCP", "TotalDistRec", "TranspInternac"}));
    const TJsonValue *mercancias = c->find(QStringLiteral("Mercancias"));
    // Goods items are keyed by their index as text after atrs, and only item "0" carries
    // Autotransporte.
    EXPECT_EQ(keys(mercancias), (QStringList{"atrs", "0", "1", "2"}));
    EXPECT_EQ(keys(mercancias->find(QStringLiteral("0"))), (QStringList{"Mercancia", "Autotransporte"}));
    EXPECT_EQ(keys(mercancias->find(QStringLiteral("1"))), QStringList{"Mercancia"});
    const TJsonValue *hazardous = mercancias->find(QStringLiteral("1"))->find(QStringLiteral("Mercancia"));
    EXPECT_EQ(keys(hazardous->find(QStringLiteral("atrs"))),
              (QStringList{"BienesTransp", "Descripcion", "Cantidad", "ClaveUnidad", "MaterialPeligroso",
                           "CveMaterialPeligroso", "Embalaje", "PesoEnKg"}));
    EXPECT_EQ(hazardous->find(QStringLiteral("CantidadTransporta"))->size(), 1u);
    EXPECT_EQ(mercancias->find(QStringLiteral("0"))
                  ->find(QStringLiteral("Mercancia"))
                  ->find(QStringLiteral("CantidadTransporta"))
                  ->size(),
              0u);
    const TJsonValue *auto0 = mercancias->find(QStringLiteral("0"))->find(QStringLiteral("Autotransporte"));
    EXPECT_EQ(keys(auto0->find(QStringLiteral("Seguros"))),
              (QStringList{"AseguraRespCivil", "PolizaRespCivil", "AseguraMedAmbiente", "PolizaMedAmbiente"}));
    // AnioModeloVM is written as a JSON number, not a string.
    EXPECT_EQ(auto0->find(QStringLiteral("IdentificacionVehicular"))->find(QStringLiteral("AnioModeloVM"))->type(),
              TJsonValue::Type::Number);
    // Only the second-trailer fields are set, and exactly one Remolque results, carrying that
    // subtype.
    const TJsonValue *remolques = auto0->find(QStringLiteral("Remolque"));
    ASSERT_EQ(remolques->size(), 1u);
    EXPECT_EQ(remolques->items().at(0).find(QStringLiteral("SubTipoRem"))->text(), QStringLiteral("CTR004"));

    // With no goods, Mercancias keeps only its attributes.
    sel.mercancias.clear();
    sel.cantidadesTransporta.clear();
    const TJsonValue none = build();
    EXPECT_EQ(keys(none.find(QStringLiteral("cartaporte31"))->find(QStringLiteral("Mercancias"))), QStringList{"atrs"})
        << "no goods, no Autotransporte";

    // Switching to international puts RegimenAduaneroCCP right after atrs.
    cp->transpInternac = QStringLiteral("Sí");
    const TJsonValue intl = build();
    EXPECT_EQ(keys(intl.find(QStringLiteral("cartaporte31"))),
              (QStringList{"atrs", "RegimenAduaneroCCP", "Ubicacion", "Mercancias", "FiguraTransporte"}));

    // A location whose idCartaPorte differs from the selected Carta Porte makes the build throw.
    auto other = std::make_shared<TUbicacionCP>();
    other->idCartaPorte = 6;
    sel.ubicaciones = {other};
    EXPECT_THROW(BuildJsonMultifacturas(sel, emisor), std::exception) << "lists of another Carta Porte";
}

TEST_F(JsonMultifacturasTest, dataTheRequestCannotCarryIsRefused) {
    struct Case {
        const char *name;
        std::function<void(TSeleccion &)> apply;
        const char *mention;
    };
    // Each case sets one field the request cannot carry, and the expected message must contain the
    // given fragment.
    const QList<Case> cases = {
        {"invoice discount", [](TSeleccion &s) { s.factura->descuento = M("10"); }, "descuento"},
        {"line discount", [](TSeleccion &s) { s.conceptos[0]->descuento = M("1"); }, "descuento"},
        {"related CFDI",
         [](TSeleccion &s) { s.factura->cfdiRelacionado = QStringLiteral("5FB2822E-396D-4725-8521-CDC4BDD20CCF"); },
         "CFDI relacionado"},
        {"customs number",
         [](TSeleccion &s) { s.conceptos[0]->numeroPedimento = QStringLiteral("24 47 3807 4000123"); }, "pedimento"},
        {"property account", [](TSeleccion &s) { s.conceptos[0]->cuentaPredial = QStringLiteral("123"); },
         "cuenta predial"},
    };
    for (const Case &c : cases) {
        TSeleccion s;
        s.factura = ingreso();
        s.conceptos = {linea(41, "x", "1", "1")};
        c.apply(s);
        // JsonMultifacturasUnsupported reports the same fragment without building anything.
        EXPECT_TRUE(JsonMultifacturasUnsupported(s).contains(QLatin1String(c.mention))) << c.name;
        // The exception is caught so its text can be checked; a build that returns normally is
        // recorded as a failure.
        try {
            BuildJsonMultifacturas(s, emisor);
            ADD_FAILURE() << c.name << " was accepted";
        } catch (const std::exception &e) {
            EXPECT_TRUE(QString::fromUtf8(e.what()).contains(QLatin1String(c.mention))) << c.name;
        }
        EXPECT_FALSE(QFile::exists(DataFile(QStringLiteral("factura40.json")))) << c.name;
    }
    // A line whose idFactura (7) differs from the invoice id (41) is refused.
    sel.conceptos = {linea(7, "de otra factura", "1", "1")};
    EXPECT_THROW(BuildJsonMultifacturas(sel, emisor), std::exception);
    sel.conceptos.clear();
    // With no lines left, a missing key file alone is enough to make the build throw.
    emisor.pathKey = DataFile(QStringLiteral("missing.key"));
    EXPECT_THROW(BuildJsonMultifacturas(sel, emisor), std::exception);
    EXPECT_FALSE(QFile::exists(DataFile(QStringLiteral("factura40.json"))));
}

TEST_F(JsonMultifacturasTest, issuerAccountReplacesOnlyThePacKeys) {
    const TJsonValue before = build();
    QString usuario;
    // Rewrites the factura40.json that build() left and returns the user it wrote through the out
    // parameter. Here the password written is the RFC's first six characters, and produccion
    // becomes "SI" even in test mode.
    SetJsonCuentaEmisor(QStringLiteral("EKU900317SA7"), usuario);
    EXPECT_EQ(usuario, QStringLiteral("EKU900317SA7"));
    const QByteArray bytes = readFile(DataFile(QStringLiteral("factura40.json")));
    EXPECT_TRUE(bytes.endsWith("}")) << "no line break after the last line";
    TJsonValue after;
    ASSERT_TRUE(ParseJson(bytes, after));
    const TJsonValue *pac = after.find(QStringLiteral("PAC"));
    EXPECT_EQ(keys(pac), (QStringList{"usuario", "pass", "produccion"}));
    EXPECT_EQ(pac->find(QStringLiteral("usuario"))->text(), QStringLiteral("EKU900317SA7"));
    EXPECT_EQ(pac->find(QStringLiteral("pass"))->text(), QStringLiteral("EKU900"));
    EXPECT_EQ(pac->find(QStringLiteral("produccion"))->text(), QStringLiteral("SI"));
    // Replacing PAC in the earlier document and writing it without a trailing CRLF must reproduce
    // the file byte for byte, so nothing outside PAC changes.
    TJsonValue expected = before;
    expected.set(QStringLiteral("PAC"), *pac);
    EXPECT_EQ(bytes, WriteJson(expected, false));
}
