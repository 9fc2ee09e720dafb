/*
 * Runs the login dialog. The database path is read from data.ini, shown in a box that can be
 * folded away, and can be browsed for or tested; a successful test or login stores it back.
 * "Aceptar" opens the database first, then checks the trimmed user name and password with
 * LoginUser, copies that user into CurrentUser and accepts. "Cerrar App" rejects. The hover hint
 * on the question icon works out the first-login credentials only when the tooltip is asked for.
 */
#include "windows/uUserInput.h"

#include <QDir>
#include <QFileInfo>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHelpEvent>
#include <QStyle>
#include <QToolTip>
#include <QVBoxLayout>

#include "records/User.h"
#include "storage/Global.h"
#include "storage/IniFile.h"
#include "storage/NewDatabase.h"
#include "storage/UiHooks.h"
#include "storage/database.h"
#include "windows/Guard.h"
#include "windows/Session.h"

namespace {
// Section and key under which data.ini stores the database path.
const QString DbSection = QStringLiteral("DB");
const QString PathKey = QStringLiteral("path");

// The default database sits in the data folder, with native separators.
QString DefaultDatabasePath() {
    return QDir::toNativeSeparators(DataFile(QStringLiteral("database.db")));
}

QLabel *captionFor(QWidget *parent, const QString &text) {
    auto *label = new QLabel(text, parent);
    label->setContentsMargins(0, 0, 0, 0);
    return label;
}
} // namespace

// Empty while no database is open.
QString FirstInputHint() {
    if (DatabasePath().isEmpty())
        return {};
    // Only while the administrator still logs in with the initial password of a new database.
    if (LoginUser(InitialAdminName(), InitialAdminPass()) != 0)
        return {};
    // For example: "Primer ingreso...", then the user line and the password line.
    return QStringLiteral("Primer ingreso...\nUsuario: ") + InitialAdminName() + QStringLiteral("\nContraseña: ") +
           InitialAdminPass();
}

TfUserInput::TfUserInput(QWidget *parent)
    : QDialog(parent, Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint),
      OnNotify(DefaultNotify()) {
    setObjectName(QStringLiteral("fUserInput"));
    setWindowTitle(QStringLiteral("Ingreso de usuario"));

    txtNameUser = new QLineEdit(this);
    txtNameUser->setObjectName(QStringLiteral("txtNameUser"));
    imgFirstInput = new QLabel(this);
    imgFirstInput->setObjectName(QStringLiteral("imgFirstInput"));
    imgFirstInput->setPixmap(style()->standardIcon(QStyle::SP_MessageBoxQuestion).pixmap(20, 20));
    txtPass = new QLineEdit(this);
    txtPass->setObjectName(QStringLiteral("txtPass"));
    txtPass->setEchoMode(QLineEdit::Password);
    txtPass->setStyleSheet(QStringLiteral("lineedit-password-character: 42"));
    btnOk = new QPushButton(QStringLiteral("Aceptar"), this);
    btnOk->setObjectName(QStringLiteral("btnOk"));
    // The default button, so Enter in either edit accepts.
    btnOk->setDefault(true);
    btnOk->setAutoDefault(true);
    // This button rejects the dialog.
    btnCancel = new QPushButton(QStringLiteral("Cerrar App"), this);
    btnCancel->setObjectName(QStringLiteral("btnCancel"));
    btnCancel->setAutoDefault(false);
    btnShowHideDatabase = new QPushButton(QStringLiteral("..."), this);
    btnShowHideDatabase->setObjectName(QStringLiteral("btnShowHideDatabase"));
    btnShowHideDatabase->setAutoDefault(false);
    btnShowHideDatabase->setFixedWidth(32);

    boxDatabase = new QGroupBox(QStringLiteral("Base de datos"), this);
    boxDatabase->setObjectName(QStringLiteral("boxDatabase"));
    txtPathDatabase = new QLineEdit(boxDatabase);
    txtPathDatabase->setObjectName(QStringLiteral("txtPathDatabase"));
    btnSearchDatabase = new QPushButton(QStringLiteral("..."), boxDatabase);
    btnSearchDatabase->setObjectName(QStringLiteral("btnSearchDatabase"));
    btnSearchDatabase->setAutoDefault(false);
    btnSearchDatabase->setFixedWidth(32);
    btnTestDatabase = new QPushButton(QStringLiteral("Probar"), boxDatabase);
    btnTestDatabase->setObjectName(QStringLiteral("btnTestDatabase"));
    btnTestDatabase->setAutoDefault(false);

    auto *boxLayout = new QGridLayout(boxDatabase);
    boxLayout->addWidget(captionFor(boxDatabase, QStringLiteral("Ruta")), 0, 0, 1, 2);
    boxLayout->addWidget(txtPathDatabase, 1, 0);
    boxLayout->addWidget(btnSearchDatabase, 1, 1);
    boxLayout->addWidget(btnTestDatabase, 2, 0, 1, 2, Qt::AlignRight);

    auto *top = new QGridLayout;
    top->setVerticalSpacing(2);
    top->addWidget(captionFor(this, QStringLiteral("Usuario")), 0, 0);
    top->addWidget(txtNameUser, 1, 0);
    top->addWidget(imgFirstInput, 1, 1, Qt::AlignCenter);
    top->addWidget(captionFor(this, QStringLiteral("Contraseña")), 2, 0);
    top->addWidget(txtPass, 3, 0);
    top->addWidget(btnShowHideDatabase, 3, 1);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(btnOk);
    buttons->addWidget(btnCancel);

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(12, 8, 12, 8);
    layout->addLayout(top);
    layout->addSpacing(6);
    layout->addLayout(buttons);
    layout->addStretch(1);
    layout->addWidget(boxDatabase);

    connect(btnShowHideDatabase, &QPushButton::clicked, this, Guarded([this] { btnShowHideDatabaseClick(); }));
    connect(btnSearchDatabase, &QPushButton::clicked, this, Guarded([this] { btnSearchDatabaseClick(); }));
    connect(btnTestDatabase, &QPushButton::clicked, this, Guarded([this] { btnTestDatabaseClick(); }));
    connect(btnOk, &QPushButton::clicked, this, Guarded([this] { btnOkClick(); }));
    connect(btnCancel, &QPushButton::clicked, this, Guarded([this] { btnCancelClick(); }));
    // Enter in either edit reaches the dialog, which presses its default button "Aceptar".

    // The window starts open, so this closes the database box.
    setFixedSize(277, OpenHeight);
    btnShowHideDatabaseClick();
    // Puts the stored path, or the default, into the path edit.
    LoadDatabasePath();
    // The hint needs the database: open the stored one now, as "Aceptar" would.
    if (DatabasePath().isEmpty() && QFileInfo(txtPathDatabase->text()).isFile())
        OpenDatabase(txtPathDatabase->text());
    // Checking the password costs a key derivation, so the hint is worked out only when asked for.
    imgFirstInput->installEventFilter(this);
}

// Handles only tooltip requests on the icon, and returns true so the default tooltip handling
// never runs. With no hint, any shown tooltip is hidden.
bool TfUserInput::eventFilter(QObject *watched, QEvent *event) {
    if (watched == imgFirstInput && event->type() == QEvent::ToolTip) {
        const QString hint = FirstInputHint();
        if (hint.isEmpty())
            QToolTip::hideText();
        else
            QToolTip::showText(static_cast<QHelpEvent *>(event)->globalPos(), hint, imgFirstInput);
        return true;
    }
    return QDialog::eventFilter(watched, event);
}

void TfUserInput::showEvent(QShowEvent *event) {
    QDialog::showEvent(event);
    // The user name field gets the focus each time the dialog is shown.
    txtNameUser->setFocus();
}

void TfUserInput::btnShowHideDatabaseClick() {
    // Any height other than OpenHeight opens the box; at OpenHeight, the box is hidden and the
    // dialog shrinks to ClosedHeight.
    if (height() != OpenHeight) {
        setFixedSize(width(), OpenHeight);
        boxDatabase->show();
    } else {
        boxDatabase->hide();
        setFixedSize(width(), ClosedHeight);
    }
}

void TfUserInput::btnSearchDatabaseClick() {
    const QString file =
        Ui().chooseOpenFile(QStringLiteral("Base de datos"), QDir::currentPath(), QStringLiteral("Base de datos|*.db"));
    // A cancelled choice returns empty and keeps the current path.
    if (!file.isEmpty())
        txtPathDatabase->setText(file);
}

void TfUserInput::btnTestDatabaseClick() {
    if (TestDatabase())
        ShowInfo(QStringLiteral("Conexión exitosa con la base de datos"));
}

void TfUserInput::btnCancelClick() {
    reject();
}

// Writes the path back, so after this data.ini always holds a path, the default when none was
// stored.
void TfUserInput::LoadDatabasePath() {
    IniFile ini(DataFile(QStringLiteral("data.ini")));
    const QString path = ini.value(DbSection, PathKey, DefaultDatabasePath());
    ini.setValue(DbSection, PathKey, path);
    ini.save();
    txtPathDatabase->setText(path);
}

// Trims the path shown in the edit and opens that database. On success, the path is saved to
// data.ini. On failure, the edit goes back to the saved path and an error is shown.
bool TfUserInput::TestDatabase() {
    const QString path = txtPathDatabase->text().trimmed();
    txtPathDatabase->setText(path);
    if (OpenDatabase(path)) {
        IniFile ini(DataFile(QStringLiteral("data.ini")));
        ini.setValue(DbSection, PathKey, path);
        ini.save();
        return true;
    }
    LoadDatabasePath();
    ShowError(QStringLiteral("Falló la conexión con la base de datos"));
    return false;
}

void TfUserInput::btnOkClick() {
    // The database is opened first, because LoginUser needs it.
    if (!TestDatabase())
        return;
    txtNameUser->setText(txtNameUser->text().trimmed());
    if (txtNameUser->text().isEmpty())
        return notify(txtNameUser, QStringLiteral("Usuario vacío"));
    txtPass->setText(txtPass->text().trimmed());
    if (txtPass->text().isEmpty())
        return notify(txtPass, QStringLiteral("Contraseña vacía"));
    const int id = LoginUser(txtNameUser->text(), txtPass->text());
    // LoginUser returns -1 for a wrong name or password; the password is cleared so it can be
    // typed again.
    if (id == -1) {
        txtPass->clear();
        return notify(txtPass, QStringLiteral("Usuario o contraseña incorrectos"));
    }
    // The logged-in user is copied into CurrentUser before the dialog accepts.
    CurrentUser = *GetUser(id);
    accept();
}

// Puts the focus on the offending field, then shows the message through OnNotify over this dialog.
void TfUserInput::notify(QWidget *focus, const QString &message) {
    focus->setFocus();
    NotifyOver(OnNotify, this, message);
}
