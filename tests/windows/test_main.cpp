/*
 * Tests the main window through real sessions. The areas covered are the menus and status panels a
 * login sets up, the mode and provider code read from data.ini, and the invoice list with its
 * range, search, columns and detail panels. They also cover deletion and the row selected next,
 * plus the editor hand-over that may stamp a saved invoice. Records are written straight to the
 * database with the storage functions and then shown by LoadFacturas or showRange, so each test
 * controls exactly which invoices exist. ListTest logs the administrator in during SetUp, and
 * DeleteTest then adds three invoices on Day with the pickers set to that day.
 */
#include <QFile>
#include <QSignalSpy>
#include <QTest>
#include <QUrl>
#include <gtest/gtest.h>

#include "cfdi/ConfigPac.h"
#include "records/CartaPorte.h"
#include "records/Concepto.h"
#include "records/Pago.h"
#include "records/User.h"
#include "records/Vehiculo.h"
#include "storage/Global.h"
#include "storage/NewDatabase.h"
#include "storage/database.h"
#include "tests/windows/WindowFixture.h"
#include "windows/Session.h"

namespace {
// A cell with no item reads as an empty string instead of dereferencing null.
QString cellText(QTableWidget *grid, int row, int col) {
    const QTableWidgetItem *item = grid->item(row, col);
    return item ? item->text() : QString();
}

// Collects one column from top to bottom, so a test compares a whole column at once.
QStringList column(QTableWidget *grid, int col) {
    QStringList out;
    for (int r = 0; r < grid->rowCount(); ++r)
        out << cellText(grid, r, col);
    return out;
}

// Records a stamp with the given UUID and fixed values in the other fields; ASSERT_TRUE returns
// only from this helper.
void stamp(int id, const QString &uuid) {
    ASSERT_TRUE(UpdateTimbre(
        TTimbre(id, uuid, QStringLiteral("30001000000500003416"), QStringLiteral("sello"), QStringLiteral("selloSat"),
                QStringLiteral("||1.1||"), QStringLiteral("SPR190613I52"), QStringLiteral("30001000000500003456"),
                QStringLiteral("2024-03-10T12:00:00"), QStringLiteral("<cfdi/>"), QStringLiteral("MF"), true)));
}

// Marks an invoice cancelled with a fixed reason, acknowledgement and time; every use here stamps
// the invoice first.
void cancel(int id, const QString &uuid) {
    TCancelacion c;
    c.id = id;
    c.uuid = uuid;
    c.motivoCancelacion = QStringLiteral("02 - Comprobante emitido con errores sin relación");
    c.acuseCancelacion = QStringLiteral("<acuse/>");
    c.fechaCancelacion = QStringLiteral("2024-03-11T10:00:00");
    ASSERT_TRUE(CancelFactura(c));
}

// Unit price and amount are the given pesos, and the tax is raw pesos*1600. Raw values are
// ten-thousandths in the grid, so 200 pesos gives 320000 raw and a tax cell of 32.00, which is 16%
// of the amount.
int storeLine(int idFactura, const QString &descripcion, qint64 pesos) {
    TConcepto c;
    c.idFactura = idFactura;
    c.descripcion = descripcion;
    c.valorUnitario = Money::fromInt(pesos);
    c.importe = Money::fromInt(pesos);
    c.importeIva = Money::fromRaw(pesos * 1600);
    return InsertConcepto(c);
}

// Gathers the object names of the shown action buttons in a fixed order, so one QStringList
// compares the whole set.
QStringList visibleActions(TfMain &w) {
    QStringList out;
    for (QToolButton *b :
         {w.btnSee, w.btnClone, w.btnUpd, w.btnDel, w.btnTimbrar, w.btnCancel, w.btnXmlAndPdf, w.btnAcuse, w.btnEmail})
        if (!b->isHidden())
            out << b->objectName();
    return out;
}

const QString Uuid1 = QStringLiteral("6F1C5C8B-6A3B-4A57-9F7E-2B1D2E3F4A5B");
} // namespace

// ---- Session ----------------------------------------------------------------------------

TEST_F(WindowTest, anAdministratorSeesEveryMenuAndTodaysEmptyList) {
    // loginAdmin answers the login window that StartSession opens, and the session then loads
    // today's invoices.
    TfMain w;
    ASSERT_TRUE(loginAdmin(w));
    EXPECT_EQ(CurrentUser.id, 0);
    for (QMenu *m : {w.menuConfig, w.MenuItem2, w.MenuItem1})
        EXPECT_TRUE(m->menuAction()->isVisible()) << m->title().toStdString();
    EXPECT_TRUE(w.menuConfig->menuAction()->isEnabled());
    EXPECT_TRUE(w.menuConsultaCfdi->isVisible());
    EXPECT_FALSE(w.pnlFacturas->isHidden());
    EXPECT_FALSE(w.pnlTopConceptos->isHidden());

    // The pickers start on today from 00:00:00 to 23:59:59, and setting them must not arm the list
    // timer again.
    const QDate today = QDate::currentDate();
    EXPECT_EQ(w.dtDateFrom->dateTime(), QDateTime(today, QTime(0, 0, 0)));
    EXPECT_EQ(w.dtDateTo->dateTime(), QDateTime(today, QTime(23, 59, 59)));
    EXPECT_FALSE(w.tmrLoadFacturas->isActive()) << "the pickers' change must not load again";
    // The six status panels hold the user, count, sum, mode, provider and an empty last one.
    EXPECT_EQ(w.barFacturas->PanelText(0), QStringLiteral("Usuario: ") + InitialAdminName());
    EXPECT_EQ(w.barFacturas->PanelText(1), QStringLiteral("0 facturas"));
    EXPECT_EQ(w.barFacturas->PanelText(2), QStringLiteral("Suma Total: 0.00"));
    EXPECT_EQ(w.barFacturas->PanelText(3), QStringLiteral("Timbrado: Producción"));
    EXPECT_EQ(w.barFacturas->PanelText(4), QStringLiteral("PAC: MF"));
    EXPECT_TRUE(w.barFacturas->PanelText(5).isEmpty());
    EXPECT_TRUE(w.pnlIsExists->isHidden());
    EXPECT_FALSE(w.btnNew->isHidden());
    // Both keys exist after the first login.
    EXPECT_EQ(ini(QStringLiteral("PAC"), QStringLiteral("pac")), QStringLiteral("MF"));
    EXPECT_EQ(ini(QStringLiteral("PAC"), QStringLiteral("isProduction")), QStringLiteral("true"));
}

TEST_F(WindowTest, aUserWithoutTheFlagDoesNotGetConfigurar) {
    // A second user without the admin flag, whose new id is at least 1.
    ASSERT_GE(InsertUser(TUser(-1, QStringLiteral("cajero"), false, QStringLiteral("caja123"))), 1);
    TfMain w;
    ASSERT_TRUE(login(w, QStringLiteral("cajero"), QStringLiteral("caja123")));
    EXPECT_FALSE(CurrentUser.isAdmin);
    // Without the flag, Configurar is both hidden and disabled, while the other menus stay
    // visible.
    EXPECT_FALSE(w.menuConfig->menuAction()->isVisible());
    EXPECT_FALSE(w.menuConfig->menuAction()->isEnabled());
    for (QMenu *m : {w.MenuItem2, w.MenuItem1})
        EXPECT_TRUE(m->menuAction()->isVisible());
    EXPECT_TRUE(w.menuConsultaCfdi->isVisible());

    // Triggered from code, each administrator action refuses and opens nothing.
    for (QAction *a : {w.menuBusiness, w.menuEmisores, w.menuSerieFolio, w.menuUsers}) {
        Recorder().clear();
        a->trigger();
        EXPECT_EQ(Recorder().errors(), QStringList{QStringLiteral("Se requieren permisos de administrador")})
            << a->objectName().toStdString();
        // No dialog was opened by the refused action.
        EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
    }
}

TEST_F(WindowTest, anAdministratorsConfigurarActionsAreNotRefused) {
    // The same four actions with an administrator session report no error.
    TfMain w;
    ASSERT_TRUE(loginAdmin(w));
    for (QAction *a : {w.menuBusiness, w.menuEmisores, w.menuSerieFolio, w.menuUsers})
        a->trigger();
    EXPECT_TRUE(Recorder().errors().isEmpty());
}

TEST_F(WindowTest, aCancelledLoginShowsNothingOfASession) {
    TfMain w;
    // Queued before StartSession so its login window runs the timer; a cancelled login returns
    // false and leaves panels, menus and the consultation action hidden.
    cancelLogin();
    EXPECT_FALSE(w.StartSession());
    EXPECT_EQ(CurrentUser.id, -1);
    EXPECT_TRUE(w.pnlFacturas->isHidden());
    EXPECT_TRUE(w.pnlTopConceptos->isHidden());
    for (QMenu *m : {w.menuConfig, w.MenuItem2, w.MenuItem1})
        EXPECT_FALSE(m->menuAction()->isVisible());
    EXPECT_FALSE(w.menuConsultaCfdi->isVisible());
}

TEST_F(WindowTest, cerrarSesionHidesThePreviousUsersInvoices) {
    // An invoice for today, so the list is non-empty right after login.
    store(factura(QStringLiteral("Cliente de hoy"), 100, QDateTime(QDate::currentDate(), QTime(12, 0))));
    TfMain w;
    ASSERT_TRUE(loginAdmin(w));
    ASSERT_EQ(w.gridFacturas->rowCount(), 1);

    // The next user's login window opens over an emptied window.
    bool emptyDuringLogin = false;
    // Queued before answerLogin's timer, so it runs first inside the new login window's loop and
    // sees the window emptied by btnSession's logout: no rows, hidden panel and menus, no user.
    QTimer::singleShot(0, [&] {
        emptyDuringLogin = w.gridFacturas->rowCount() == 0 && w.pnlFacturas->isHidden() &&
                           !w.MenuItem2->menuAction()->isVisible() && w.barFacturas->PanelText(0).isEmpty() &&
                           CurrentUser.id == -1;
    });
    answerLogin(InitialAdminName(), InitialAdminPass());
    w.btnSession->click();
    EXPECT_TRUE(emptyDuringLogin);
    // After the administrator logs in again, today's invoice is listed again.
    EXPECT_EQ(w.gridFacturas->rowCount(), 1);
}

// One data.ini value for isProduction, the mode it must yield, and the text written back after
// login.
struct ModeCase {
    const char *name;
    const char *isProduction; // nullptr: key missing
    bool production;
    const char *written;
};

std::ostream &operator<<(std::ostream &os, const ModeCase &c) {
    return os << c.name;
}

class SessionModes : public WindowTest, public ::testing::WithParamInterface<ModeCase> {};

// Production gives both panels a grey window colour and no banner text, while the tests mode gives
// yellow with MODO DE PRUEBAS; the status panel names the mode.
TEST_P(SessionModes, bannerColoursAndPanel) {
    const ModeCase &c = GetParam();
    if (c.isProduction)
        setIni(QStringLiteral("PAC"), QStringLiteral("isProduction"), QString::fromLatin1(c.isProduction));
    TfMain w;
    ASSERT_TRUE(loginAdmin(w));
    EXPECT_EQ(IsProduction(), c.production);
    const QColor expected = c.production ? QColor(0xC0, 0xC0, 0xC0) : QColor(0xFF, 0xFF, 0x00);
    EXPECT_EQ(w.pnlFacturas->palette().color(QPalette::Window), expected);
    EXPECT_EQ(w.pnlTopConceptos->palette().color(QPalette::Window), expected);
    EXPECT_EQ(w.pnlTopConceptos->text(), c.production ? QString() : QStringLiteral("MODO DE PRUEBAS"));
    EXPECT_EQ(w.barFacturas->PanelText(3),
              c.production ? QStringLiteral("Timbrado: Producción") : QStringLiteral("Timbrado: Pruebas"));
    EXPECT_EQ(ini(QStringLiteral("PAC"), QStringLiteral("isProduction")), QString::fromLatin1(c.written));
}

// As the rows show, a missing key, 1 and True read as production and are written back as true; 0
// and false read as tests and are written as false.
INSTANTIATE_TEST_SUITE_P(DataIni, SessionModes,
                         ::testing::Values(ModeCase{"missingKey", nullptr, true, "true"},
                                           ModeCase{"one", "1", true, "true"}, ModeCase{"zero", "0", false, "false"},
                                           ModeCase{"false", "false", false, "false"},
                                           ModeCase{"capitalTrue", "True", true, "true"}),
                         [](const auto &info) { return std::string(info.param.name); });

// With the fixture's data.ini, every service URL that login reads has the host 127.0.0.1.
TEST_F(WindowTest, aSessionInATestReachesNoRealProvider) {
    TfMain w;
    ASSERT_TRUE(loginAdmin(w));
    const TPacSettings &s = PacSettings();
    for (const QString &url : {s.urlFinkokProduccion, s.urlFinkokPruebas, s.urlMultifacturas,
                               s.urlMultifacturasCancelacion, s.urlConsultaCfdi})
        EXPECT_EQ(QUrl(url).host(), QStringLiteral("127.0.0.1")) << qPrintable(url);
}

// The provider code is upper-cased on reading and written back, so fk becomes FK with idPac 2.
TEST_F(WindowTest, theProviderCodeIsReadUpperCasedAndWrittenBack) {
    setIni(QStringLiteral("PAC"), QStringLiteral("pac"), QStringLiteral("fk"));
    TfMain w;
    ASSERT_TRUE(loginAdmin(w));
    EXPECT_EQ(ini(QStringLiteral("PAC"), QStringLiteral("pac")), QStringLiteral("FK"));
    EXPECT_EQ(w.barFacturas->PanelText(4), QStringLiteral("PAC: FK"));
    EXPECT_EQ(ConfigPac().idPac, 2);

    // Another code leaves the configuration empty and the panel with nothing after "PAC: ".
    setIni(QStringLiteral("PAC"), QStringLiteral("pac"), QStringLiteral("xx"));
    // A new session through btnSession reads data.ini again, so the changed code takes effect.
    answerLogin(InitialAdminName(), InitialAdminPass());
    w.btnSession->click();
    EXPECT_EQ(w.barFacturas->PanelText(4), QStringLiteral("PAC: "));
    EXPECT_TRUE(ConfigPac().pac.isEmpty());
    EXPECT_EQ(ConfigPac().idPac, 0);
}

// Each account value holds a name, a colon and a secret text; the debug log may contain the
// configuration and the test account's name but none of the text after the colon.
TEST_F(WindowTest, noPasswordReachesTheDebugLog) {
    setIni(QStringLiteral("PAC"), QStringLiteral("cuentaPruebasMF"),
           QStringLiteral("DEMO700101XXX:s3creto-de-pruebas"));
    setIni(QStringLiteral("PAC"), QStringLiteral("cuentaProduccionMF"), QStringLiteral("AAA010101AAA:s3creto-real"));
    QStringList log;
    // The sink captures log by reference, so it is removed before ASSERT_TRUE, which could
    // otherwise return while the sink still pointed at this local.
    SetDebugLogSink([&](const QString &line) { log << line; });
    TfMain w;
    const bool ok = loginAdmin(w);
    SetDebugLogSink({});
    ASSERT_TRUE(ok);
    const QString all = log.join(QLatin1Char('\n'));
    EXPECT_TRUE(all.contains(QStringLiteral("TConfigRemote: {")));
    EXPECT_TRUE(all.contains(QStringLiteral("DEMO700101XXX")));
    EXPECT_FALSE(all.contains(QStringLiteral("s3creto")));
}

// ---- Invoice list ----------------------------------------------------------------------

class ListTest : public WindowTest {
protected:
    // Every list test starts with the administrator logged in on w.
    void SetUp() override {
        WindowTest::SetUp();
        ASSERT_TRUE(loginAdmin(w));
    }
    // The main window shared by this fixture's tests and by DeleteTest.
    TfMain w;
};

TEST_F(ListTest, theDateRangeAndTheSearchTextSelectTheRows) {
    // b is stored an hour after a, and the third invoice falls on the next day, outside the range.
    const int a = store(factura(QStringLiteral("Ferretera del Norte"), 100, Day));
    const int b = store(factura(QStringLiteral("Papelería Sur"), 250, Day.addSecs(3600)));
    store(factura(QStringLiteral("Ferretera del Norte"), 999, Day.addDays(1)));
    const QDateTime from(Day.date(), QTime(0, 0, 0)), to(Day.date(), QTime(23, 59, 59));

    showRange(w, from, to);
    EXPECT_EQ(w.listFacturas.size(), 2);
    EXPECT_EQ(w.listFacturas.at(0)->id, a);
    EXPECT_EQ(w.listFacturas.at(1)->id, b);
    // Column 4 is the total, formatted with two decimals.
    EXPECT_EQ(column(w.gridFacturas, 4), (QStringList{QStringLiteral("100.00"), QStringLiteral("250.00")}));
    EXPECT_EQ(w.barFacturas->PanelText(1), QStringLiteral("2 facturas"));
    EXPECT_EQ(w.barFacturas->PanelText(2), QStringLiteral("Suma Total: 350.00"));
    EXPECT_EQ(w.gridFacturas->currentRow(), -1) << "a plain load selects nothing";

    // The search text is trimmed and matched without regard to case, so "  ferretera " finds only
    // Ferretera del Norte.
    showRange(w, from, to, QStringLiteral("  ferretera "));
    ASSERT_EQ(w.listFacturas.size(), 1);
    EXPECT_EQ(w.listFacturas.at(0)->id, a);
    // The count uses the singular for one invoice.
    EXPECT_EQ(w.barFacturas->PanelText(1), QStringLiteral("1 factura"));
    EXPECT_EQ(w.barFacturas->PanelText(2), QStringLiteral("Suma Total: 100.00"));

    // The upper bound is inclusive to the second.
    showRange(w, from, Day);
    EXPECT_EQ(w.listFacturas.size(), 1);
}

TEST_F(ListTest, typingReloadsOnceAfterTheTimerAndEnterAtOnce) {
    store(factura(QStringLiteral("Ferretera del Norte"), 100, Day));
    store(factura(QStringLiteral("Papelería Sur"), 250, Day));
    showRange(w, QDateTime(Day.date(), QTime(0, 0)), QDateTime(Day.date(), QTime(23, 59, 59)));
    ASSERT_EQ(w.listFacturas.size(), 2);

    // keyClicks types one character at a time, and each keystroke restarts the 1000 ms timer
    // instead of loading.
    QTest::keyClicks(w.txtSearch, QStringLiteral("Pape"));
    EXPECT_TRUE(w.tmrLoadFacturas->isActive());
    EXPECT_EQ(w.tmrLoadFacturas->interval(), 1000);
    EXPECT_EQ(w.listFacturas.size(), 2) << "nothing reloads while typing";
    // Return loads at once and stops the pending timer, leaving only the Papelería row.
    QTest::keyClick(w.txtSearch, Qt::Key_Return);
    EXPECT_FALSE(w.tmrLoadFacturas->isActive()) << "Enter loads at once and the pending load is dropped";
    EXPECT_EQ(w.listFacturas.size(), 1);
}

TEST_F(ListTest, theSixteenColumns) {
    // The first row exercises every column: the date in 12-hour form, a folio without serie shown
    // alone and right-aligned, Traslado for type T, thousands separators on the total, and Global
    // for a global invoice.
    TFactura f = factura(QStringLiteral("Transportes Rápidos"), 1234567, QDateTime(QDate(2024, 3, 5), QTime(16, 7, 9)));
    f.serie.clear();
    f.folio = 4294967295u;
    f.tipoComprobante = QStringLiteral("T");
    f.isGlobal = true;
    f.periodicidad = QStringLiteral("04");
    f.meses = QStringLiteral("03");
    f.anio = QStringLiteral("2024");
    const int id = store(f);
    stamp(id, Uuid1);
    TFactura g = factura(QStringLiteral("Otro"), 1, QDateTime(QDate(2024, 3, 5), QTime(9, 0)));
    g.folio = 7;
    store(g);

    showRange(w, QDateTime(QDate(2024, 3, 5), QTime(0, 0)), QDateTime(QDate(2024, 3, 5), QTime(23, 59, 59)));
    ASSERT_EQ(w.gridFacturas->rowCount(), 2);
    ASSERT_EQ(w.gridFacturas->columnCount(), 16);
    const QStringList expected{QStringLiteral("05/03/2024 04:07 p. m."),
                               QStringLiteral("4294967295"),
                               Uuid1,
                               QStringLiteral("Traslado"),
                               QStringLiteral("1,234,567.00"),
                               QStringLiteral("Global"),
                               QStringLiteral("False"),
                               QStringLiteral("ESCUELA KEMPER URGATE"),
                               QStringLiteral("EKU9003173C9"),
                               QStringLiteral("601"),
                               QStringLiteral("Transportes Rápidos"),
                               QStringLiteral("XAXX010101000"),
                               QStringLiteral("616"),
                               QStringLiteral("S01"),
                               QStringLiteral("True"),
                               QStringLiteral("admin")};
    for (int c = 0; c < 16; ++c)
        EXPECT_EQ(cellText(w.gridFacturas, 0, c), expected.at(c)) << "column " << c;
    // The second row joins serie and folio with a space: A 7.
    EXPECT_EQ(cellText(w.gridFacturas, 1, 1), QStringLiteral("A 7"));
    EXPECT_EQ(cellText(w.gridFacturas, 1, 3), QStringLiteral("Ingreso"));
    EXPECT_TRUE(w.gridFacturas->item(0, 1)->textAlignment() & Qt::AlignRight);
    EXPECT_TRUE(w.gridFacturas->item(0, 4)->textAlignment() & Qt::AlignRight);
    // Header texts may break over two lines with an embedded newline.
    EXPECT_EQ(w.gridFacturas->horizontalHeaderItem(9)->text(), QStringLiteral("Regimen\nemisor"));
}

// A payment invoice's total column shows montoTotalPagos from its totals record, 500, and its
// complement column reads Pago. One without a totals record falls back to its own total, 7, with
// an empty complement column. The sum adds both: 507.00.
TEST_F(ListTest, aPaymentShowsAndAddsWhatItsPaymentsSum) {
    TPagoTotales totales;
    totales.montoTotalPagos = Money::fromInt(500);
    const int idTotales = InsertPagoTotales(totales);
    TFactura p = factura(QStringLiteral("Cliente"), 0, Day);
    p.tipoComprobante = QStringLiteral("P");
    p.idPagoTotales = idTotales;
    store(p);
    TFactura sinTotales = factura(QStringLiteral("Cliente"), 0, Day);
    sinTotales.tipoComprobante = QStringLiteral("P");
    sinTotales.total = Money::fromInt(7);
    store(sinTotales);

    showRange(w, QDateTime(Day.date(), QTime(0, 0)), QDateTime(Day.date(), QTime(23, 59, 59)));
    EXPECT_EQ(column(w.gridFacturas, 4), (QStringList{QStringLiteral("500.00"), QStringLiteral("7.00")}));
    EXPECT_EQ(column(w.gridFacturas, 5), (QStringList{QStringLiteral("Pago"), QString()}));
    EXPECT_EQ(column(w.gridFacturas, 3), (QStringList{QStringLiteral("Pago"), QStringLiteral("Pago")}));
    EXPECT_EQ(w.barFacturas->PanelText(2), QStringLiteral("Suma Total: 507.00"));
}

// Saved, stamped, and stamped then cancelled invoices each show a different set of buttons.
// Selecting through LoadFacturas and then by mouse clicks must give the same sets.
TEST_F(ListTest, theButtonsFollowTheStateOfTheSelectedInvoice) {
    const int saved = store(factura(QStringLiteral("Guardada"), 1, Day));
    const int stamped = store(factura(QStringLiteral("Timbrada"), 2, Day));
    stamp(stamped, Uuid1);
    const int cancelled = store(factura(QStringLiteral("Cancelada"), 3, Day));
    stamp(cancelled, QStringLiteral("00000000-0000-0000-0000-000000000003"));
    cancel(cancelled, QStringLiteral("00000000-0000-0000-0000-000000000003"));

    const QDateTime from(Day.date(), QTime(0, 0)), to(Day.date(), QTime(23, 59, 59));
    struct {
        int id;
        QStringList visible;
    } cases[] = {
        {saved, {"btnSee", "btnClone", "btnUpd", "btnDel", "btnTimbrar"}},
        {stamped, {"btnSee", "btnClone", "btnDel", "btnCancel", "btnXmlAndPdf", "btnEmail"}},
        {cancelled, {"btnSee", "btnClone", "btnDel", "btnCancel", "btnXmlAndPdf", "btnAcuse", "btnEmail"}},
    };
    for (const auto &c : cases) {
        w.dtDateFrom->setDateTime(from);
        w.dtDateTo->setDateTime(to);
        w.LoadFacturas(c.id);
        EXPECT_EQ(visibleActions(w), c.visible) << c.id;
        EXPECT_FALSE(w.pnlIsExists->isHidden());
    }
    // The same by clicking through the rows.
    w.show();
    // Clicked from the last row up, with cases[r] expected at row r.
    for (int r = 2; r >= 0; --r) {
        QTest::mouseClick(w.gridFacturas->viewport(), Qt::LeftButton, {},
                          w.gridFacturas->visualItemRect(w.gridFacturas->item(r, 0)).center());
        EXPECT_EQ(visibleActions(w), cases[r].visible) << "row " << r;
    }
}

// Selecting row 1 arms a 100 ms lines timer. Once it fires, the lines grid shows B's two lines
// with quantity 1, tax of 16% of each amount (200 gives 32.00) and a total of 300.00.
TEST_F(ListTest, theSelectionLoadsTheLinesOfTheSelectedInvoiceOnly) {
    const int a = store(factura(QStringLiteral("A"), 100, Day));
    const int b = store(factura(QStringLiteral("B"), 300, Day));
    storeLine(a, QStringLiteral("Tornillo"), 100);
    storeLine(b, QStringLiteral("Taladro"), 200);
    storeLine(b, QStringLiteral("Broca"), 100);

    showRange(w, QDateTime(Day.date(), QTime(0, 0)), QDateTime(Day.date(), QTime(23, 59, 59)));
    w.gridFacturas->setCurrentCell(1, 3);
    EXPECT_TRUE(w.tmrLoadConceptos->isActive());
    EXPECT_EQ(w.tmrLoadConceptos->interval(), 100);
    waitLines(w);
    EXPECT_EQ(column(w.gridConceptos, 1), (QStringList{QStringLiteral("Taladro"), QStringLiteral("Broca")}));
    EXPECT_EQ(column(w.gridConceptos, 3), (QStringList{QStringLiteral("200.00"), QStringLiteral("100.00")}));
    EXPECT_EQ(column(w.gridConceptos, 0), (QStringList{QStringLiteral("1"), QStringLiteral("1")}));
    EXPECT_EQ(column(w.gridConceptos, 5), (QStringList{QStringLiteral("32.00"), QStringLiteral("16.00")}));
    EXPECT_EQ(column(w.gridConceptos, 4), (QStringList{QString(), QString()}));
    EXPECT_EQ(w.barConceptos->PanelText(0), QStringLiteral("2 conceptos"));
    EXPECT_EQ(w.barConceptos->PanelText(1), QStringLiteral("Total: 300.00"));

    // An action right after a new selection works on that invoice's lines, not the previous ones.
    w.gridFacturas->setCurrentCell(0, 0);
    EXPECT_TRUE(w.tmrLoadConceptos->isActive());
    // Although the lines timer is still pending, Seleccion() returns invoice a with its one line,
    // and the lines panel already reads 1 concepto.
    const TSeleccion &sel = w.Seleccion();
    ASSERT_TRUE(sel.factura);
    EXPECT_EQ(sel.factura->id, a);
    ASSERT_EQ(sel.conceptos.size(), 1);
    EXPECT_EQ(sel.conceptos.at(0)->descripcion, QStringLiteral("Tornillo"));
    EXPECT_EQ(w.barConceptos->PanelText(0), QStringLiteral("1 concepto"));
}

// Reloading with an id absent from the range clears the current row, the selected invoice, the
// lines grid and panel. It also hides the state buttons and stops the lines timer.
TEST_F(ListTest, aReloadThatDoesNotFindTheIdLeavesNoSelectionAndNoStaleLines) {
    const int a = store(factura(QStringLiteral("A"), 100, Day));
    storeLine(a, QStringLiteral("Tornillo"), 100);
    const QDateTime from(Day.date(), QTime(0, 0)), to(Day.date(), QTime(23, 59, 59));
    w.dtDateFrom->setDateTime(from);
    w.dtDateTo->setDateTime(to);
    w.LoadFacturas(a);
    waitLines(w);
    ASSERT_EQ(w.gridConceptos->rowCount(), 1);
    ASSERT_FALSE(w.btnTimbrar->isHidden());

    // a + 1000 is an id that was never stored.
    w.LoadFacturas(a + 1000);
    EXPECT_EQ(w.gridFacturas->currentRow(), -1);
    EXPECT_EQ(w.SelectedFactura(), nullptr);
    EXPECT_EQ(w.gridConceptos->rowCount(), 0);
    EXPECT_TRUE(w.barConceptos->PanelText(0).isEmpty());
    EXPECT_TRUE(w.btnTimbrar->isHidden());
    EXPECT_TRUE(w.btnUpd->isHidden());
    EXPECT_FALSE(w.tmrLoadConceptos->isActive());
    EXPECT_FALSE(w.Seleccion().factura);
    EXPECT_TRUE(w.Seleccion().conceptos.isEmpty());

    // Without a selection the actions do nothing.
    Recorder().answers.push_back(true);
    w.btnDel->click();
    EXPECT_TRUE(Recorder().questions.isEmpty());
    EXPECT_EQ(QueryValue(QStringLiteral("SELECT COUNT(*) FROM facturas")).toInt(), 1);
}

TEST_F(ListTest, theDetailPanelsFollowTheComplement) {
    // A global invoice with a Carta Porte opens both of those panels. Catalogue codes show as the
    // code followed by " - " and a description, and absent values show as "-". Raw amounts are
    // ten-thousandths: 1205000 shows 120.5 and 15005000 shows 1500.5.
    TCartaPorte cp;
    cp.version = QStringLiteral("3.1");
    cp.idCCP = QStringLiteral("CCC12345678-1234-1234-1234-1234567890");
    cp.transpInternac = QStringLiteral("No");
    cp.registroIstmo = QStringLiteral("No");
    cp.totalDistRec = Money::fromRaw(1205000);
    cp.pesoBrutoTotal = Money::fromInt(1500);
    cp.unidadPeso = QStringLiteral("KGM");
    cp.configVehicular = QStringLiteral("C2");
    cp.permSCT = QStringLiteral("TPAF01");
    cp.tipoFigura = QStringLiteral("01");
    cp.nombreFigura = QStringLiteral("Juan Pérez");
    cp.anioModeloVM = 2020;
    const int idCp = InsertCartaPorte(cp);
    TUbicacionCP origen;
    origen.idCartaPorte = idCp;
    origen.tipoUbicacion = QStringLiteral("Origen");
    origen.idUbicacion = QStringLiteral("OR000001");
    InsertUbicacionCP(origen);
    TUbicacionCP destino = origen;
    destino.tipoUbicacion = QStringLiteral("Destino");
    destino.idUbicacion = QStringLiteral("DE000002");
    destino.distanciaRecorrida = Money::fromRaw(1205000);
    InsertUbicacionCP(destino);
    TMercanciaCP m;
    m.idCartaPorte = idCp;
    m.bienesTransp = QStringLiteral("10101500");
    m.cantidad = Money::fromInt(3);
    m.pesoEnKg = Money::fromRaw(15005000);
    m.materialPeligroso = QStringLiteral("No");
    InsertMercanciaCP(m);

    TFactura global = factura(QStringLiteral("Publico"), 10, Day);
    global.isGlobal = true;
    global.periodicidad = QStringLiteral("04");
    global.meses = QStringLiteral("03");
    global.anio = QStringLiteral("2024");
    global.idCartaPorte = idCp;
    const int idGlobalCp = store(global);
    const int plain = store(factura(QStringLiteral("Simple"), 10, Day));

    w.resize(1020, 680);
    w.show();
    w.dtDateFrom->setDateTime(QDateTime(Day.date(), QTime(0, 0)));
    w.dtDateTo->setDateTime(QDateTime(Day.date(), QTime(23, 59, 59)));
    w.LoadFacturas(idGlobalCp);
    waitLines(w);
    EXPECT_EQ(cellText(w.gridFacturas, 0, 5), QStringLiteral("CartaPorte"));
    EXPECT_FALSE(w.pnlGlobal->isHidden());
    EXPECT_FALSE(w.pnlCartaPorte->isHidden());
    EXPECT_TRUE(w.pnlPago->isHidden());
    EXPECT_TRUE(w.pnlVehiculo->isHidden());
    EXPECT_TRUE(w.txtPeriodicidad->text().startsWith(QStringLiteral("04 - ")));
    EXPECT_TRUE(w.txtMeses->text().startsWith(QStringLiteral("03 - ")));
    EXPECT_EQ(w.txtAnio->text(), QStringLiteral("2024"));
    EXPECT_EQ(w.txtEntradaSalidaMerc->text(), QStringLiteral("-"));
    EXPECT_EQ(w.txtPaisOrigenDestino->text(), QStringLiteral("-"));
    EXPECT_EQ(w.txtUbicacionPoloOrigen->text(), QStringLiteral("-"));
    EXPECT_EQ(w.txtTotalDistRec->text(), QStringLiteral("120.5"));
    EXPECT_TRUE(w.txtConfigVehicular->text().startsWith(QStringLiteral("C2 - ")));
    EXPECT_TRUE(w.txtPermSCT->text().startsWith(QStringLiteral("TPAF01 - ")));
    EXPECT_TRUE(w.txtTipoFigura->text().startsWith(QStringLiteral("01 - ")));
    EXPECT_EQ(w.txtAnioModeloVM->text(), QStringLiteral("2020"));
    EXPECT_EQ(w.gridUbicaciones->rowCount(), 2);
    EXPECT_EQ(w.barUbicaciones->PanelText(0), QStringLiteral("2 ubicaciones"));
    EXPECT_EQ(cellText(w.gridMercancias, 0, 5), QStringLiteral("1500.5"));
    EXPECT_EQ(w.barMercancias->PanelText(0), QStringLiteral("Mercancias: 1"));
    // A whole weight prints without decimals: 1500.
    EXPECT_EQ(w.barMercancias->PanelText(1), QStringLiteral("Peso Bruto Total: 1500"));
    EXPECT_EQ(w.barMercancias->PanelText(2), QStringLiteral("Unidad Peso: KGM"));
    const TSeleccion &sel = w.Seleccion();
    ASSERT_TRUE(sel.cartaPorte);
    EXPECT_EQ(sel.cartaPorte->id, idCp);
    EXPECT_EQ(sel.ubicaciones.size(), 2);
    EXPECT_EQ(sel.mercancias.size(), 1);

    // An invoice without a complement closes every panel and drops the Carta Porte.
    w.LoadFacturas(plain);
    waitLines(w);
    for (QWidget *p : {static_cast<QWidget *>(w.pnlGlobal), static_cast<QWidget *>(w.pnlCartaPorte),
                       static_cast<QWidget *>(w.pnlPago), static_cast<QWidget *>(w.pnlVehiculo)})
        EXPECT_TRUE(p->isHidden()) << p->objectName().toStdString();
    EXPECT_FALSE(w.Seleccion().cartaPorte);
}

TEST_F(ListTest, paymentAndUsedVehiclePanels) {
    // A payment invoice opens the payment panel. It shows the payment stored under its totals
    // record, where raw 5000000 gives 500 and the form code is followed by " - " and a
    // description.
    TPagoTotales totales;
    totales.montoTotalPagos = Money::fromInt(500);
    const int idTotales = InsertPagoTotales(totales);
    TPago pago;
    pago.idPagoTotales = idTotales;
    pago.fechaPago = QStringLiteral("2024-03-10T12:00:00");
    pago.formaDePagoP = QStringLiteral("03");
    pago.monedaP = QStringLiteral("MXN");
    pago.monto = Money::fromRaw(5000000);
    pago.numParcialidad = 2;
    pago.impSaldoAnt = Money::fromInt(1000);
    pago.impPagado = Money::fromInt(500);
    pago.impSaldoInsoluto = Money::fromInt(500);
    InsertPago(pago);
    TFactura p = factura(QStringLiteral("Cliente"), 0, Day);
    p.tipoComprobante = QStringLiteral("P");
    p.idPagoTotales = idTotales;
    const int idPago = store(p);

    // The vehicle invoice opens only the vehicle panel: raw 1500005000 gives 150000.5, and no
    // customs date leaves that edit empty.
    TVehiculo v;
    v.marca = QStringLiteral("Nissan");
    v.modelo = 2015;
    v.valor = Money::fromRaw(1500005000);
    const int idVehiculo = InsertVehiculo(v);
    TFactura fv = factura(QStringLiteral("Cliente"), 1, Day);
    fv.idVehiculo = idVehiculo;
    const int idFv = store(fv);

    w.dtDateFrom->setDateTime(QDateTime(Day.date(), QTime(0, 0)));
    w.dtDateTo->setDateTime(QDateTime(Day.date(), QTime(23, 59, 59)));
    w.LoadFacturas(idPago);
    waitLines(w);
    EXPECT_FALSE(w.pnlPago->isHidden());
    EXPECT_TRUE(w.pnlVehiculo->isHidden());
    EXPECT_TRUE(w.txtFormaDePagoP->text().startsWith(QStringLiteral("03 - ")));
    EXPECT_EQ(w.txtMonto->text(), QStringLiteral("500"));
    EXPECT_EQ(w.txtNumParcialidad->text(), QStringLiteral("2"));

    w.LoadFacturas(idFv);
    waitLines(w);
    EXPECT_TRUE(w.pnlPago->isHidden());
    EXPECT_FALSE(w.pnlVehiculo->isHidden());
    EXPECT_EQ(w.txtMarca->text(), QStringLiteral("Nissan"));
    EXPECT_EQ(w.txtModelo->text(), QStringLiteral("2015"));
    EXPECT_EQ(w.txtValor->text(), QStringLiteral("150000.5"));
    EXPECT_TRUE(w.txtFechaAduana->text().isEmpty());
    // The vehicle invoice is the second row, and its complement column reads VehiculoUsado.
    EXPECT_EQ(cellText(w.gridFacturas, 1, 5), QStringLiteral("VehiculoUsado"));
}

// ---- Deleting ---------------------------------------------------------------------------

class DeleteTest : public ListTest {
protected:
    void SetUp() override {
        ListTest::SetUp();
        // The three invoices are kept in ids in store order, and the pickers cover Day so
        // LoadFacturas can find them.
        for (const char *name : {"Uno", "Dos", "Tres"})
            ids << store(factura(QString::fromLatin1(name), 10, Day));
        w.dtDateFrom->setDateTime(QDateTime(Day.date(), QTime(0, 0)));
        w.dtDateTo->setDateTime(QDateTime(Day.date(), QTime(23, 59, 59)));
    }
    // Counts invoice rows in the database, independent of what the grid shows.
    int count() { return QueryValue(QStringLiteral("SELECT COUNT(*) FROM facturas")).toInt(); }
    QList<int> ids;
};

TEST_F(DeleteTest, answeringNoChangesNothing) {
    // Answering No to the confirmation keeps all three invoices and the selection.
    w.LoadFacturas(ids.at(1));
    Recorder().answers.push_back(false);
    w.btnDel->click();
    EXPECT_EQ(Recorder().questions,
              QStringList{QStringLiteral("ELIMINAR: ¿Estás segur@ de eliminar la factura seleccionada?")});
    EXPECT_EQ(count(), 3);
    EXPECT_EQ(w.SelectedFactura()->id, ids.at(1));
}

TEST_F(DeleteTest, yesDeletesAndSelectsTheNextOrThePreviousRow) {
    // Deleting the middle invoice also removes its lines and selects the row that followed.
    // Deleting the last row selects the new last row, and deleting the only row leaves no
    // selection, hides the state panel and shows 0 facturas.
    storeLine(ids.at(1), QStringLiteral("Tornillo"), 10);
    // The middle one: the one that followed it.
    w.LoadFacturas(ids.at(1));
    Recorder().answers.push_back(true);
    w.btnDel->click();
    EXPECT_EQ(count(), 2);
    EXPECT_EQ(QueryValue(QStringLiteral("SELECT COUNT(*) FROM conceptos")).toInt(), 0);
    ASSERT_TRUE(w.SelectedFactura());
    EXPECT_EQ(w.SelectedFactura()->id, ids.at(2));

    // The last one: the new last row.
    Recorder().answers.push_back(true);
    w.btnDel->click();
    ASSERT_TRUE(w.SelectedFactura());
    EXPECT_EQ(w.SelectedFactura()->id, ids.at(0));

    // The only one: nothing is left selected.
    Recorder().answers.push_back(true);
    w.btnDel->click();
    EXPECT_EQ(count(), 0);
    EXPECT_EQ(w.SelectedFactura(), nullptr);
    EXPECT_TRUE(w.pnlIsExists->isHidden());
    EXPECT_EQ(w.barFacturas->PanelText(1), QStringLiteral("0 facturas"));
}

TEST_F(DeleteTest, aStampedInvoiceThatIsNotCancelledIsRefused) {
    // A stamped invoice that is not cancelled is refused before the question is asked, so the
    // queued answer is never used.
    stamp(ids.at(0), Uuid1);
    w.LoadFacturas(ids.at(0));
    Recorder().answers.push_back(true);
    w.btnDel->click();
    EXPECT_EQ(Recorder().errors(),
              QStringList{QStringLiteral("No se puede eliminar una factura timbrada que no está cancelada")});
    EXPECT_TRUE(Recorder().questions.isEmpty());
    EXPECT_EQ(count(), 3);
}

TEST_F(DeleteTest, aCancelledInvoiceGoesWithItsFiles) {
    // Deleting a cancelled invoice removes the PDF and XML named after its UUID in the data folder
    // but leaves other files there; the selection moves to the next row.
    stamp(ids.at(0), Uuid1);
    cancel(ids.at(0), Uuid1);
    for (const char *ext : {".pdf", ".xml"}) {
        QFile f(DataFile(Uuid1 + QLatin1String(ext)));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    }
    // A file not named after the UUID must survive the delete.
    QFile keep(DataFile(QStringLiteral("factura40_timbrada.xml")));
    ASSERT_TRUE(keep.open(QIODevice::WriteOnly));
    keep.close();
    w.LoadFacturas(ids.at(0));
    Recorder().answers.push_back(true);
    w.btnDel->click();
    EXPECT_TRUE(Recorder().errors().isEmpty());
    EXPECT_EQ(count(), 2);
    EXPECT_FALSE(QFile::exists(DataFile(Uuid1 + QStringLiteral(".pdf"))));
    EXPECT_FALSE(QFile::exists(DataFile(Uuid1 + QStringLiteral(".xml"))));
    EXPECT_TRUE(QFile::exists(DataFile(QStringLiteral("factura40_timbrada.xml"))));
    EXPECT_EQ(w.SelectedFactura()->id, ids.at(1));
}

// ---- Editor hand-over ---------------------------------------------------------------------

TEST_F(DeleteTest, aStampAfterSaveRequestStampsOnlyTheSavedInvoice) {
    // EditorClosed with a save and a stamp request selects the saved invoice and records its id as
    // pending. Once its lines load, Timbrar is clicked once and the pending id returns to -1.
    QSignalSpy timbrar(w.btnTimbrar, &QToolButton::clicked);
    w.EditorClosed(true, ids.at(1), true);
    EXPECT_EQ(w.SelectedFactura()->id, ids.at(1));
    EXPECT_EQ(w.PendingTimbrarId(), ids.at(1));
    waitLines(w);
    EXPECT_EQ(timbrar.count(), 1);
    EXPECT_EQ(w.PendingTimbrarId(), -1);

    // The user picks another row before the lines load: that row is never stamped.
    w.EditorClosed(true, ids.at(1), true);
    w.gridFacturas->setCurrentCell(2, 0);
    waitLines(w);
    EXPECT_EQ(timbrar.count(), 1);

    // A list load in between ends the request.
    w.EditorClosed(true, ids.at(0), true);
    // Calling the list loader directly stands for a reload between the request and the lines load.
    w.tmrLoadFacturasTimer();
    w.gridFacturas->setCurrentCell(0, 0);
    waitLines(w);
    EXPECT_EQ(timbrar.count(), 1);

    // Closed without saving, or saved without "Guardar y timbrar": nothing is stamped.
    w.EditorClosed(false, ids.at(0), true);
    w.EditorClosed(true, ids.at(0), false);
    waitLines(w);
    EXPECT_EQ(timbrar.count(), 1);
}

TEST_F(DeleteTest, modificarRefusesAStampedInvoice) {
    stamp(ids.at(2), Uuid1);
    w.LoadFacturas(ids.at(2));
    // Button 2 is Modificar: a stamped invoice is refused with an error, while an unstamped one
    // raises none.
    w.btnClick(2);
    EXPECT_EQ(Recorder().errors(), QStringList{QStringLiteral("La factura está timbrada y no se puede modificar")});
    Recorder().clear();
    w.LoadFacturas(ids.at(0));
    w.btnClick(2);
    EXPECT_TRUE(Recorder().errors().isEmpty());
}
