#pragma once

#include <QApplication>
#include <QDateTime>
#include <QTest>
#include <QTimer>
#include <functional>

#include "records/Factura.h"
#include "storage/IniFile.h"
#include "tests/DbFixture.h"
#include "windows/uMain.h"
#include "windows/uUserInput.h"

// A new database in a temporary data folder that "data.ini" names, the session state reset,
// and helpers to log in and to store invoices.
class WindowTest : public NewDatabaseTest {
protected:
    void SetUp() override;
    void TearDown() override;

    void setIni(const QString &section, const QString &key, const QString &value);
    QString ini(const QString &section, const QString &key);

    // Answers the next login window with these texts (Accepted when they log in), or cancels it.
    void answerLogin(const QString &user, const QString &pass);
    void cancelLogin();
    bool login(TfMain &w, const QString &user, const QString &pass);
    bool loginAdmin(TfMain &w);

    static TFactura factura(const QString &receptor, qint64 totalPesos, const QDateTime &when);
    static int store(TFactura f);
    // The lines timer has fired (or was not started).
    static void waitLines(TfMain &w);
    // A date range the pickers then list at once.
    static void showRange(TfMain &w, const QDateTime &from, const QDateTime &to, const QString &search = {});

    static const QDateTime Day; // 10 March 2024, where the list tests put their invoices
};

// The login window that is open now, if any.
TfUserInput *OpenLogin();
