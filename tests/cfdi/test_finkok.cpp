#include <QDomDocument>
#include <QFile>
#include <gtest/gtest.h>

#include "cfdi/ConfigPac.h"
#include "cfdi/Finkok.h"
#include "storage/Global.h"
#include "tests/TestSupport.h"
#include "tests/cfdi/fakes/FakeProviders.h"
#include "tests/cfdi/fakes/TestSeal.h"

namespace {
QByteArray readFile(const QString &name) {
    QFile f(DataFile(name));
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

void writeFile(const QString &name, const QByteArray &data) {
    QFile f(DataFile(name));
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(data);
}

// A data folder, the fake Finkok as the demo endpoint and a Finkok configuration in test mode.
class FinkokTest : public ::testing::Test {
protected:
    void SetUp() override {
        data = std::make_unique<TempDataFolder>();
        ASSERT_TRUE(EnsureDataFolder());
        TPacSettings s = DefaultPacSettings();
        s.urlFinkokPruebas = fake.baseUrl();
        s.urlFinkokProduccion = QStringLiteral("http://127.0.0.1:1/servicios/soap");
        s.cuentaPruebasFK = QStringLiteral("pruebas@example.com:cl&ve<1>");
        s.timeoutMs = 3000;
        SetPacSettings(s);
        SetConfigPac(NewConfigPac(QStringLiteral("FK"), s));
        SetIsProduction(false);
        SetDebugLogSink([this](const QString &line) { log.append(line); });
    }
    void TearDown() override {
        SetDebugLogSink({});
        SetConfigPac(TConfigPac());
        SetPacSettings(DefaultPacSettings());
        SetIsProduction(true);
    }
    void writeSealed(const QString &descripcion = QStringLiteral("Servicio <urgente> & más")) {
        const QByteArray cfdi = SampleSealedCfdi(descripcion);
        ASSERT_FALSE(cfdi.isEmpty());
        writeFile(QStringLiteral("factura40_sin_timbrar.xml"), cfdi);
    }

    FakeFinkok fake;
    std::unique_ptr<TempDataFolder> data;
    QStringList log;
};

QByteArray stampAnswer(const QByteArray &result) {
    return "<senv:Envelope xmlns:senv=\"s\" xmlns:s0=\"v\" xmlns:tns=\"t\"><senv:Body><tns:stampResponse>"
           "<tns:stampResult>" +
           result + "</tns:stampResult></tns:stampResponse></senv:Body></senv:Envelope>";
}

QByteArray cancelAnswer(const QByteArray &result) {
    return "<senv:Envelope xmlns:senv=\"s\" xmlns:s0=\"v\" xmlns:tns=\"t\"><senv:Body><tns:cancelResponse>" + result +
           "</tns:cancelResponse></senv:Body></senv:Envelope>";
}
} // namespace

TEST_F(FinkokTest, stampPostsTheSealedCfdiAndKeepsTheStampedOneAsReturned) {
    REQUIRE_SHARED();
    writeSealed();
    TimbrarFinkok();
    const QStringList lines = ReadTimbrarFinkokResponse();
    EXPECT_EQ(fake.lastSealProblem(), QString()) << "the posted seal verifies against its certificate";
    EXPECT_EQ(fake.lastPostedCfdi(), readFile(QStringLiteral("factura40_sin_timbrar.xml")));
    EXPECT_EQ(fake.lastUser(), QStringLiteral("pruebas@example.com"));
    EXPECT_EQ(fake.lastPassword(), QStringLiteral("cl&ve<1>")) << "account values are escaped, not broken";
    EXPECT_EQ(lines, (QStringList{QStringLiteral("OK"),
                                  QStringLiteral("CodigoEstatus: Comprobante timbrado satisfactoriamente"),
                                  QStringLiteral("UUID: ") + fake.lastTimbre().uuid}));
    const QByteArray stamped = readFile(QStringLiteral("factura40_timbrada.xml"));
    EXPECT_EQ(stamped, fake.lastStampedCfdi()) << "unescaped once, by the reader";
    EXPECT_TRUE(stamped.contains("Servicio &lt;urgente&gt; &amp; más"));
    EXPECT_TRUE(stamped.contains("tfd:TimbreFiscalDigital"));
    EXPECT_FALSE(QFile::exists(DataFile(QStringLiteral("stamp_request.xml"))));

    ASSERT_EQ(fake.requests().size(), 1);
    const FakeRequest r = fake.requests().first();
    EXPECT_EQ(r.target, "/servicios/soap/stamp.wsdl");
    EXPECT_EQ(r.headers.value("soapaction"), "stamp");
    EXPECT_EQ(r.headers.value("content-type"), "text/html; charset=utf-8");
    for (const QString &l : log)
        EXPECT_FALSE(l.contains(QStringLiteral("cl&amp;ve")) || l.contains(QStringLiteral("cl&ve"))) << qPrintable(l);
    EXPECT_TRUE(log.contains(QStringLiteral("UUID: ") + fake.lastTimbre().uuid));
}

TEST_F(FinkokTest, productionModeUsesTheProductionBaseAndAccount) {
    REQUIRE_SHARED();
    TPacSettings s = PacSettings();
    std::swap(s.urlFinkokPruebas, s.urlFinkokProduccion);
    s.cuentaProduccionFK = QStringLiteral("prod@example.com:otra");
    SetPacSettings(s);
    SetConfigPac(NewConfigPac(QStringLiteral("FK"), s));
    SetIsProduction(true);
    writeSealed();
    TimbrarFinkok();
    EXPECT_EQ(ReadTimbrarFinkokResponse().value(0), QStringLiteral("OK"));
    EXPECT_EQ(fake.lastUser(), QStringLiteral("prod@example.com"));
    EXPECT_EQ(fake.lastPassword(), QStringLiteral("otra"));
}

TEST_F(FinkokTest, incidentsReportTheFirstOne) {
    REQUIRE_SHARED();
    writeSealed();
    fake.setMode(FakeMode::Refusal);
    TimbrarFinkok();
    EXPECT_EQ(ReadTimbrarFinkokResponse(),
              (QStringList{QStringLiteral("ERROR"), QStringLiteral("CodigoError: 705"),
                           QStringLiteral("MensajeIncidencia: Estructura de XML mal formada"),
                           QStringLiteral("ExtraInfo: Falta Receptor")}));
    EXPECT_FALSE(QFile::exists(DataFile(QStringLiteral("stamp_request.xml"))));
}

TEST_F(FinkokTest, aSealThatDoesNotVerifyIsRefused) {
    REQUIRE_SHARED();
    QByteArray cfdi = SampleSealedCfdi();
    ASSERT_FALSE(cfdi.isEmpty());
    cfdi.replace("Folio=\"7\"", "Folio=\"8\"");
    writeFile(QStringLiteral("factura40_sin_timbrar.xml"), cfdi);
    TimbrarFinkok();
    const QStringList lines = ReadTimbrarFinkokResponse();
    EXPECT_EQ(lines.value(0), QStringLiteral("ERROR"));
    EXPECT_EQ(lines.value(1), QStringLiteral("CodigoError: 302"));
}

TEST_F(FinkokTest, transportFailuresEndWithoutAnswerFile) {
    REQUIRE_SHARED();
    TPacSettings s = PacSettings();
    s.timeoutMs = 300;
    SetPacSettings(s);
    for (FakeMode mode : {FakeMode::Malformed, FakeMode::Close, FakeMode::Silence}) {
        writeSealed();
        writeFile(QStringLiteral("stamp_response.xml"), stampAnswer("<s0:UUID>old</s0:UUID>"));
        fake.setMode(mode);
        EXPECT_THROW(TimbrarFinkok(), std::exception) << int(mode);
        EXPECT_FALSE(QFile::exists(DataFile(QStringLiteral("stamp_response.xml")))) << int(mode);
        EXPECT_FALSE(QFile::exists(DataFile(QStringLiteral("stamp_request.xml")))) << int(mode);
    }
    EXPECT_THROW(
        {
            QFile::remove(DataFile(QStringLiteral("factura40_sin_timbrar.xml")));
            TimbrarFinkok();
        },
        std::exception);
}

TEST_F(FinkokTest, answersWithoutAStampAreErrors) {
    REQUIRE_SHARED();
    writeSealed();
    fake.setMode(FakeMode::Http500);
    TimbrarFinkok();
    QStringList lines = ReadTimbrarFinkokResponse();
    EXPECT_EQ(lines.value(0), QStringLiteral("ERROR"));
    EXPECT_TRUE(lines.join(QLatin1Char('\n')).contains(QStringLiteral("Error interno del servidor")));

    struct Case {
        const char *name;
        QByteArray answer;
    };
    const QList<Case> cases = {
        {"no result element", "<senv:Envelope><senv:Body/></senv:Envelope>"},
        {"no xml", stampAnswer("<s0:UUID>A</s0:UUID><s0:CodEstatus>ok</s0:CodEstatus><s0:Incidencias/>")},
        {"empty xml", stampAnswer("<s0:xml/><s0:UUID>A</s0:UUID><s0:CodEstatus>ok</s0:CodEstatus>")},
        {"no uuid", stampAnswer("<s0:xml>&lt;a/&gt;</s0:xml><s0:CodEstatus>ok</s0:CodEstatus>")},
        {"xml that is no XML", stampAnswer("<s0:xml>&lt;a&gt;</s0:xml><s0:UUID>A</s0:UUID><s0:CodEstatus>ok"
                                           "</s0:CodEstatus>")},
    };
    for (const Case &c : cases) {
        QFile::remove(DataFile(QStringLiteral("factura40_timbrada.xml")));
        writeFile(QStringLiteral("stamp_response.xml"), c.answer);
        lines = ReadTimbrarFinkokResponse();
        EXPECT_EQ(lines.value(0), QStringLiteral("ERROR")) << c.name;
        EXPECT_FALSE(QFile::exists(DataFile(QStringLiteral("factura40_timbrada.xml")))) << c.name;
    }
}

TEST_F(FinkokTest, incidentLinesWithAndWithoutExtraInfo) {
    struct Case {
        QByteArray incidents;
        QStringList lines;
    };
    const QList<Case> cases = {
        {"<s0:Incidencia><s0:CodigoError>301</s0:CodigoError><s0:MensajeIncidencia>XML mal formado"
         "</s0:MensajeIncidencia></s0:Incidencia>",
         {QStringLiteral("ERROR"), QStringLiteral("CodigoError: 301"),
          QStringLiteral("MensajeIncidencia: XML mal formado")}},
        {"<s0:Incidencia><s0:CodigoError>301</s0:CodigoError><s0:MensajeIncidencia>m</s0:MensajeIncidencia>"
         "<s0:ExtraInfo></s0:ExtraInfo></s0:Incidencia>",
         {QStringLiteral("ERROR"), QStringLiteral("CodigoError: 301"), QStringLiteral("MensajeIncidencia: m")}},
    };
    for (const Case &c : cases) {
        writeFile(QStringLiteral("stamp_response.xml"),
                  stampAnswer("<s0:xml/><s0:Incidencias>" + c.incidents + "</s0:Incidencias>"));
        EXPECT_EQ(ReadTimbrarFinkokResponse(), c.lines);
    }
}

TEST_F(FinkokTest, cancelRequestCarriesThePemFilesAndTheAnswerBecomesLines) {
    writeFile(QStringLiteral("EKU9003173C9.cer.pem"), "-----BEGIN CERTIFICATE-----\nAAAA\n-----END CERTIFICATE-----\n");
    writeFile(QStringLiteral("EKU9003173C9.key.pem"), "-----BEGIN PRIVATE KEY-----\nBBBB\n-----END PRIVATE KEY-----\n");
    const QString uuid = QStringLiteral("5FB2822E-396D-4725-8521-CDC4BDD20CCF");
    BuildCancelRequest(uuid, QStringLiteral("EKU9003173C9"), QStringLiteral("02"), QString());
    QDomDocument request;
    ASSERT_TRUE(request.setContent(readFile(QStringLiteral("cancel_request.xml")), false));
    const QDomElement cancel = request.documentElement()
                                   .firstChildElement(QStringLiteral("soapenv:Body"))
                                   .firstChildElement(QStringLiteral("can:cancel"));
    QStringList children;
    for (QDomElement e = cancel.firstChildElement(); !e.isNull(); e = e.nextSiblingElement())
        children << e.tagName();
    EXPECT_EQ(children, (QStringList{"can:UUIDS", "can:username", "can:password", "can:taxpayer_id", "can:cer",
                                     "can:key", "can:store_pending"}));
    const QDomElement u = cancel.firstChildElement().firstChildElement();
    EXPECT_EQ(u.attribute(QStringLiteral("UUID")), uuid);
    EXPECT_EQ(u.attribute(QStringLiteral("Motivo")), QStringLiteral("02"));
    EXPECT_TRUE(u.hasAttribute(QStringLiteral("FolioSustitucion")));
    EXPECT_EQ(QByteArray::fromBase64(cancel.firstChildElement(QStringLiteral("can:key")).text().toLatin1()),
              readFile(QStringLiteral("EKU9003173C9.key.pem")));
    EXPECT_EQ(QFile::permissions(DataFile(QStringLiteral("cancel_request.xml"))) &
                  (QFile::ReadGroup | QFile::ReadOther),
              QFile::Permissions());

    CancelarFinkok();
    EXPECT_FALSE(QFile::exists(DataFile(QStringLiteral("cancel_request.xml"))));
    EXPECT_EQ(fake.requests().last().target, "/servicios/soap/cancel.wsdl");
    EXPECT_EQ(fake.lastPassword(), QStringLiteral("cl&ve<1>"));
    EXPECT_EQ(ReadCancelarFinkokResponse(),
              (QStringList{QStringLiteral("Result=OK"), QStringLiteral("EstatusUUID=201"),
                           QStringLiteral("EstatusCancelacion=Cancelado sin aceptación"),
                           QStringLiteral("Acuse=bW9kdWx1cw=="), QStringLiteral("Fecha=2024-05-10T10:00:00")}));
    EXPECT_TRUE(readFile(QStringLiteral("cancel_acuse.xml")).startsWith("<s:Envelope"));
    for (const QString &l : log)
        EXPECT_FALSE(l.contains(QStringLiteral("BBBB")) ||
                     l.contains(QString::fromLatin1(QByteArray("-----BEGIN PRIVATE KEY-----\nBBBB").toBase64())))
            << qPrintable(l);

    fake.setCancelMode(FakeMode::Refusal);
    BuildCancelRequest(uuid, QStringLiteral("EKU9003173C9"), QStringLiteral("02"), QString());
    CancelarFinkok();
    EXPECT_EQ(ReadCancelarFinkokResponse(),
              (QStringList{QStringLiteral("Result=ERROR"), QStringLiteral("CodEstatus=Error 708")}));

    fake.setCancelMode(FakeMode::Close);
    QFile::remove(DataFile(QStringLiteral("cancel_response.xml")));
    BuildCancelRequest(uuid, QStringLiteral("EKU9003173C9"), QStringLiteral("02"), QString());
    EXPECT_THROW(CancelarFinkok(), std::exception);
    EXPECT_FALSE(QFile::exists(DataFile(QStringLiteral("cancel_response.xml"))));
    EXPECT_FALSE(QFile::exists(DataFile(QStringLiteral("cancel_request.xml"))));
}

TEST_F(FinkokTest, cancelRequestRefusesAnRfcThatIsNoFileName) {
    EXPECT_THROW(
        BuildCancelRequest(QStringLiteral("x"), QStringLiteral("../EKU9003173C9"), QStringLiteral("02"), QString()),
        std::exception);
}

TEST_F(FinkokTest, cancelAnswerReader) {
    const QByteArray folio = "<s0:Folios><s0:Folio><s0:EstatusUUID>202</s0:EstatusUUID></s0:Folio></s0:Folios>";
    struct Case {
        const char *name;
        QByteArray answer;
        QStringList lines;
    };
    const QList<Case> cases = {
        {"no result",
         cancelAnswer(""),
         {QStringLiteral("Result=ERROR"), QStringLiteral("CodEstatus=Nodo \"cancelResult\" no encontrado")}},
        {"refused whatever else",
         cancelAnswer("<tns:cancelResult><s0:CodEstatus>Error 205</s0:CodEstatus>" + folio + "</tns:cancelResult>"),
         {QStringLiteral("Result=ERROR"), QStringLiteral("CodEstatus=Error 205")}},
        {"no folio",
         cancelAnswer("<tns:cancelResult><s0:CodEstatus/></tns:cancelResult>"),
         {QStringLiteral("Result=ERROR"), QStringLiteral("CodEstatus=Nodo \"Folio\" no encontrado")}},
        {"no status",
         cancelAnswer("<tns:cancelResult><s0:Folios><s0:Folio/></s0:Folios></tns:cancelResult>"),
         {QStringLiteral("Result=ERROR"), QStringLiteral("CodEstatus=Nodo \"EstatusUUID\" no encontrado")}},
        {"no receipt",
         cancelAnswer("<tns:cancelResult>" + folio + "</tns:cancelResult>"),
         {QStringLiteral("Result=OK"), QStringLiteral("EstatusUUID=202"), QStringLiteral("Acuse=")}},
        {"receipt without modulus",
         cancelAnswer("<tns:cancelResult>" + folio +
                      "<s0:Acuse>&lt;s:Envelope&gt;&lt;s:Body/&gt;&lt;/s:Envelope&gt;</s0:Acuse>"
                      "<s0:Fecha>2024-01-01T00:00:00</s0:Fecha></tns:cancelResult>"),
         {QStringLiteral("Result=OK"), QStringLiteral("EstatusUUID=202"), QStringLiteral("Fecha=2024-01-01T00:00:00")}},
    };
    for (const Case &c : cases) {
        writeFile(QStringLiteral("cancel_response.xml"), c.answer);
        EXPECT_EQ(ReadCancelarFinkokResponse(), c.lines) << c.name;
    }
}

TEST(FinkokTls, stampingOverHttpsNeedsTheTrustedCa) {
    REQUIRE_SHARED();
    TestCa ca;
    ASSERT_TRUE(ca.ok());
    FakeFinkok fake(&ca);
    TempDataFolder data;
    ASSERT_TRUE(EnsureDataFolder());
    TPacSettings s = DefaultPacSettings();
    s.urlFinkokPruebas = fake.baseUrl();
    s.timeoutMs = 5000;
    SetPacSettings(s);
    SetConfigPac(NewConfigPac(QStringLiteral("FK"), s));
    SetIsProduction(false);
    ASSERT_TRUE(fake.baseUrl().startsWith(QStringLiteral("https://127.0.0.1:")));

    writeFile(QStringLiteral("factura40_sin_timbrar.xml"), SampleSealedCfdi());
    EXPECT_THROW(TimbrarFinkok(), std::exception) << "an unknown CA is refused, no answer is kept";
    EXPECT_FALSE(QFile::exists(DataFile(QStringLiteral("stamp_response.xml"))));

    ca.trustInDefaultConfiguration();
    TimbrarFinkok();
    TestCa::restoreDefaultConfiguration();
    EXPECT_EQ(ReadTimbrarFinkokResponse().value(0), QStringLiteral("OK"));
    SetConfigPac(TConfigPac());
    SetPacSettings(DefaultPacSettings());
    SetIsProduction(true);
}
