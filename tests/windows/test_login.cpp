/*
 * Tests the login window alone and in the fixture. The areas covered are the checks Aceptar makes
 * in order, how a failed check is reported and focused, the database path box with its test and
 * search buttons, the first-login hint, and Cancel. A Recorder collects the notifications, errors
 * and infos the window reports, and it supplies queued file choices and answers, so each test
 * asserts on exact texts. CurrentUser keeps id -1 unless a login is accepted.
 */
#include <QDir>
#include <QFile>
#include <QSignalSpy>
#include <QTest>
#include <QToolTip>
#include <gtest/gtest.h>

#include "records/User.h"
#include "storage/Global.h"
#include "storage/NewDatabase.h"
#include "storage/database.h"
#include "tests/windows/WindowFixture.h"
#include "windows/Session.h"

namespace {
// One parameter row: the typed texts, whether the dialog ends Accepted, the single notification
// expected, and both edits' texts afterwards.
struct LoginCase {
    const char *name;
    const char *user;
    const char *pass;
    bool accepted;
    const char *notification; // empty: none
    // After a press, blanks are trimmed from the name. The password is kept when the name check
    // fails, cleared when its own check or the credentials fail, and trimmed when accepted.
    const char *userAfter;
    const char *passAfter;
};

// Prints only the case name, so failure messages name the row.
std::ostream &operator<<(std::ostream &os, const LoginCase &c) {
    return os << c.name;
}
} // namespace

class LoginChecks : public WindowTest, public ::testing::WithParamInterface<LoginCase> {};

TEST_P(LoginChecks, checkTheFieldsInOrder) {
    const LoginCase &c = GetParam();
    // With the database closed, the accepted row can only pass if Aceptar opens the database again
    // from the stored path.
    CloseDatabase();
    TfUserInput login;
    login.show();
    login.txtNameUser->setText(QString::fromUtf8(c.user));
    login.txtPass->setText(QString::fromUtf8(c.pass));
    // The checks run name first, then password, then credentials, and only the first failure is
    // notified, as each row's single notification shows.
    login.btnOk->click();

    EXPECT_EQ(login.result() == QDialog::Accepted, c.accepted);
    EXPECT_EQ(Recorder().notifications.join(QLatin1Char('|')), QString::fromUtf8(c.notification));
    EXPECT_TRUE(Recorder().errors().isEmpty());
    EXPECT_EQ(login.txtNameUser->text(), QString::fromUtf8(c.userAfter));
    EXPECT_EQ(login.txtPass->text(), QString::fromUtf8(c.passAfter));
    if (c.accepted) {
        // The initial administrator is the account with id 0 and the admin flag.
        EXPECT_EQ(CurrentUser.id, 0);
        EXPECT_EQ(CurrentUser.nameUser, InitialAdminName());
        EXPECT_TRUE(CurrentUser.isAdmin);
    } else {
        // A refused login leaves no user set.
        EXPECT_EQ(CurrentUser.id, -1);
        EXPECT_TRUE(login.isVisible()) << "a refused login leaves the window open";
    }
}

// The last argument names each instance after LoginCase::name, such as
// Cases/LoginChecks.checkTheFieldsInOrder/emptyUser. In blanksAroundTheName, "  admin " and "
// admin " both trim to admin and are accepted with no notification.
INSTANTIATE_TEST_SUITE_P(
    Cases, LoginChecks,
    ::testing::Values(
        LoginCase{"emptyUser", "", "admin", false, "Usuario vacío", "", "admin"},
        LoginCase{"blankUser", "   ", "admin", false, "Usuario vacío", "", "admin"},
        LoginCase{"emptyPassword", "admin", "", false, "Contraseña vacía", "admin", ""},
        LoginCase{"blankPassword", "admin", "   ", false, "Contraseña vacía", "admin", ""},
        LoginCase{"wrongPassword", "admin", "Admin", false, "Usuario o contraseña incorrectos", "admin", ""},
        LoginCase{"unknownUser", "nadie", "admin", false, "Usuario o contraseña incorrectos", "nadie", ""},
        LoginCase{"blanksAroundTheName", "  admin ", " admin ", true, "", "admin", "admin"}),
    [](const auto &info) { return std::string(info.param.name); });

// Only the name is filled, so the password check fails; OnNotify receives the window's frame
// rectangle, and focus moves to the password edit, which may take event-loop turns, hence
// qWaitFor.
TEST_F(WindowTest, aFailedCheckFocusesItsEditAndReportsOverTheWindow) {
    TfUserInput login;
    QRect reported;
    login.OnNotify = [&](const QString &, const QRect &rect) { reported = rect; };
    login.show();
    // Focus only reaches a widget in the active window, so the login is made active first.
    QApplication::setActiveWindow(&login);
    login.txtNameUser->setText(QStringLiteral("admin"));
    login.btnOk->click();
    EXPECT_EQ(reported, login.frameGeometry());
    EXPECT_TRUE(QTest::qWaitFor([&] { return login.txtPass->hasFocus(); }, 2000));
}

// A file that exists but is not a database and a missing file must each fail on Aceptar. Each
// shows the connection error, puts the stored path back in the edit, leaves data.ini unchanged and
// raises no notification.
TEST_F(WindowTest, aBadDatabasePathShowsTheErrorAndPutsTheStoredPathBack) {
    const QString stored = ini(QStringLiteral("DB"), QStringLiteral("path"));
    const QString notADatabase = DataFile(QStringLiteral("notes.txt"));
    QFile f(notADatabase);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("not a database");
    f.close();

    for (const QString &bad : {notADatabase, DataFile(QStringLiteral("missing.db"))}) {
        // Cleared on each pass so each bad path's messages are checked alone.
        Recorder().clear();
        TfUserInput login;
        login.txtPathDatabase->setText(bad);
        login.txtNameUser->setText(InitialAdminName());
        login.txtPass->setText(InitialAdminPass());
        login.btnOk->click();
        EXPECT_NE(login.result(), QDialog::Accepted);
        EXPECT_TRUE(Recorder().errors().contains(QStringLiteral("Falló la conexión con la base de datos")));
        EXPECT_EQ(login.txtPathDatabase->text(), stored);
        EXPECT_EQ(ini(QStringLiteral("DB"), QStringLiteral("path")), stored);
        EXPECT_TRUE(Recorder().notifications.isEmpty());
        EXPECT_EQ(CurrentUser.id, -1);
    }
}

// Probar trims the typed path and opens it. Only on success does it write the path to data.ini and
// make it the current database; a failing path is replaced in the edit by the last good one.
TEST_F(WindowTest, probarStoresAPathOnlyAfterItOpened) {
    const QString copy = DataFile(QStringLiteral("copia.db"));
    CloseDatabase();
    ASSERT_TRUE(QFile::copy(dbPath(), copy));

    TfUserInput login;
    // The blanks around the path show that it is trimmed, since the edit then holds copy exactly.
    login.txtPathDatabase->setText(QStringLiteral("  ") + copy + QStringLiteral(" "));
    login.btnTestDatabase->click();
    EXPECT_EQ(Recorder().infos(), QStringList{QStringLiteral("Conexión exitosa con la base de datos")});
    EXPECT_EQ(login.txtPathDatabase->text(), copy);
    EXPECT_EQ(ini(QStringLiteral("DB"), QStringLiteral("path")), copy);
    EXPECT_EQ(DatabasePath(), copy);

    Recorder().clear();
    // otra.db does not exist, so the edit returns to copy, the path that last opened.
    login.txtPathDatabase->setText(DataFile(QStringLiteral("otra.db")));
    login.btnTestDatabase->click();
    EXPECT_EQ(Recorder().errors(), QStringList{QStringLiteral("Falló la conexión con la base de datos")});
    EXPECT_TRUE(Recorder().infos().isEmpty());
    EXPECT_EQ(login.txtPathDatabase->text(), copy);
    EXPECT_EQ(ini(QStringLiteral("DB"), QStringLiteral("path")), copy);
}

// The search button only copies the queued file answer into the edit, and data.ini keeps the
// earlier path. With no answer queued, the second click counts as cancelled and the edit is
// unchanged.
TEST_F(WindowTest, theFileChoiceOnlyFillsThePath) {
    TfUserInput login;
    const QString stored = login.txtPathDatabase->text();
    Recorder().fileAnswers.push_back(QStringLiteral("/tmp/elegida.db"));
    login.btnSearchDatabase->click();
    EXPECT_EQ(login.txtPathDatabase->text(), QStringLiteral("/tmp/elegida.db"));
    EXPECT_EQ(ini(QStringLiteral("DB"), QStringLiteral("path")), stored);
    login.btnSearchDatabase->click(); // cancelled
    EXPECT_EQ(login.txtPathDatabase->text(), QStringLiteral("/tmp/elegida.db"));
}

// With data.ini gone, the window falls back to database.db in the data folder, shown with native
// separators, and writes that default back.
TEST_F(WindowTest, withoutADbSectionTheDefaultPathIsShownAndWritten) {
    QFile::remove(DataFile(QStringLiteral("data.ini")));
    CloseDatabase();
    TfUserInput login;
    const QString expected = QDir::toNativeSeparators(DataFile(QStringLiteral("database.db")));
    EXPECT_EQ(login.txtPathDatabase->text(), expected);
    EXPECT_EQ(ini(QStringLiteral("DB"), QStringLiteral("path")), expected);
}

// The toggle button switches between the two fixed heights and the box's visibility, while the
// width stays 277.
TEST_F(WindowTest, theDatabaseBoxOpensAndCloses) {
    TfUserInput login;
    EXPECT_EQ(login.height(), TfUserInput::ClosedHeight);
    EXPECT_EQ(login.width(), 277);
    EXPECT_TRUE(login.boxDatabase->isHidden());
    login.btnShowHideDatabase->click();
    EXPECT_EQ(login.height(), TfUserInput::OpenHeight);
    EXPECT_FALSE(login.boxDatabase->isHidden());
    login.btnShowHideDatabase->click();
    EXPECT_EQ(login.height(), TfUserInput::ClosedHeight);
    EXPECT_TRUE(login.boxDatabase->isHidden());
}

TEST_F(WindowTest, enterInEitherEditPressesAceptarOnce) {
    // The loop runs once with the key in the name edit and once in the password edit. Return
    // presses Aceptar exactly once, as the spy counts, and Key_Enter also accepts once the
    // password is right.
    for (bool inName : {true, false}) {
        Recorder().clear();
        TfUserInput login;
        login.show();
        QSignalSpy pressed(login.btnOk, &QPushButton::clicked);
        login.txtNameUser->setText(InitialAdminName());
        login.txtPass->setText(QStringLiteral("equivocada"));
        QTest::keyClick(inName ? login.txtNameUser : login.txtPass, Qt::Key_Return);
        EXPECT_EQ(pressed.count(), 1) << (inName ? "name" : "password");
        EXPECT_EQ(Recorder().notifications, QStringList{QStringLiteral("Usuario o contraseña incorrectos")});

        login.txtPass->setText(InitialAdminPass());
        QTest::keyClick(inName ? login.txtNameUser : login.txtPass, Qt::Key_Enter);
        EXPECT_EQ(login.result(), QDialog::Accepted);
        EXPECT_EQ(CurrentUser.id, 0);
        // Reset by hand because this test logs in twice.
        CurrentUser = TUser();
    }
}

namespace {
// What hovering the picture beside the user name shows.
QString hoverHint(TfUserInput &login) {
    // Hides any earlier tooltip so isVisible reflects only this event.
    QToolTip::hideText();
    const QPoint at = login.imgFirstInput->rect().center();
    // A synthetic ToolTip help event at the picture's centre asks for the hint without moving the
    // mouse.
    QHelpEvent hover(QEvent::ToolTip, at, login.imgFirstInput->mapToGlobal(at));
    QApplication::sendEvent(login.imgFirstInput, &hover);
    return QToolTip::isVisible() ? QToolTip::text() : QString();
}
} // namespace

// The hint shows the initial name and password only while that account keeps its initial password.
// After UpdatePass on id 0, both the tooltip of a newly built window and FirstInputHint are empty.
TEST_F(WindowTest, theHintShowsTheInitialAccountOnlyWhileItsPasswordIsUnchanged) {
    {
        TfUserInput login;
        login.show();
        const QString hint = hoverHint(login);
        EXPECT_TRUE(hint.startsWith(QStringLiteral("Primer ingreso...\n"))) << hint.toStdString();
        EXPECT_TRUE(hint.contains(QStringLiteral("\nUsuario: ") + InitialAdminName()));
        EXPECT_TRUE(hint.contains(QStringLiteral("\nContraseña: ") + InitialAdminPass()));
    }
    ASSERT_TRUE(UpdatePass(QStringLiteral("otra-clave"), 0));
    TfUserInput login;
    login.show();
    EXPECT_TRUE(hoverHint(login).isEmpty());
    EXPECT_TRUE(FirstInputHint().isEmpty());
}

// Cancel rejects the dialog and leaves no user logged in.
TEST_F(WindowTest, cerrarAppClosesWithoutALogin) {
    TfUserInput login;
    login.show();
    login.btnCancel->click();
    EXPECT_EQ(login.result(), QDialog::Rejected);
    EXPECT_EQ(CurrentUser.id, -1);
}
