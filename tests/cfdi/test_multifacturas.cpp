#include <QDomDocument>
#include <QFile>
#include <gtest/gtest.h>

#include "cfdi/ConfigPac.h"
#include "cfdi/Multifacturas.h"
#include "storage/Global.h"
#include "tests/TestSupport.h"
#include "tests/cfdi/fakes/FakeProviders.h"

namespace {
QByteArray readFile(const QString &path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

class MultifacturasTest : public ::testing::Test {
protected:
    void SetUp() override {
        data = std::make_unique<TempDataFolder>();
        ASSERT_TRUE(EnsureDataFolder());
        TPacSettings s = DefaultPacSettings();
        s.urlMultifacturas = fake.apiUrl();
        s.urlMultifacturasCancelacion = fake.cancelUrlTemplate();
        s.timeoutMs = 3000;
        SetPacSettings(s);
        SetConfigPac(NewConfigPac(QStringLiteral("MF"), s));
        SetIsProduction(false);
        SetDebugLogSink([this](const QString &line) { log.append(line); });
    }
    void TearDown() override {
        SetDebugLogSink({});
        SetConfigPac(TConfigPac());
        SetPacSettings(DefaultPacSettings());
        SetIsProduction(true);
    }
    QString writeJson(const QByteArray &content) {
        const QString path = DataFile(QStringLiteral("factura40.json"));
        QFile f(path);
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(content);
        return path;
    }

    FakeMultifacturas fake;
    std::unique_ptr<TempDataFolder> data;
    QStringList log;
};

const QByteArray SampleJson = "{\r\n"
                              "  \"PAC\": {\r\n"
                              "    \"usuario\": \"DEMO700101XXX\",\r\n"
                              "    \"pass\": \"cuenta-secreta\",\r\n"
                              "    \"produccion\": \"NO\"\r\n"
                              "  },\r\n"
                              "  \"conf\": {\r\n"
                              "    \"cer\": \"MIIF+/w==\",\r\n"
                              "    \"key\": \"llave+privada/==\",\r\n"
                              "    \"pass\": \"12345678a\"\r\n"
                              "  },\r\n"
                              "  \"emisor\": {\r\n"
                              "    \"rfc\": \"EKU9003173C9\"\r\n"
                              "  },\r\n"
                              "  \"factura\": {\r\n"
                              "    \"total\": \"1160.00\",\r\n"
                              "    \"nota\": \"a+b=c & d/e %20 \\\"ñ\\\"\"\r\n"
                              "  }\r\n"
                              "}\r\n";
} // namespace

TEST_F(MultifacturasTest, formCarriesTheJsonByteForByteAndTheAnswerIsKept) {
    QString respuesta;
    TimbrarMultifacturas(writeJson(SampleJson), respuesta);
    EXPECT_EQ(fake.lastJson(), SampleJson) << "\"+\", \"/\", \"=\" and the line breaks survive the form";
    EXPECT_EQ(fake.lastModo(), "INI");
    const FakeRequest r = fake.requests().first();
    EXPECT_EQ(r.target, "/api/");
    EXPECT_EQ(r.headers.value("content-type"), "application/x-www-form-urlencoded");
    EXPECT_TRUE(r.body.startsWith("json=") && r.body.endsWith("&modo=INI"));

    EXPECT_TRUE(respuesta.startsWith(QStringLiteral("codigo_mf_numero=0\r\ncodigo_mf_texto=OK\r\n")));
    const QByteArray ini = readFile(DataFile(QStringLiteral("factura40_respuesta.ini")));
    EXPECT_EQ(ini, respuesta.toUtf8());
    EXPECT_TRUE(log.contains(QStringLiteral("[response mf] ") + respuesta));

    const QByteArray request = readFile(DataFile(QStringLiteral("factura40_request.ini")));
    EXPECT_TRUE(request.startsWith("json={\r\n"));
    EXPECT_TRUE(request.endsWith("}\r\nmodo=INI\r\n"));
    EXPECT_TRUE(request.contains("\"usuario\": \"DEMO700101XXX\""));
    for (const char *secret : {"cuenta-secreta", "llave+privada", "12345678a"}) {
        EXPECT_FALSE(request.contains(secret)) << secret;
        for (const QString &l : log)
            EXPECT_FALSE(l.contains(QLatin1String(secret))) << qPrintable(l);
    }
}

TEST_F(MultifacturasTest, lineEndsOfTheFileBecomeCrLf) {
    QString respuesta;
    QByteArray lf = SampleJson;
    lf.replace("\r\n", "\n");
    lf.chop(1); // and no line break after the last line
    TimbrarMultifacturas(writeJson(lf), respuesta);
    EXPECT_EQ(fake.lastJson(), SampleJson);
}

TEST_F(MultifacturasTest, transportFailureAnswersCode100WithTheMessage) {
    TPacSettings s = PacSettings();
    s.timeoutMs = 300;
    SetPacSettings(s);
    struct Case {
        const char *name;
        FakeMode mode;
        QString url;
    };
    for (const Case &c :
         {Case{"unreachable", FakeMode::Success, QStringLiteral("http://127.0.0.1:1/api/")},
          Case{"closed", FakeMode::Close, fake.apiUrl()}, Case{"silent", FakeMode::Silence, fake.apiUrl()}}) {
        s.urlMultifacturas = c.url;
        SetPacSettings(s);
        fake.setMode(c.mode);
        QString respuesta;
        TimbrarMultifacturas(writeJson(SampleJson), respuesta);
        const QStringList lines = QString::fromUtf8(readFile(DataFile(QStringLiteral("factura40_respuesta.ini"))))
                                      .split(QStringLiteral("\r\n"));
        EXPECT_EQ(lines.value(0), QStringLiteral("codigo_mf_numero=100")) << c.name;
        EXPECT_TRUE(lines.value(1).startsWith(QStringLiteral("codigo_mf_texto=")) && lines.value(1).size() > 16)
            << c.name;
        EXPECT_EQ(lines.value(2), QString()) << c.name;
    }
}

TEST_F(MultifacturasTest, errorStatusKeepsItsBodyAndAMissingRequestLeavesNoAnswer) {
    fake.setMode(FakeMode::Http500);
    QString respuesta;
    TimbrarMultifacturas(writeJson(SampleJson), respuesta);
    EXPECT_EQ(respuesta, QStringLiteral("Internal Server Error"));
    EXPECT_EQ(readFile(DataFile(QStringLiteral("factura40_respuesta.ini"))), "Internal Server Error\r\n");

    QFile::remove(DataFile(QStringLiteral("factura40_respuesta.ini")));
    QFile::remove(DataFile(QStringLiteral("factura40.json")));
    EXPECT_THROW(TimbrarMultifacturas(DataFile(QStringLiteral("factura40.json")), respuesta), std::exception);
    EXPECT_FALSE(QFile::exists(DataFile(QStringLiteral("factura40_respuesta.ini"))));
}

TEST_F(MultifacturasTest, cancellationEnvelopeFollowsTheMode) {
    for (bool production : {false, true}) {
        SetIsProduction(production);
        CancelarMultifacturas(QStringLiteral("5FB2822E-396D-4725-8521-CDC4BDD20CCF"), QStringLiteral("01"),
                              QStringLiteral("AAAAAAAA-396D-4725-8521-CDC4BDD20CCF"), QStringLiteral("H&E951128469"),
                              QStringLiteral("Y2Vy"), QStringLiteral("a2V5"), QStringLiteral("p<w>&"));
        const FakeRequest r = fake.requests().last();
        EXPECT_EQ(r.headers.value("soapaction"), "urn:wservicewsdl#cancelarCfdi");
        EXPECT_EQ(r.headers.value("content-type"), "text/xml; charset=utf-8");
        QDomDocument doc;
        ASSERT_TRUE(doc.setContent(r.body, false)) << "values are escaped";
        const QDomElement datos = doc.documentElement()
                                      .firstChildElement(QStringLiteral("SOAP-ENV:Body"))
                                      .firstChildElement(QStringLiteral("tns:cancelarCfdi"))
                                      .firstChildElement(QStringLiteral("datos"));
        QStringList names, values;
        for (QDomElement e = datos.firstChildElement(); !e.isNull(); e = e.nextSiblingElement()) {
            names << e.tagName();
            values << e.text();
            EXPECT_EQ(e.attribute(QStringLiteral("xsi:type")), QStringLiteral("xsd:string"));
        }
        EXPECT_EQ(names, (QStringList{"produccion", "accion", "uuid", "rfc", "motivo", "folioSustitucion", "b64Cer",
                                      "b64Key", "password"}));
        EXPECT_EQ(values.value(0), production ? QStringLiteral("SI") : QStringLiteral("NO"));
        EXPECT_EQ(values.value(3), QStringLiteral("H&E951128469"));
        EXPECT_EQ(values.value(8), QStringLiteral("p<w>&"));
        EXPECT_TRUE(
            readFile(DataFile(QStringLiteral("cancelacion2022_respuesta.xml"))).contains("<codigo_respuesta_sat>201"));
    }
    for (int n : fake.cancelHosts()) {
        EXPECT_GE(n, 1);
        EXPECT_LE(n, 10);
    }
}

TEST_F(MultifacturasTest, cancellationTransportFailureLeavesNoAnswer) {
    TPacSettings s = PacSettings();
    s.urlMultifacturasCancelacion = QStringLiteral("http://127.0.0.1:1/{n}/cancelacion2022/index.php?wsdl");
    SetPacSettings(s);
    EXPECT_THROW(CancelarMultifacturas(QStringLiteral("u"), QStringLiteral("02"), QString(), QStringLiteral("r"),
                                       QStringLiteral("c"), QStringLiteral("k"), QStringLiteral("p")),
                 std::exception);
    EXPECT_FALSE(QFile::exists(DataFile(QStringLiteral("cancelacion2022_respuesta.xml"))));
}

TEST(MultifacturasHosts, drawnFromOneToTen) {
    int seen[12] = {};
    for (int i = 0; i < 2000; ++i) {
        const int n = DrawMultifacturasHost();
        ASSERT_GE(n, 1);
        ASSERT_LE(n, 10);
        ++seen[n];
    }
    EXPECT_GT(seen[1], 0);
    EXPECT_GT(seen[10], 0);
    TPacSettings s = DefaultPacSettings();
    SetPacSettings(s);
    EXPECT_EQ(MultifacturasCancelUrl(7),
              QStringLiteral("https://pac7.multifacturas.com/cancelacion2022/index.php?wsdl"));
}
