#pragma once

#include <QDialog>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

#include "windows/Notify.h"

// The login window. It opens the database that "data.ini" names (the box under "..." lets
// the user choose and test another file; a path is stored only after it opened), checks the
// user name and password and sets CurrentUser. It closes with Accepted only after a login.
class TfUserInput : public QDialog {
    Q_OBJECT
public:
    explicit TfUserInput(QWidget *parent = nullptr);

    TNotifyEvent OnNotify;

    QLineEdit *txtNameUser;
    QLabel *imgFirstInput;
    QLineEdit *txtPass;
    QPushButton *btnOk;
    QPushButton *btnCancel;
    QPushButton *btnShowHideDatabase;
    QGroupBox *boxDatabase;
    QLineEdit *txtPathDatabase;
    QPushButton *btnSearchDatabase;
    QPushButton *btnTestDatabase;

    void btnShowHideDatabaseClick();
    void btnSearchDatabaseClick();
    void btnTestDatabaseClick();
    void btnOkClick();
    void btnCancelClick();
    void LoadDatabasePath();
    bool TestDatabase();

    static constexpr int OpenHeight = 300;
    static constexpr int ClosedHeight = 170;

protected:
    void showEvent(QShowEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void notify(QWidget *focus, const QString &message);
};

// The help of the first login while the administrator still has the initial password of a
// new database; empty otherwise (or when no database is open).
QString FirstInputHint();
