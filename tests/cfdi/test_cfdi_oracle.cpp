/*
 * Checks whole CFDI builds against external references. For each sample kind, the built document
 * must pass the tax authority's XSD, its XSLT chain must equal the chain the build saved, and the
 * saved seal must verify with the issuer's certificate. Tests use the NewDatabaseTest fixture, so
 * stored() can insert the payment or vehicle rows a sample refers to before BuildCfdiXml reads
 * them. Other tests check that a failed build reports a specific message and leaves no output
 * files, and that the certificate number and base64 text come from the certificate file.
 */
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <functional>
#include <gtest/gtest.h>

#include "cfdi/CfdiXml.h"
#include "cfdi/Sello.h"
#include "storage/Global.h"
#include "tests/DbFixture.h"
#include "tests/cfdi/CfdiSamples.h"
#include "tests/cfdi/CfdiTestSupport.h"

namespace {
// Reads a file from the data folder the build writes to; returns empty when the file can't be
// opened.
QByteArray readData(const QString &name) {
    QFile f(DataFile(name));
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// Used to plant stale outputs. An open failure aborts only this helper, not the calling test.
void writeData(const QString &name, const QByteArray &bytes) {
    QFile f(DataFile(name));
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(bytes);
}

// Stores the complement the sample links to and points the invoice at the stored rows.
TSeleccion stored(TSeleccion s) {
    // The sample's ids only mark which complement is wanted. A non-null idPagoTotales leads to
    // inserting the totals plus one payment linked to them, and the invoice is pointed at the new
    // id.
    if (!s.factura->idPagoTotales.isNull()) {
        TPagoTotales t = SamplePagoTotales();
        t.id = InsertPagoTotales(t);
        TPago p = SamplePagoDetalle();
        p.idPagoTotales = t.id;
        InsertPago(p);
        s.factura->idPagoTotales = t.id;
    }
    // Likewise, a vehicle marker is replaced by the id of a newly stored sample vehicle.
    if (!s.factura->idVehiculo.isNull())
        s.factura->idVehiculo = InsertVehiculo(SampleVehiculo());
    return s;
}

struct OracleCase {
    const char *label;
    std::function<TSeleccion()> seleccion;
};

void PrintTo(const OracleCase &c, std::ostream *os) {
    *os << c.label;
}

// Combines the database fixture with the OracleCase parameter, so each document kind runs against
// its own fixture instance.
class CfdiOracle : public NewDatabaseTest, public ::testing::WithParamInterface<OracleCase> {};

// The tax authority's schemas accept the document, its transformation gives our chain byte for
// byte, and the seal in the document verifies over that chain with the certificate's key.
TEST_P(CfdiOracle, validSealedAndChainedAsTheTaxAuthorityDoes) {
    REQUIRE_SHARED();
    const TEmisor issuer = SharedEmisorEku();
    // An empty result means success. The build leaves factura40_sin_timbrar.xml,
    // cadena_original.txt and sello.txt in the data folder, and they are read back below.
    ASSERT_EQ(BuildCfdiXml(stored(GetParam().seleccion()), issuer), QString());

    const QString path = DataFile(QStringLiteral("factura40_sin_timbrar.xml"));
    const ToolRun schema = ValidateWithXsd(path);
    EXPECT_EQ(schema.exitCode, 0) << schema.output.toStdString();

    const QByteArray chain = readData(QStringLiteral("cadena_original.txt"));
    EXPECT_EQ(chain, ChainByXslt(path));
    // A chain begins with two bars and the version, and ends with two bars.
    EXPECT_TRUE(chain.startsWith("||4.0|") && chain.endsWith("||"));

    const QByteArray xml = readData(QStringLiteral("factura40_sin_timbrar.xml"));
    const QString sello = readData(QStringLiteral("sello.txt"));
    EXPECT_TRUE(xml.contains("Sello=\"" + sello.toLatin1() + "\""));
    // The same certificate number the NoCertificado test reads from this issuer's certificate.
    EXPECT_TRUE(xml.contains("NoCertificado=\"30001000000500003416\""));
    QFile cer(issuer.pathCer);
    ASSERT_TRUE(cer.open(QIODevice::ReadOnly));
    EXPECT_TRUE(xml.contains("Certificado=\"" + cer.readAll().toBase64() + "\""));
    EXPECT_TRUE(SealVerifies(chain, sello, issuer.pathCer));
    // The PEM key made for signing must not remain after the build.
    EXPECT_FALSE(QFileInfo::exists(KeyPemPath(issuer)));
}

// The third argument names each test by its label, so labels must stay valid gtest names made of
// letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(
    Documents, CfdiOracle,
    ::testing::Values(OracleCase{"income", [] { return SampleIngreso(); }},
                      OracleCase{"payment", [] { return SamplePago(); }},
                      OracleCase{"used_vehicle", [] { return SampleVehiculoFactura(); }},
                      OracleCase{"carta_porte_national_income", [] { return SampleCartaPorte(false); }},
                      OracleCase{"carta_porte_international_transfer", [] { return SampleCartaPorte(true); }},
                      OracleCase{"three_hundred_lines", [] { return SampleIngresoLineas(300); }}),
    [](const ::testing::TestParamInfo<OracleCase> &info) { return std::string(info.param.label); });

class CfdiBuild : public NewDatabaseTest {};

TEST_F(CfdiBuild, aFailedSignatureStopsTheBuildAndUsesNoOldSeal) {
    REQUIRE_SHARED();
    // Stale outputs from an earlier build; after the failure, neither file may remain.
    writeData(QStringLiteral("sello.txt"), "T0xEIFNFQUwgT0YgQU5PVEhFUiBET0NVTUVOVA==");
    writeData(QStringLiteral("factura40_sin_timbrar.xml"), "<old/>");
    RecordingRunner runner;
    // Only openssl calls whose first argument is dgst, the signing step, are made to fail with
    // exit code 1. Returning false lets every other call run normally.
    runner.intercept = [](const RecordingRunner::Call &call, ProcessResult &r) {
        if (call.arguments.value(0) != QLatin1String("dgst"))
            return false;
        r.started = true;
        r.exitCode = 1;
        r.output = "Error signing";
        return true;
    };
    RunnerScope scope(&runner);
    // The build must stop with the signing error rather than reuse the planted seal.
    const QString result = BuildCfdiXml(SampleIngreso(), SharedEmisorEku());
    EXPECT_TRUE(result.startsWith(QStringLiteral("ERROR: OpenSSL al firmar la cadena original")))
        << result.toStdString();
    EXPECT_FALSE(QFileInfo::exists(DataFile(QStringLiteral("factura40_sin_timbrar.xml"))));
    EXPECT_FALSE(QFileInfo::exists(DataFile(QStringLiteral("sello.txt"))));
}

TEST_F(CfdiBuild, reportsWhatStopsIt) {
    REQUIRE_SHARED();
    const TEmisor issuer = SharedEmisorEku();

    TSeleccion stale = SampleIngreso();
    // A line whose idFactura points at another invoice.
    stale.conceptos[1]->idFactura = 3;
    EXPECT_EQ(BuildCfdiXml(stale, issuer),
              QStringLiteral("ERROR: los conceptos no pertenecen a la factura seleccionada"));

    TSeleccion sinPagos = SamplePago();
    TPagoTotales t = SamplePagoTotales();
    // Totals are stored without any payment rows linked to them.
    sinPagos.factura->idPagoTotales = InsertPagoTotales(t);
    EXPECT_EQ(BuildCfdiXml(sinPagos, issuer), QStringLiteral("ERROR: el complemento de pago no tiene pagos"));

    TSeleccion sinVehiculo = SampleVehiculoFactura();
    // A vehicle id with no stored row; only the ERROR prefix is checked.
    sinVehiculo.factura->idVehiculo = 999;
    EXPECT_TRUE(BuildCfdiXml(sinVehiculo, issuer).startsWith(QStringLiteral("ERROR")));

    TEmisor sinCertificado = issuer;
    // A missing certificate fails when its number is read, and no document file is left behind.
    sinCertificado.pathCer = DataFile(QStringLiteral("no-existe.cer"));
    EXPECT_EQ(BuildCfdiXml(SampleIngreso(), sinCertificado),
              QStringLiteral("ERROR: OpenSSL al leer el número de certificado"));
    EXPECT_FALSE(QFileInfo::exists(DataFile(QStringLiteral("factura40_sin_timbrar.xml"))));
}

TEST(NoCertificado, readsTheSerialAsDigits) {
    REQUIRE_SHARED();
    TempDataFolder data;
    // Two issuers' certificates, each read as its 20-digit number.
    EXPECT_EQ(GetNoCertificado(SharedEmisorEku()), QStringLiteral("30001000000500003416"));
    EXPECT_EQ(GetNoCertificado(
                  SharedEmisor(QStringLiteral("IAÑL750210963"), QStringLiteral("IANL750210963_enye_2019_expired"))),
              QStringLiteral("30001000000400002449"));
}

TEST(FileToBase64, encodesTheWholeFileOnOneLine) {
    REQUIRE_SHARED();
    const TEmisor e = SharedEmisorEku();
    QFile cer(e.pathCer);
    ASSERT_TRUE(cer.open(QIODevice::ReadOnly));
    const QString b64 = GetCertificadoBase64(e);
    EXPECT_EQ(b64, QString::fromLatin1(cer.readAll().toBase64()));
    // Single-line base64, so the pattern rejects any line break. FileToBase64 throws CfdiError for
    // a path that doesn't exist.
    EXPECT_TRUE(QRegularExpression(QStringLiteral("^[A-Za-z0-9+/]+=*$")).match(b64).hasMatch());
    EXPECT_EQ(b64, FileToBase64(e.pathCer));
    EXPECT_THROW(FileToBase64(QStringLiteral("/no/such/file.cer")), CfdiError);
}
} // namespace
