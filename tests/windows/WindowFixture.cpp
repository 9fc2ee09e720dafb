/*
 * Prepares each window test on a fresh database. It writes that database's path into data.ini,
 * points every provider URL at a local port, resets the current user and the production flag, and
 * closes leftover modal windows afterwards. The login helpers queue a zero-delay timer that fills
 * in and presses the login window once StartSession opens it. They must therefore be called before
 * StartSession, whose modal loop runs the timer. The factura builder fills a complete income
 * invoice, and showRange drives the list loader directly instead of waiting for its timer.
 */
#include "tests/windows/WindowFixture.h"

#include "records/User.h"
#include "storage/Global.h"
#include "storage/NewDatabase.h"
#include "storage/database.h"
#include "windows/Session.h"

// Noon keeps Day and Day plus one hour inside one calendar day, so the list tests can bracket both
// with 00:00:00 to 23:59:59 of its date.
const QDateTime WindowTest::Day(QDate(2024, 3, 10), QTime(12, 0, 0));

void WindowTest::SetUp() {
    // The base setup runs first, and only then is dbPath() read and written into data.ini.
    NewDatabaseTest::SetUp();
    setIni(QStringLiteral("DB"), QStringLiteral("path"), dbPath());
    // A window test that presses "Timbrar" must never reach a real provider with the test
    // issuer's key: every service points at a closed local port unless the test sets its fake.
    for (const char *key : {"urlFinkokProduccion", "urlFinkokPruebas", "urlMultifacturas",
                            "urlMultifacturasCancelacion", "urlConsultaCfdi"})
        setIni(QStringLiteral("PAC"), QString::fromLatin1(key), QStringLiteral("http://127.0.0.1:9/"));
    // Clears whatever user an earlier test left logged in.
    CurrentUser = TUser();
    // Each test starts in production mode whatever an earlier test set.
    SetIsProduction(true);
}

void WindowTest::TearDown() {
    // Closes active modal windows until none is left, so a login or message window left open by a
    // failed assertion does not block the next test.
    while (QWidget *modal = QApplication::activeModalWidget())
        modal->close();
    NewDatabaseTest::TearDown();
}

void WindowTest::setIni(const QString &section, const QString &key, const QString &value) {
    // Each call reopens data.ini, changes one key and saves, so the code under test reads the new
    // value next; ASSERT_TRUE returns only from this helper on a failed save.
    IniFile file(DataFile(QStringLiteral("data.ini")));
    file.setValue(section, key, value);
    ASSERT_TRUE(file.save());
}

QString WindowTest::ini(const QString &section, const QString &key) {
    return IniFile(DataFile(QStringLiteral("data.ini"))).value(section, key);
}

TfUserInput *OpenLogin() {
    // Hidden login windows left from earlier dialogs are skipped; nullptr means none is showing.
    for (QWidget *w : QApplication::topLevelWidgets())
        if (auto *login = qobject_cast<TfUserInput *>(w); login && login->isVisible())
            return login;
    return nullptr;
}

void WindowTest::answerLogin(const QString &user, const QString &pass) {
    // The zero-delay timer runs inside the modal loop that StartSession enters; ASSERT_NE returns
    // only from the lambda, not from the test.
    QTimer::singleShot(0, [user, pass] {
        TfUserInput *login = OpenLogin();
        ASSERT_NE(login, nullptr);
        login->txtNameUser->setText(user);
        login->txtPass->setText(pass);
        login->btnOk->click();
        // A refused login leaves the window open: close it so the session start returns.
        if (login->isVisible())
            login->reject();
    });
}

void WindowTest::cancelLogin() {
    QTimer::singleShot(0, [] {
        TfUserInput *login = OpenLogin();
        ASSERT_NE(login, nullptr);
        // Cancel rejects the dialog, so StartSession returns false.
        login->btnCancel->click();
    });
}

bool WindowTest::login(TfMain &w, const QString &user, const QString &pass) {
    answerLogin(user, pass);
    // Returns what StartSession reports, true once the queued answer logs in.
    return w.StartSession();
}

bool WindowTest::loginAdmin(TfMain &w) {
    return login(w, InitialAdminName(), InitialAdminPass());
}

TFactura WindowTest::factura(const QString &receptor, qint64 totalPesos, const QDateTime &when) {
    TFactura f;
    f.fechaExpedicion = when;
    f.serie = QStringLiteral("A");
    f.folio = 1;
    f.lugarExpedicion = QStringLiteral("26015");
    f.tipoComprobante = QStringLiteral("I");
    // Subtotal and total are equal, so the list's total column and sum panel show totalPesos with
    // two decimals: 100 gives 100.00.
    f.subtotal = Money::fromInt(totalPesos);
    f.total = Money::fromInt(totalPesos);
    f.moneda = QStringLiteral("MXN");
    f.tipoCambio = Money::fromInt(1);
    f.formaPago = QStringLiteral("01");
    f.metodoPago = QStringLiteral("PUE");
    f.idEmisor = 0;
    f.nameEmisor = QStringLiteral("ESCUELA KEMPER URGATE");
    f.rfcEmisor = QStringLiteral("EKU9003173C9");
    f.regimenFiscalEmisor = QStringLiteral("601");
    f.nameReceptor = receptor;
    f.rfcReceptor = QStringLiteral("XAXX010101000");
    f.regimenFiscalReceptor = QStringLiteral("616");
    f.domicilioFiscalReceptor = QStringLiteral("26015");
    f.usoCfdi = QStringLiteral("S01");
    f.nameUser = QStringLiteral("admin");
    return f;
}

int WindowTest::store(TFactura f) {
    return InsertFactura(f);
}

void WindowTest::waitLines(TfMain &w) {
    // Waits up to 5000 ms for the lines timer to stop; it passes at once when the timer never
    // started.
    EXPECT_TRUE(QTest::qWaitFor([&] { return !w.tmrLoadConceptos->isActive(); }, 5000));
}

void WindowTest::showRange(TfMain &w, const QDateTime &from, const QDateTime &to, const QString &search) {
    w.dtDateFrom->setDateTime(from);
    w.dtDateTo->setDateTime(to);
    w.txtSearch->setText(search);
    // Calls the timer's slot directly so the list reloads now rather than after the search timer's
    // interval.
    w.tmrLoadFacturasTimer();
}
