/*
 * Tests that stamping an invoice from the main window goes through the provider chosen in
 * data.ini, stores the returned stamp, its QR and its XML, and exports once, or else shows exactly
 * one error and stores nothing. Fake servers stand in for both providers, and SetUp points the
 * provider URLs at them. Each test must call open() before timbrar(), because open() rebuilds the
 * window, leaves a single invoice with one line selected, clears the error Recorder and starts the
 * spy that counts exports. Further tests call the stamp-checking and refusal-message functions
 * directly, and check that the waiting window holds while a worker thread runs.
 */
#include <QDir>
#include <QFile>
#include <QKeyEvent>
#include <QProcess>
#include <QSemaphore>
#include <QSignalSpy>
#include <QStandardPaths>
#include <QTest>
#include <gtest/gtest.h>

#include "cfdi/ConfigPac.h"
#include "cfdi/Hilos.h"
#include "records/Concepto.h"
#include "records/Factura.h"
#include "storage/Global.h"
#include "storage/database.h"
#include "tests/cfdi/fakes/FakeProviders.h"
#include "tests/windows/WindowFixture.h"
#include "windows/Timbrado.h"
#include "windows/uLoading.h"

namespace {
// Runs zbarimg in raw, quiet mode on the image and waits up to 60 s. The result is its trimmed
// standard output, so it comes back empty when nothing is decoded or the program does not start.
QString decodeQr(const QString &png) {
    QProcess p;
    p.start(QStringLiteral("zbarimg"), {QStringLiteral("--raw"), QStringLiteral("-q"), png});
    p.waitForFinished(60000);
    return QString::fromUtf8(p.readAllStandardOutput()).trimmed();
}

// An unreadable or missing file yields an empty array, so the comparison against non-empty
// expected content fails instead of throwing.
QByteArray readFile(const QString &path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// The main window logged in on a new database, an invoice of the test issuer with one line
// selected, and both fake providers; data.ini points the provider settings at the fakes.
class TimbrarTest : public WindowTest {
protected:
    // Test mode is selected, and both the test and production URLs of the FK provider lead to the
    // same fake, so either setting reaches it; requests give up after 5000 ms.
    void SetUp() override {
        WindowTest::SetUp();
        setIni(QStringLiteral("PAC"), QStringLiteral("isProduction"), QStringLiteral("0"));
        setIni(QStringLiteral("PAC"), QStringLiteral("urlFinkokPruebas"), finkok.baseUrl());
        setIni(QStringLiteral("PAC"), QStringLiteral("urlFinkokProduccion"), finkok.baseUrl());
        setIni(QStringLiteral("PAC"), QStringLiteral("urlMultifacturas"), multifacturas.apiUrl());
        setIni(QStringLiteral("PAC"), QStringLiteral("timeout"), QStringLiteral("5000"));
    }
    // The window is destroyed first, then the provider configuration and settings globals are
    // reset, so that values loaded during one test do not carry into the next.
    void TearDown() override {
        w.reset();
        SetConfigPac(TConfigPac());
        SetPacSettings(DefaultPacSettings());
        WindowTest::TearDown();
    }
    // Logs in with the provider code and selects a new invoice of `total` pesos.
    void open(const QString &pac, const std::function<void(TFactura &)> &change = {}) {
        // The provider code is written before the window is built, so the new window's login reads
        // it.
        setIni(QStringLiteral("PAC"), QStringLiteral("pac"), pac);
        w.reset();
        // Lines are deleted before invoices, and both tables are emptied on each call, so the list
        // later holds exactly the one invoice asserted below.
        ASSERT_TRUE(ExecSql(QStringLiteral("DELETE FROM conceptos")));
        ASSERT_TRUE(ExecSql(QStringLiteral("DELETE FROM facturas")));
        w = std::make_unique<TfMain>();
        ASSERT_TRUE(loginAdmin(*w));
        // The customer name carries & and < to exercise escaping; 1160 is the subtotal of 1000
        // plus 160 of transferred tax.
        TFactura f = factura(QStringLiteral("Cliente & Hijos <SA>"), 1160, Day);
        f.subtotal = Money::fromInt(1000);
        f.totalImpuestosTrasladados = Money::fromInt(160);
        // The hook runs before storing, so a case can break the invoice, for instance by nulling
        // its issuer or adding a discount.
        if (change)
            change(f);
        id = store(f);
        TConcepto c;
        c.idFactura = id;
        c.claveUnidad = QStringLiteral("E48");
        // The markup characters here are later expected escaped in the stamped XML.
        c.descripcion = QStringLiteral("Servicio <urgente> & más");
        c.valorUnitario = Money::fromInt(1000);
        c.importe = Money::fromInt(1000);
        c.baseIva = Money::fromInt(1000);
        c.tipoFactorIva = QStringLiteral("Tasa");
        c.importeIva = Money::fromInt(160);
        ASSERT_GE(InsertConcepto(c), 1);
        // The range is one day on either side of Day, so only this invoice is listed.
        showRange(*w, Day.addDays(-1), Day.addDays(1));
        ASSERT_EQ(w->listFacturas.size(), 1);
        w->gridFacturas->setCurrentCell(0, 0);
        waitLines(*w);
        // Errors from the login and loading are dropped, so later counts hold only what stamping
        // reported.
        Recorder().clear();
        // The spy starts after selection, so its count reflects only exports caused by the stamp
        // click.
        exports = std::make_unique<QSignalSpy>(w->btnXmlAndPdf, &QToolButton::clicked);
    }
    // click() fires even when the button is hidden, which the already-stamped test relies on.
    void timbrar() { w->btnTimbrar->click(); }
    // Returns a null QVariant while the invoice's uuid column is NULL.
    QVariant storedUuid() { return QueryValue(QStringLiteral("SELECT uuid FROM facturas WHERE id = :id"), {id}); }
    // Writes the stored QR blob to a PNG in the temp folder and decodes it; callers check first
    // that zbarimg exists.
    QString qrText() {
        const QString png = QDir(data()).filePath(QStringLiteral("qr-leido.png"));
        LoadBlobToFile(QStringLiteral("facturas"), QStringLiteral("qr"), png, id);
        return decodeQr(png);
    }
    QString data() const { return PATH_TMP(); }
    // Needs the exports spy created by open(); it checks that the uuid, the QR and the export are
    // all absent.
    void expectNothingStored(const char *name) {
        EXPECT_TRUE(storedUuid().isNull()) << name;
        EXPECT_TRUE(QueryValue(QStringLiteral("SELECT qr FROM facturas WHERE id = :id"), {id}).isNull()) << name;
        EXPECT_EQ(exports->count(), 0) << name << ": no export after a stop";
    }

    FakeFinkok finkok;
    FakeMultifacturas multifacturas;
    std::unique_ptr<TfMain> w;
    std::unique_ptr<QSignalSpy> exports;
    // Stays -1 until open() stores the invoice.
    int id = -1;
};
} // namespace

TEST_F(TimbrarTest, finkokStampsStoresAndExports) {
    REQUIRE_SHARED();
    open(QStringLiteral("FK"));
    // Status-bar panel 4 shows the provider code read at login.
    EXPECT_EQ(w->barFacturas->PanelText(4), QStringLiteral("PAC: FK"));
    timbrar();
    EXPECT_TRUE(Recorder().errors().isEmpty()) << qPrintable(Recorder().errors().join(QLatin1Char('\n')));
    // An empty problem string means the fake checked the seal of the CFDI it received and found it
    // valid.
    EXPECT_EQ(finkok.lastSealProblem(), QString()) << "the seal of the posted CFDI verifies";

    const FakeTimbre t = finkok.lastTimbre();
    const TTimbre stored = *GetTimbre(id);
    EXPECT_EQ(stored.uuid.toString(), t.uuid);
    // The original string is the stamp's version 1.1 followed by UUID, stamping date, provider
    // RFC, CFD seal and SAT certificate number, separated by pipes and framed by double pipes.
    EXPECT_EQ(stored.cadenaOriginal,
              QStringLiteral("||1.1|%1|%2|%3|%4|%5||")
                  .arg(t.uuid, t.fechaTimbrado, t.rfcProvCertif, t.selloCfd, t.noCertificadoSat));
    EXPECT_EQ(stored.selloCfdi, t.selloCfd);
    EXPECT_EQ(stored.selloSat, t.selloSat);
    EXPECT_EQ(stored.rfcProvCertif, t.rfcProvCertif);
    EXPECT_EQ(stored.noCertificadoSat, t.noCertificadoSat);
    EXPECT_EQ(stored.fechaTimbrado, t.fechaTimbrado);
    EXPECT_EQ(stored.noCertificado, QStringLiteral("30001000000500003416"));
    EXPECT_EQ(stored.pac, QStringLiteral("FK"));
    // False because SetUp wrote isProduction=0.
    EXPECT_FALSE(stored.isProduction);
    // Inside the SOAP answer the CFDI's CR LF line ends reach any XML reader as LF.
    EXPECT_EQ(stored.xml.toUtf8(), finkok.lastStampedCfdi().replace("\r\n", "\n"));
    // The line description stored as XML text keeps its < > & escaped.
    EXPECT_TRUE(stored.xml.contains(QStringLiteral("Servicio &lt;urgente&gt; &amp; más")));

    // Only checked when zbarimg is installed; the fe parameter is the last 8 characters of the CFD
    // seal, and tt is the 1160 total.
    if (!QStandardPaths::findExecutable(QStringLiteral("zbarimg")).isEmpty()) {
        EXPECT_EQ(qrText(), QStringLiteral("https://verificacfdi.facturaelectronica.sat.gob.mx/default.aspx?id=%1"
                                           "&re=EKU9003173C9&rr=XAXX010101000&tt=1160&fe=%2")
                                .arg(t.uuid, t.selloCfd.right(8)));
    }
    // No QR image or stamp request file is left behind in the data folder.
    EXPECT_FALSE(QFile::exists(DataFile(t.uuid + QStringLiteral(".png"))));
    EXPECT_FALSE(QFile::exists(DataFile(QStringLiteral("stamp_request.xml"))));

    EXPECT_EQ(exports->count(), 1);
    ASSERT_NE(w->SelectedFactura(), nullptr);
    // After stamping, the list is reloaded with the same invoice selected and now carrying the
    // UUID.
    EXPECT_EQ(w->SelectedFactura()->id, id) << "the list is reloaded on the stamped invoice";
    EXPECT_EQ(w->SelectedFactura()->uuid.toString(), t.uuid);
    // A stamped invoice no longer offers the stamp button.
    EXPECT_TRUE(w->btnTimbrar->isHidden());
}

// Each case sets the fake's mode and then calls open() again, so it starts from a fresh unstamped
// invoice. The expected text only has to match the start of the single error shown.
TEST_F(TimbrarTest, finkokStopCases) {
    REQUIRE_SHARED();
    struct Case {
        const char *name;
        FakeMode mode;
        std::function<void(TFactura &)> change;
        QString expected; // the error box starts so
    };
    const QList<Case> cases = {
        {"issuer link null", FakeMode::Success, [](TFactura &f) { f.idEmisor = QVariant(); },
         QStringLiteral("El emisor ya no existe en la base de datos [Null]")},
        {"issuer deleted", FakeMode::Success, [](TFactura &f) { f.idEmisor = 999; },
         QStringLiteral("El emisor ya no existe en la base de datos [-1]")},
        {"no answer", FakeMode::Close, {}, QStringLiteral("NO SE RECIBIÓ UNA RESPUESTA")},
        {"not XML", FakeMode::Malformed, {}, QStringLiteral("NO SE RECIBIÓ UNA RESPUESTA")},
        {"incident",
         FakeMode::Refusal,
         {},
         QStringLiteral("ERROR\r\nCodigoError: 705\r\nMensajeIncidencia: Estructura de XML mal formada\r\n"
                        "ExtraInfo: Falta Receptor")},
        {"fault with status 500", FakeMode::Http500, {}, QStringLiteral("ERROR\r\nCodigoError: \r\n")},
        {"answer without stamp", FakeMode::NoStamp, {}, QStringLiteral("El PAC devolvió el CFDI con UUID ")},
        {"wrong uuid", FakeMode::WrongUuid, {}, QStringLiteral("El PAC devolvió el CFDI con UUID ")},
        {"uuid that is no folio", FakeMode::BadUuid, {}, QStringLiteral("El PAC devolvió el CFDI con UUID ../../x")},
    };
    // A case that does not change the invoice passes an empty function, which open() skips.
    for (const Case &c : cases) {
        finkok.setMode(c.mode);
        open(QStringLiteral("FK"), c.change);
        timbrar();
        ASSERT_EQ(Recorder().errors().size(), 1) << c.name;
        EXPECT_TRUE(Recorder().errors().first().startsWith(c.expected))
            << c.name << ": " << qPrintable(Recorder().errors().first());
        expectNothingStored(c.name);
        // After any stop the button stays visible, so the user can try again.
        EXPECT_FALSE(w->btnTimbrar->isHidden()) << c.name;
    }
}

// The timeout drops to 300 ms, so a fake that never answers ends quickly with the same message as
// a closed connection.
TEST_F(TimbrarTest, silenceEndsAsNoAnswer) {
    REQUIRE_SHARED();
    setIni(QStringLiteral("PAC"), QStringLiteral("timeout"), QStringLiteral("300"));
    finkok.setMode(FakeMode::Silence);
    open(QStringLiteral("FK"));
    timbrar();
    EXPECT_EQ(Recorder().errors(), QStringList{QStringLiteral("NO SE RECIBIÓ UNA RESPUESTA")});
    expectNothingStored("silence");
}

TEST_F(TimbrarTest, failedCertificateCheckSendsNothing) {
    REQUIRE_SHARED();
    open(QStringLiteral("FK"));
    // The key path is changed after the invoice exists, so the certificate check fails before any
    // request is posted.
    ASSERT_TRUE(ExecSql(QStringLiteral("UPDATE emisores SET pathKey = :p WHERE id = 0"),
                        {DataFile(QStringLiteral("no-existe.key"))}));
    timbrar();
    ASSERT_EQ(Recorder().errors().size(), 1);
    EXPECT_TRUE(Recorder().errors().first().contains(QStringLiteral("ERROR")));
    EXPECT_TRUE(finkok.requests().isEmpty());
    expectNothingStored("certificate");
}

TEST_F(TimbrarTest, unknownProviderCodeStampsNothing) {
    // An unknown code leaves the status-bar panel empty after "PAC: ", and neither fake receives a
    // request.
    open(QStringLiteral("XX"));
    EXPECT_EQ(w->barFacturas->PanelText(4), QStringLiteral("PAC: "));
    timbrar();
    ASSERT_EQ(Recorder().errors().size(), 1);
    EXPECT_TRUE(Recorder().errors().first().startsWith(QStringLiteral("No hay un PAC configurado")));
    EXPECT_TRUE(finkok.requests().isEmpty() && multifacturas.requests().isEmpty());
    expectNothingStored("unknown provider");
}

TEST_F(TimbrarTest, anInvoiceThatIsAlreadyStampedIsRefused) {
    const QString uuid = QStringLiteral("5FB2822E-396D-4725-8521-CDC4BDD20CCF");
    // With reloaded false, the window's list still shows the invoice without a UUID, so the
    // refusal must come from the stored row.
    for (const bool reloaded : {true, false}) {
        const char *name = reloaded ? "stamped in the list" : "stamped since the list was loaded";
        open(QStringLiteral("FK"));
        ASSERT_TRUE(ExecSql(QStringLiteral("UPDATE facturas SET uuid = :u WHERE id = :id"), {uuid, id}));
        if (reloaded) {
            w->LoadFacturas(id);
            waitLines(*w);
        }
        // Pressed from code: the hidden button is no guard.
        timbrar();
        EXPECT_EQ(Recorder().errors(), QStringList{QStringLiteral("La factura ya está timbrada")}) << name;
        EXPECT_TRUE(finkok.requests().isEmpty()) << name;
        // The UUID written by hand stays untouched.
        EXPECT_EQ(storedUuid().toString(), uuid) << name;
        EXPECT_EQ(exports->count(), 0) << name;
    }
}

TEST_F(TimbrarTest, multifacturasStampsWithTheProvidersQr) {
    REQUIRE_SHARED();
    open(QStringLiteral("MF"));
    timbrar();
    EXPECT_TRUE(Recorder().errors().isEmpty()) << qPrintable(Recorder().errors().join(QLatin1Char('\n')));
    EXPECT_EQ(multifacturas.stampRequests(), 1);
    // The fake records the mode field of the posted request.
    EXPECT_EQ(multifacturas.lastModo(), "INI");
    const FakeTimbre t = multifacturas.lastTimbre();
    const TTimbre stored = *GetTimbre(id);
    EXPECT_EQ(stored.uuid.toString(), t.uuid);
    // Only the opening of the original string is checked, version 1.1 included.
    EXPECT_EQ(stored.cadenaOriginal.left(6), QStringLiteral("||1.1|"));
    EXPECT_EQ(stored.pac, QStringLiteral("MF"));
    EXPECT_EQ(stored.rfcProvCertif, t.rfcProvCertif);
    EXPECT_EQ(stored.xml.toUtf8(), multifacturas.lastStampedCfdi());
    // The stamped CFDI is also left as factura40.xml in the data folder, next to the provider's
    // factura40.png.
    EXPECT_EQ(readFile(DataFile(QStringLiteral("factura40.xml"))), multifacturas.lastStampedCfdi());
    EXPECT_TRUE(QFile::exists(DataFile(QStringLiteral("factura40.png"))));
    EXPECT_FALSE(QFile::exists(DataFile(QStringLiteral("factura40.json")))) << "the request with the key is removed";
    if (!QStandardPaths::findExecutable(QStringLiteral("zbarimg")).isEmpty()) {
        // The fe parameter is taken from the stored CFDI seal, so it tests what was saved rather
        // than the fake's own value.
        EXPECT_EQ(qrText(), QStringLiteral("https://verificacfdi.facturaelectronica.sat.gob.mx/default.aspx?id=%1"
                                           "&re=EKU9003173C9&rr=XAXX010101000&tt=1160&fe=%2")
                                .arg(t.uuid, stored.selloCfdi.right(8)));
    }
    EXPECT_EQ(exports->count(), 1);
}

// In BadPng mode the fake's PNG is not an image; the QR that decodes must then have been built
// from the stored UUID and seal.
TEST_F(TimbrarTest, multifacturasPngThatIsNoImageIsReplacedByOurs) {
    REQUIRE_SHARED();
    if (QStandardPaths::findExecutable(QStringLiteral("zbarimg")).isEmpty())
        GTEST_SKIP() << "zbarimg is not installed";
    multifacturas.setMode(FakeMode::BadPng);
    open(QStringLiteral("MF"));
    timbrar();
    EXPECT_TRUE(Recorder().errors().isEmpty());
    const TTimbre stored = *GetTimbre(id);
    EXPECT_EQ(qrText(), QStringLiteral("https://verificacfdi.facturaelectronica.sat.gob.mx/default.aspx?id=%1"
                                       "&re=EKU9003173C9&rr=XAXX010101000&tt=1160&fe=%2")
                            .arg(stored.uuid.toString(), stored.selloCfdi.right(8)));
}

TEST_F(TimbrarTest, multifacturasStopCases) {
    REQUIRE_SHARED();
    struct Case {
        const char *name;
        FakeMode mode;
        std::function<void(TFactura &)> change;
        QString expected;
        // When true, the whole error text must be equal; otherwise a prefix is enough.
        bool exact;
    };
    const QList<Case> cases = {
        {"refusal",
         FakeMode::Refusal,
         {},
         QStringLiteral("Error de validación\r\nCFDI40145 - El campo Rfc del receptor no es válido"),
         true},
        {"refusal without JSON", FakeMode::RefusalNotJson, {}, QStringLiteral("Cuenta sin timbres\r\nException"), true},
        {"closed connection", FakeMode::Close, {}, QStringLiteral("codigo_mf_texto"), false},
        {"status 500",
         FakeMode::Http500,
         {},
         QStringLiteral("La respuesta de MultiFacturas no es una respuesta de timbrado:\r\nInternal Server Error"),
         false},
        {"answer without stamp", FakeMode::NoStamp, {}, QStringLiteral("El PAC devolvió el CFDI con UUID "), false},
        {"wrong uuid", FakeMode::WrongUuid, {}, QStringLiteral("El PAC devolvió el CFDI con UUID "), false},
        {"uuid that is no folio",
         FakeMode::BadUuid,
         {},
         QStringLiteral("El PAC devolvió el CFDI con UUID ../../x"),
         false},
        {"discount", FakeMode::Success, [](TFactura &f) { f.descuento = Money::fromInt(5); },
         QStringLiteral("No se puede timbrar con MultiFacturas: la factura tiene un descuento"), false},
    };
    for (const Case &c : cases) {
        multifacturas.setMode(c.mode);
        open(QStringLiteral("MF"), c.change);
        timbrar();
        ASSERT_EQ(Recorder().errors().size(), 1) << c.name;
        const QString shown = Recorder().errors().first();
        if (c.exact)
            EXPECT_EQ(shown, c.expected) << c.name;
        else if (QString::fromLatin1(c.name) == QLatin1String("closed connection"))
            EXPECT_FALSE(shown.isEmpty()) << c.name;
        else
            EXPECT_TRUE(shown.startsWith(c.expected)) << c.name << ": " << qPrintable(shown);
        expectNothingStored(c.name);
        // The request file is removed even when stamping stops.
        EXPECT_FALSE(QFile::exists(DataFile(QStringLiteral("factura40.json")))) << c.name;
    }
}

TEST_F(TimbrarTest, productionSwitchesToTheIssuersAccountOnce) {
    REQUIRE_SHARED();
    setIni(QStringLiteral("PAC"), QStringLiteral("isProduction"), QStringLiteral("1"));
    setIni(QStringLiteral("PAC"), QStringLiteral("urlMultifacturas"), multifacturas.apiUrl());
    // Production lists no test issuer: the invoice keeps pointing at it all the same.
    multifacturas.setModes({FakeMode::SuccessNotOk, FakeMode::Success});
    open(QStringLiteral("MF"));
    timbrar();
    EXPECT_TRUE(Recorder().errors().isEmpty()) << qPrintable(Recorder().errors().join(QLatin1Char('\n')));
    ASSERT_EQ(multifacturas.stampRequests(), 2);
    const QStringList posted = multifacturas.jsonsPosted();
    // posted[1] is the repeated request; index 0 is the first one, sent before the switch.
    EXPECT_TRUE(posted[1].contains(QStringLiteral("\"usuario\": \"EKU9003173C9\"")));
    EXPECT_TRUE(posted[1].contains(QStringLiteral("\"pass\": \"EKU900\"")));
    EXPECT_TRUE(posted[1].contains(QStringLiteral("\"produccion\": \"SI\"")));
    EXPECT_EQ(GetTimbre(id)->uuid.toString(), multifacturas.lastTimbre().uuid);
    EXPECT_TRUE(GetTimbre(id)->isProduction);

    multifacturas.setModes({FakeMode::SuccessNotOk});
    open(QStringLiteral("MF"));
    timbrar();
    // The request counter adds up over the whole test: 2 from the first stamp plus 2 here gives 4,
    // one repeat and then an error.
    EXPECT_EQ(multifacturas.stampRequests(), 4) << "one repeat, no more";
    ASSERT_EQ(Recorder().errors().size(), 1);
    EXPECT_TRUE(Recorder().errors().first().contains(QStringLiteral("Timbrado con la cuenta del integrador")));
    expectNothingStored("second answer not OK");
}

TEST_F(TimbrarTest, testModeStoresAnAnswerThatIsNotOk) {
    REQUIRE_SHARED();
    // In test mode a not-OK answer is stored after a single request, with no repeat.
    multifacturas.setMode(FakeMode::SuccessNotOk);
    open(QStringLiteral("MF"));
    timbrar();
    EXPECT_TRUE(Recorder().errors().isEmpty());
    EXPECT_EQ(multifacturas.stampRequests(), 1);
    EXPECT_FALSE(storedUuid().isNull());
}

// Calls SaveTimbreFinkok directly, with a stamped file written to the data folder for each case.
// Each rejected case must name its reason and the answer's UUID, and must leave the database and
// the invoice copy without a UUID. The accepted case comes last, because it writes the UUID that
// the earlier cases check is absent.
TEST_F(TimbrarTest, savedStampMustBeThisInvoices) {
    open(QStringLiteral("FK"));
    const QString uuid = QStringLiteral("5FB2822E-396D-4725-8521-CDC4BDD20CCF");
    const QString tfd =
        QStringLiteral("<tfd:TimbreFiscalDigital Version=\"1.1\" UUID=\"%1\" FechaTimbrado=\"2024-03-10T12:00:01\" "
                       "RfcProvCertif=\"SPR190613I52\" SelloCFD=\"abc+/w==\" NoCertificadoSAT=\"3000\" "
                       "SelloSAT=\"sat\"/>");
    // Builds a minimal Comprobante carrying only the certificate number, the total, the issuer RFC
    // and a Complemento body.
    auto cfdi = [](const QString &rfc, const QString &total, const QString &complemento) {
        return QStringLiteral("<cfdi:Comprobante NoCertificado=\"30001000000500003416\" Total=\"%2\"><cfdi:Emisor "
                              "Rfc=\"%1\"/><cfdi:Complemento>%3</cfdi:Complemento></cfdi:Comprobante>")
            .arg(rfc, total, complemento);
    };
    struct Case {
        const char *name;
        QString xml;
        QString answerUuid;
        const char *reason; // empty: stored
    };
    const QList<Case> cases = {
        {"not XML", QStringLiteral("<cfdi:Comprobante>"), uuid, "no es un XML"},
        {"no stamp", cfdi(QStringLiteral("EKU9003173C9"), QStringLiteral("1160.00"), QString()), uuid,
         "no trae el timbre"},
        {"stamp without attributes",
         cfdi(QStringLiteral("EKU9003173C9"), QStringLiteral("1160.00"), QStringLiteral("<tfd:TimbreFiscalDigital/>")),
         uuid, "no trae el timbre"},
        {"another UUID", cfdi(QStringLiteral("EKU9003173C9"), QStringLiteral("1160.00"), tfd.arg(uuid)),
         QStringLiteral("AAAAAAAA-396D-4725-8521-CDC4BDD20CCF"), "no es el de la respuesta"},
        {"a file name as UUID", cfdi(QStringLiteral("EKU9003173C9"), QStringLiteral("1160.00"), tfd.arg("../x")),
         QStringLiteral("../x"), "forma de un folio fiscal"},
        {"another issuer", cfdi(QStringLiteral("AAA010101AAA"), QStringLiteral("1160.00"), tfd.arg(uuid)), uuid,
         "RFC del emisor"},
        {"another total", cfdi(QStringLiteral("EKU9003173C9"), QStringLiteral("1160.02"), tfd.arg(uuid)), uuid,
         "el total"},
        {"this invoice's", cfdi(QStringLiteral("EKU9003173C9"), QStringLiteral("1160.00"), tfd.arg(uuid)), uuid, ""},
    };
    for (const Case &c : cases) {
        Recorder().clear();
        QFile f(DataFile(QStringLiteral("factura40_timbrada.xml")));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(c.xml.toUtf8());
        f.close();
        // A copy of the selected invoice; a successful save sets the UUID on this copy.
        TFactura factura = *w->SelectedFactura();
        const bool stored = SaveTimbreFinkok(factura, c.answerUuid);
        if (QString::fromLatin1(c.reason).isEmpty()) {
            EXPECT_TRUE(stored) << c.name;
            EXPECT_TRUE(Recorder().errors().isEmpty()) << c.name;
            EXPECT_EQ(factura.uuid.toString(), uuid);
            const TTimbre t = *GetTimbre(id);
            EXPECT_EQ(t.cadenaOriginal,
                      QStringLiteral("||1.1|%1|2024-03-10T12:00:01|SPR190613I52|abc+/w==|3000||").arg(uuid));
            EXPECT_EQ(t.noCertificado, QStringLiteral("30001000000500003416"));
            EXPECT_FALSE(QueryValue(QStringLiteral("SELECT qr FROM facturas WHERE id = :id"), {id}).isNull());
            EXPECT_FALSE(QFile::exists(DataFile(uuid + QStringLiteral(".png"))));
            continue;
        }
        EXPECT_FALSE(stored) << c.name;
        ASSERT_EQ(Recorder().errors().size(), 1) << c.name;
        EXPECT_TRUE(Recorder().errors().first().contains(QLatin1String(c.reason)))
            << c.name << ": " << qPrintable(Recorder().errors().first());
        EXPECT_TRUE(Recorder().errors().first().contains(c.answerUuid)) << c.name;
        EXPECT_TRUE(storedUuid().isNull()) << c.name;
        EXPECT_TRUE(factura.uuid.isNull() || !factura.uuid.isValid()) << c.name;
    }
}

// The first argument is always the first line. A JSON object adds messageDetail, or message when
// the detail is null, on a CRLF line; an empty body adds nothing; a body that is not a JSON object
// adds "Exception".
TEST(MultifacturasRefusal, messageLines) {
    struct Case {
        const char *json;
        const char *expected;
    };
    for (const Case &c :
         {Case{"", "Texto"}, Case{"{\"message\":\"Texto\",\"messageDetail\":\"Detalle\"}", "Texto\r\nDetalle"},
          Case{"{\"message\":\"Otro\",\"messageDetail\":null}", "Texto\r\nOtro"},
          Case{"no es json", "Texto\r\nException"}, Case{"[1,2]", "Texto\r\nException"}})
        EXPECT_EQ(MensajeRechazoMultifacturas(QStringLiteral("Texto"), QString::fromLatin1(c.json)),
                  QString::fromLatin1(c.expected))
            << c.json;
}

TEST(WaitingWindow, animationFramesAndText) {
    TfLoading loading;
    // Eight frames at 125 ms each show the whole animation once per second.
    EXPECT_EQ(loading.FrameCount(), 8);
    EXPECT_EQ(loading.tmrGif->interval(), 125);
    EXPECT_TRUE(loading.tmrGif->isActive());
    EXPECT_EQ(loading.size(), QSize(503, 102));
    EXPECT_TRUE(loading.windowFlags() & Qt::FramelessWindowHint);
}

TEST(WaitingWindow, aWorkerThatThrowsStillClosesTheWindow) {
    // The empty temporary data folder means the worker finds no request file.
    TempDataFolder folder;
    THiloTimbrarFinkok worker; // no request file: its run method fails at once
    // RunWorker returns even though the worker's run fails, with no result and no modal window
    // left open.
    RunWorker(nullptr, worker);
    EXPECT_TRUE(worker.isFinished());
    EXPECT_TRUE(worker.failed());
    EXPECT_EQ(worker.result, nullptr);
    EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
}

TEST(WaitingWindow, escapeAndCloseAreIgnoredWhileTheWorkerRuns) {
    QSemaphore release;
    // The thread blocks on the semaphore until the timer's callback releases it, so the waiting
    // window is shown throughout.
    std::unique_ptr<QThread> worker(QThread::create([&release] { release.acquire(); }));
    bool stayedOpen = false;
    // After 300 ms the callback finds the modal waiting window and tries Escape, close() and
    // reject() on it, then records that it is still visible before letting the thread end.
    QTimer::singleShot(300, [&] {
        auto *loading = qobject_cast<TfLoading *>(QApplication::activeModalWidget());
        ASSERT_NE(loading, nullptr);
        EXPECT_EQ(loading->pnlWait->text(), QStringLiteral("Comunicando con el SAT"));
        QTest::keyClick(loading, Qt::Key_Escape);
        loading->close();
        loading->reject();
        stayedOpen = loading->isVisible();
        release.release();
    });
    RunWorker(nullptr, *worker);
    // The window closed only after the thread ended, and RunWorker returned once it had finished.
    EXPECT_TRUE(stayedOpen);
    EXPECT_TRUE(worker->isFinished());
}
