/*
 * Runs each worker thread class against fake Finkok, MultiFacturas and SAT status servers. It
 * checks what each worker leaves behind: its failed() flag, its result pointer and whether its
 * answer file appears in the data folder. SetUp points the process-wide PAC settings at the fakes
 * and switches to test mode, and TearDown resets those globals for the tests that follow. Every
 * test starts a worker through runToEnd and reads the worker's state only after the thread has
 * finished.
 */
#include <QDomDocument>
#include <QFile>
#include <gtest/gtest.h>

#include "cfdi/ConfigPac.h"
#include "cfdi/Finkok.h"
#include "cfdi/Hilos.h"
#include "storage/Global.h"
#include "tests/TestSupport.h"
#include "tests/cfdi/fakes/FakeProviders.h"

namespace {
class HilosTest : public ::testing::Test {
protected:
    // The fakes are members, so they are already listening when SetUp reads their URLs. The data
    // folder must exist before any worker writes or reads files in it.
    void SetUp() override {
        data = std::make_unique<TempDataFolder>();
        ASSERT_TRUE(EnsureDataFolder());
        settings = DefaultPacSettings();
        // Three seconds bounds how long a worker can wait on a fake that closes or never answers.
        settings.timeoutMs = 3000;
        settings.urlFinkokPruebas = finkok.baseUrl();
        settings.urlMultifacturasCancelacion = multifacturas.cancelUrlTemplate();
        settings.urlConsultaCfdi = sat.url();
        // Settings are kept in the member `settings` so a test can change one field and call
        // SetPacSettings again, as statusQueryPostsTheEscapedExpression does.
        SetPacSettings(settings);
        SetConfigPac(NewConfigPac(QStringLiteral("FK"), settings));
        SetIsProduction(false);
    }
    // Resets every global that SetUp changed, so no fake URL or test-mode flag leaks into other
    // test files.
    void TearDown() override {
        SetConfigPac(TConfigPac());
        SetPacSettings(DefaultPacSettings());
        SetIsProduction(true);
    }
    // Blocks for up to 60 s. A failed ASSERT here returns only from this helper, and the calling
    // test then goes on to its own checks.
    static void runToEnd(QThread &worker) {
        worker.start();
        ASSERT_TRUE(worker.wait(60000));
    }

    FakeFinkok finkok;
    FakeMultifacturas multifacturas;
    FakeSatEstatus sat;
    TPacSettings settings;
    // Created in SetUp, so the temporary folder exists only for the lifetime of one fixture.
    std::unique_ptr<TempDataFolder> data;
};
} // namespace

TEST_F(HilosTest, aFailureInsideRunFinishesWithoutResult) {
    THiloTimbrarFinkok worker; // no "factura40_sin_timbrar.xml": TimbrarFinkok throws
    // 4u * 1024u * 1024u is 4194304 bytes, the stack size the worker has before it is started.
    EXPECT_EQ(worker.stackSize(), 4u * 1024u * 1024u);
    runToEnd(worker);
    // A throw inside run() still ends the thread normally; the error shows only through failed()
    // and a result that stays null.
    EXPECT_TRUE(worker.isFinished());
    EXPECT_TRUE(worker.failed());
    EXPECT_EQ(worker.result, nullptr);

    THiloTimbrarMultifacturas mf; // no "factura40.json"
    runToEnd(mf);
    EXPECT_TRUE(mf.failed());
    // Without its input file the MultiFacturas worker must not create the answer file.
    EXPECT_FALSE(QFile::exists(DataFile(QStringLiteral("factura40_respuesta.ini"))));
}

TEST_F(HilosTest, cancelWorkersLeaveTheirAnswerFiles) {
    THiloCancelar cancelar;
    cancelar.uuid = QStringLiteral("5FB2822E-396D-4725-8521-CDC4BDD20CCF");
    cancelar.motivo = QStringLiteral("02");
    cancelar.rfc = QStringLiteral("EKU9003173C9");
    cancelar.b64Cer = QStringLiteral("Y2Vy");
    cancelar.b64Key = QStringLiteral("a2V5");
    // A 300-character password is sent, and the fake's last request body must contain all 300
    // bytes.
    cancelar.password = QString(300, QLatin1Char('p'));
    runToEnd(cancelar);
    EXPECT_FALSE(cancelar.failed());
    EXPECT_TRUE(QFile::exists(DataFile(QStringLiteral("cancelacion2022_respuesta.xml"))));
    EXPECT_TRUE(multifacturas.requests().last().body.contains(QByteArray(300, 'p'))) << "inputs are not cut";

    // Creates the RFC-named .cer.pem and .key.pem files in the data folder before the Finkok
    // cancel worker runs; the fake does not care about their content.
    for (const char *suffix : {".cer.pem", ".key.pem"}) {
        QFile pem(DataFile(QStringLiteral("EKU9003173C9") + QLatin1String(suffix)));
        ASSERT_TRUE(pem.open(QIODevice::WriteOnly));
        pem.write("PEM");
    }
    // A fresh cancel request is built before each Finkok cancel worker; the fourth argument is
    // empty in both builds.
    BuildCancelRequest(cancelar.uuid, cancelar.rfc, cancelar.motivo, QString());
    THiloCancelarFinkok finkokWorker;
    runToEnd(finkokWorker);
    EXPECT_FALSE(finkokWorker.failed());
    EXPECT_TRUE(QFile::exists(DataFile(QStringLiteral("cancel_response.xml"))));

    // The fake now drops the connection. The earlier answer file is deleted first, so its absence
    // afterwards shows the failed run wrote none.
    finkok.setCancelMode(FakeMode::Close);
    QFile::remove(DataFile(QStringLiteral("cancel_response.xml")));
    BuildCancelRequest(cancelar.uuid, cancelar.rfc, cancelar.motivo, QString());
    THiloCancelarFinkok failing;
    runToEnd(failing);
    EXPECT_TRUE(failing.failed());
    EXPECT_FALSE(QFile::exists(DataFile(QStringLiteral("cancel_response.xml"))));
}

TEST_F(HilosTest, statusQueryPostsTheEscapedExpression) {
    THiloConsultaCfdi worker;
    // The '&' in the RFC must be escaped in the SOAP body. Parsing the body as XML and reading the
    // element text gives back the raw expression, which proves the character was escaped and
    // neither dropped nor sent bare.
    worker.re = QStringLiteral("H&E951128469");
    worker.rr = QStringLiteral("XAXX010101000");
    worker.tt = QStringLiteral("1160.00");
    worker.id = QStringLiteral("5FB2822E-396D-4725-8521-CDC4BDD20CCF");
    runToEnd(worker);
    ASSERT_FALSE(worker.failed());
    EXPECT_TRUE(QFile::exists(DataFile(QStringLiteral("estatus_respuesta.xml"))));
    const FakeRequest r = sat.requests().last();
    // The fake's request headers are looked up by lower-case name.
    EXPECT_EQ(r.headers.value("soapaction"), "http://tempuri.org/IConsultaCFDIService/Consulta");
    QDomDocument doc;
    ASSERT_TRUE(doc.setContent(r.body, false));
    EXPECT_EQ(doc.elementsByTagName(QStringLiteral("tem:expresionImpresa")).at(0).toElement().text(),
              QStringLiteral("?re=H&E951128469&rr=XAXX010101000&tt=1160.00&id=5FB2822E-396D-4725-8521-CDC4BDD20CCF"));

    // Points the status URL at a loopback port where the connection is expected to fail. The
    // failing run must then set failed() and leave no answer file.
    settings.urlConsultaCfdi = QStringLiteral("http://127.0.0.1:1/ConsultaCFDIService.svc?wsdl");
    SetPacSettings(settings);
    QFile::remove(DataFile(QStringLiteral("estatus_respuesta.xml")));
    THiloConsultaCfdi failing;
    runToEnd(failing);
    EXPECT_TRUE(failing.failed());
    EXPECT_FALSE(QFile::exists(DataFile(QStringLiteral("estatus_respuesta.xml"))));
}
