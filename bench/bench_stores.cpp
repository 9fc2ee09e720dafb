// The invoice stores against a database of 100,000 invoices with five lines each, spread over
// two years. Run: bench_stores [--indexed] [Google Benchmark options]. With --indexed the
// benchmark database also gets indexes on the invoice date and the lines' invoice id, to
// compare with the schema as it is.
#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>
#include <cstdio>
#include <cstring>

#include "records/Concepto.h"
#include "records/Factura.h"
#include "storage/Global.h"
#include "storage/NewDatabase.h"
#include "storage/database.h"

namespace {
// Invoice i is stored with folio i + 1 and five lines, so the database holds 500,000 lines.
constexpr int InvoiceCount = 100000;
constexpr int LinesPerInvoice = 5;
const QDateTime FirstDate(QDate(2023, 1, 1), QTime(8, 0));
// Two years of invoices: one about every 10.5 minutes.
constexpr qint64 SecondsBetween = 2LL * 365 * 86400 / InvoiceCount;

const char *const Customers[] = {"ESCUELA KEMPER URGATE", "PUBLICO EN GENERAL",    "ABARROTES LA ESQUINA",
                                 "FERRETERIA EL CLAVO",   "TRANSPORTES DEL NORTE", "PAPELERIA ESCOLAR",
                                 "FARMACIA SAN JUAN",     "TALLER MECANICO LOPEZ", "CONSTRUCTORA DEL BAJIO",
                                 "DISTRIBUIDORA ALFA"};
// The array's length, 10; invoice i uses customer i % 10.
constexpr int CustomerCount = int(sizeof(Customers) / sizeof(Customers[0]));

// Each invoice depends only on i. Every seventh one pays in installments, and the receiver name
// and RFC cycle with periods 97 and 997, giving varied text for the search benchmark. Example: i =
// 15 gives customer index 5, suffix " 15", RFC suffix 100015 and PUE. Totals are fixed at 500 + 80
// = 580.
TFactura invoice(int i) {
    TFactura f;
    f.fechaExpedicion = FirstDate.addSecs(qint64(i) * SecondsBetween);
    f.serie = QStringLiteral("A");
    f.folio = uint32_t(i + 1);
    f.lugarExpedicion = QStringLiteral("06600");
    f.tipoComprobante = QStringLiteral("I");
    f.moneda = QStringLiteral("MXN");
    f.tipoCambio = Money::fromInt(1);
    f.formaPago = QStringLiteral("01");
    f.metodoPago = i % 7 == 0 ? QStringLiteral("PPD") : QStringLiteral("PUE");
    f.idEmisor = 0;
    f.nameEmisor = QStringLiteral("ESCUELA KEMPER URGATE");
    f.rfcEmisor = QStringLiteral("EKU9003173C9");
    f.regimenFiscalEmisor = QStringLiteral("601");
    f.nameReceptor = QString::fromLatin1(Customers[i % CustomerCount]) + QStringLiteral(" %1").arg(i % 97);
    f.rfcReceptor = QStringLiteral("XAXX%1").arg(100000 + i % 997);
    f.regimenFiscalReceptor = QStringLiteral("616");
    f.domicilioFiscalReceptor = QStringLiteral("06600");
    f.usoCfdi = QStringLiteral("G03");
    f.subtotal = Money::fromInt(500);
    f.totalImpuestosTrasladados = Money::fromInt(80);
    f.total = Money::fromInt(580);
    f.nameUser = QStringLiteral("admin");
    return f;
}

// One line of value 100 with tax 16; five of them make up an invoice's 500 subtotal and 80 tax.
TConcepto line(int idFactura, int n) {
    TConcepto c;
    c.idFactura = idFactura;
    c.noIdentificacion = QStringLiteral("ART-%1").arg(n);
    c.descripcion = QStringLiteral("Articulo de prueba %1").arg(n);
    c.unidad = QStringLiteral("Pieza");
    c.valorUnitario = Money::fromInt(100);
    c.importe = Money::fromInt(100);
    c.baseIva = Money::fromInt(100);
    c.tipoFactorIva = QStringLiteral("Tasa");
    c.importeIva = Money::fromInt(16);
    return c;
}

bool fill() {
    QElapsedTimer timer;
    timer.start();
    constexpr int Batch = 5000;
    // 5,000 invoices per transaction, so 20 commits in all; a failed commit stops the fill and
    // main exits with 1.
    for (int start = 0; start < InvoiceCount; start += Batch) {
        TransactionScope tx;
        // The second bound stops the last batch at InvoiceCount when the count is not a multiple
        // of Batch.
        for (int i = start; i < start + Batch && i < InvoiceCount; ++i) {
            // The id returned for the new invoice becomes the foreign key of its lines.
            const int id = InsertFactura(invoice(i));
            for (int n = 0; n < LinesPerInvoice; ++n)
                InsertConcepto(line(id, n));
        }
        if (!tx.commit())
            return false;
    }
    // Printed to stderr, apart from the benchmark report.
    std::fprintf(stderr, "filled %d invoices with %d lines each in %.1f s\n", InvoiceCount, LinesPerInvoice,
                 double(timer.elapsed()) / 1000.0);
    return true;
}

// Reports the row count of the last iteration, so each result shows how much data the query
// returned.
void reportRows(benchmark::State &state, qsizetype rows) {
    state.counters["rows"] = double(rows);
}

void BM_GetFacturasOneDay(benchmark::State &state) {
    qsizetype rows = 0;
    // Bounds are passed as text and include the whole last second of the day.
    for (auto _ : state)
        rows =
            GetFacturas(QStringLiteral("2024-03-15 00:00:00"), QStringLiteral("2024-03-15 23:59:59"), QString()).size();
    reportRows(state, rows);
}

void BM_GetFacturasOneMonth(benchmark::State &state) {
    qsizetype rows = 0;
    for (auto _ : state)
        rows =
            GetFacturas(QStringLiteral("2024-03-01 00:00:00"), QStringLiteral("2024-03-31 23:59:59"), QString()).size();
    reportRows(state, rows);
}

void BM_GetFacturasOneMonthWithText(benchmark::State &state) {
    qsizetype rows = 0;
    for (auto _ : state)
        rows = GetFacturas(QStringLiteral("2024-03-01 00:00:00"), QStringLiteral("2024-03-31 23:59:59"),
                           QStringLiteral("clavo"))
                   .size();
    reportRows(state, rows);
}

void BM_GetConceptosOfOneInvoice(benchmark::State &state) {
    qsizetype rows = 0;
    for (auto _ : state)
        rows = GetConceptos(InvoiceCount / 2).size();
    reportRows(state, rows);
}

void BM_StoreInvoiceWith500LinesInOneTransaction(benchmark::State &state) {
    TFactura f = invoice(0);
    // Dated after the searched ranges so the stored invoices do not change the other figures.
    f.fechaExpedicion = QDateTime(QDate(2030, 1, 1), QTime(0, 0));
    // Every iteration adds another invoice of 500 lines, so the database keeps growing while this
    // benchmark runs.
    for (auto _ : state) {
        TransactionScope tx;
        const int id = InsertFactura(f);
        for (int n = 0; n < 500; ++n)
            InsertConcepto(line(id, n));
        if (!tx.commit())
            state.SkipWithError("the transaction did not commit");
    }
}

BENCHMARK(BM_GetFacturasOneDay)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_GetFacturasOneMonth)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_GetFacturasOneMonthWithText)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_GetConceptosOfOneInvoice)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_StoreInvoiceWith500LinesInOneTransaction)->Unit(benchmark::kMillisecond);
} // namespace

int main(int argc, char **argv) {
    bool indexed = false;
    std::vector<char *> args;
    // --indexed is removed here, so only the remaining arguments reach QCoreApplication and Google
    // Benchmark.
    for (int i = 0; i < argc; ++i) {
        if (std::strcmp(argv[i], "--indexed") == 0)
            indexed = true;
        else
            args.push_back(argv[i]);
    }
    // Passed by reference below, so its value can change.
    int count = int(args.size());

    // A data folder of its own, so the benchmark never touches the user's.
    QTemporaryDir home;
    qputenv("HOME", QFile::encodeName(home.path()));
    qputenv("XDG_DATA_HOME", QFile::encodeName(QDir(home.path()).filePath(QStringLiteral(".local/share"))));
    QCoreApplication app(count, args.data());
    benchmark::Initialize(&count, args.data());

    const QString path = DataFile(QStringLiteral("database.db"));
    // The data folder, the new database and the open connection, in that order; any failure ends
    // the run before filling.
    if (!EnsureDataFolder() || !CreateNewDatabase(path) || !OpenDatabase(path)) {
        std::fprintf(stderr, "cannot create the benchmark database\n");
        return 1;
    }
    // The indexes exist before the fill, so the fill time printed includes keeping them up to
    // date.
    if (indexed && !(ExecSql(QStringLiteral("CREATE INDEX facturas_fecha ON facturas (fechaExpedicion)")) &&
                     ExecSql(QStringLiteral("CREATE INDEX conceptos_factura ON conceptos (id_factura)")))) {
        std::fprintf(stderr, "cannot create the indexes\n");
        return 1;
    }
    if (!fill())
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    // Closed only after every benchmark has finished with the database.
    CloseDatabase();
    return 0;
}
