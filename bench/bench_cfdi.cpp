// Builds, chains and seals invoices of 1, 100 and 1,000 lines, and times our original chain
// against the tax authority's transformation (cadenaoriginal_4_0.xslt) run by libxslt on the
// same XML. Needs ../shared beside the checkout for the transformation and the test seal.
#include <QCoreApplication>
#include <QDir>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>
#include <cstdio>
#include <libxml/parser.h>
#include <libxslt/transform.h>
#include <libxslt/xsltInternals.h>
#include <libxslt/xsltutils.h>

#include "cfdi/CadenaOriginal.h"
#include "cfdi/CfdiXml.h"
#include "records/Emisor.h"
#include "storage/Global.h"
#include "tests/cfdi/CfdiSamples.h"

namespace {
// The shared folder's path, fixed at build time by the TOLVENIC_SHARED_DIR definition; every input
// file is looked up under it.
const QString kShared = QStringLiteral(TOLVENIC_SHARED_DIR);

// Builds an unsealed document of `lines` lines with a fixed certificate number and certificate
// text. The chain benchmarks call it once, outside their loops, so only chaining is timed.
QByteArray documentOf(int lines) {
    const auto root = BuildComprobante(SampleIngresoLineas(lines), QStringLiteral("30001000000500003416"),
                                       QStringLiteral("MIIF"), TComplementoData{});
    return WriteXmlDocument(*root);
}

// The test issuer whose certificate and key files sit under the shared folder; only the full
// build-and-seal benchmark uses it.
TEmisor issuer() {
    TEmisor e;
    e.rfc = QStringLiteral("EKU9003173C9");
    e.pathCer = QDir(kShared).filePath(QStringLiteral("csd/EKU9003173C9.cer"));
    e.pathKey = QDir(kShared).filePath(QStringLiteral("csd/EKU9003173C9.key"));
    e.passKey = QStringLiteral("12345678a");
    return e;
}

// Swallows every libxml and libxslt message so benchmark output stays readable.
void silent(void *, const char *, ...) {}

xsltStylesheetPtr stylesheet() {
    // A function-local static, so the sheet is parsed once, on first use, and shared by all runs.
    // It is null when the file fails to parse. The error handlers are set before parsing so parse
    // errors print nothing.
    static xsltStylesheetPtr sheet = [] {
        xsltSetGenericErrorFunc(nullptr, silent);
        xmlSetGenericErrorFunc(nullptr, silent);
        const QByteArray path = QDir(kShared)
                                    .filePath(QStringLiteral("sat/www.sat.gob.mx/sitio_internet/cfd/4/"
                                                             "cadenaoriginal_4_0/cadenaoriginal_4_0.xslt"))
                                    .toLocal8Bit();
        return xsltParseStylesheetFile(reinterpret_cast<const xmlChar *>(path.constData()));
    }();
    return sheet;
}

QByteArray chainByXslt(const QByteArray &xml) {
    // XML_PARSE_NONET keeps the parser from fetching anything over the network. All three results
    // are freed before returning, so repeated calls do not grow memory.
    xmlDocPtr doc = xmlReadMemory(xml.constData(), int(xml.size()), "cfdi.xml", nullptr, XML_PARSE_NONET);
    xmlDocPtr out = xsltApplyStylesheet(stylesheet(), doc, nullptr);
    xmlChar *text = nullptr;
    int length = 0;
    xsltSaveResultToString(&text, &length, out, stylesheet());
    QByteArray result(reinterpret_cast<const char *>(text), length);
    xmlFree(text);
    xmlFreeDoc(out);
    xmlFreeDoc(doc);
    return result;
}

void BM_BuildXml(benchmark::State &state) {
    // The selection is built once; each iteration times only building the tree and serializing it.
    const TSeleccion s = SampleIngresoLineas(int(state.range(0)));
    for (auto _ : state) {
        const auto root = BuildComprobante(s, QStringLiteral("30001000000500003416"), QStringLiteral("MIIF"), {});
        benchmark::DoNotOptimize(WriteXmlDocument(*root));
    }
}

void BM_ChainOurs(benchmark::State &state) {
    const QByteArray xml = documentOf(int(state.range(0)));
    for (auto _ : state)
        benchmark::DoNotOptimize(CadenaOriginalFromXml(xml).toUtf8());
}

void BM_ChainLibxslt(benchmark::State &state) {
    const QByteArray xml = documentOf(int(state.range(0)));
    if (!stylesheet()) {
        state.SkipWithError("the transformation could not be loaded");
        return;
    }
    // Checked once, before timing, so the library is only timed on output identical to ours.
    if (chainByXslt(xml) != CadenaOriginalFromXml(xml).toUtf8()) {
        state.SkipWithError("our chain differs from the transformation's");
        return;
    }
    for (auto _ : state)
        benchmark::DoNotOptimize(chainByXslt(xml));
}

// The whole build: document, chain file, seal through the openssl tool (serial, key, signature,
// Base64) and the sealed file written again.
void BM_BuildChainSeal(benchmark::State &state) {
    const TSeleccion s = SampleIngresoLineas(int(state.range(0)));
    const TEmisor e = issuer();
    for (auto _ : state) {
        const QString result = BuildCfdiXml(s, e);
        // BuildCfdiXml returns an empty string on success and error text otherwise; the first
        // error stops this benchmark.
        if (!result.isEmpty()) {
            state.SkipWithError(result.toStdString().c_str());
            return;
        }
    }
}

// Each benchmark runs with invoices of 1, 100 and 1,000 lines. The sealing one reports
// milliseconds because every iteration runs the external tool.
BENCHMARK(BM_BuildXml)->Arg(1)->Arg(100)->Arg(1000)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_ChainOurs)->Arg(1)->Arg(100)->Arg(1000)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_ChainLibxslt)->Arg(1)->Arg(100)->Arg(1000)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_BuildChainSeal)->Arg(1)->Arg(100)->Arg(1000)->Unit(benchmark::kMillisecond);
} // namespace

int main(int argc, char **argv) {
    // Work files go to a folder of our own, never the user's data folder.
    QTemporaryDir home;
    // Set before the application object exists and before any data path is looked up, so those
    // paths land inside the temporary folder.
    qputenv("HOME", QFile::encodeName(home.path()));
    qputenv("XDG_DATA_HOME", QFile::encodeName(QDir(home.path()).filePath(QStringLiteral(".local/share"))));
    QCoreApplication app(argc, argv);
    // Log lines are dropped so they add neither output nor time to the figures.
    SetDebugLogSink([](const QString &) {});
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    // Releases the libraries' global state only after every benchmark has run.
    xsltCleanupGlobals();
    xmlCleanupParser();
    return 0;
}
