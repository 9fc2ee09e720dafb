#include <QApplication>
#include <QDir>
#include <QFile>
#include <QTimer>
#include <gtest/gtest.h>

#include "app/Startup.h"
#include "storage/Global.h"
#include "storage/IniFile.h"
#include "storage/database.h"
#include "tests/TestSupport.h"
#include "windows/uUserInput.h"
#include "windows/uWelcome.h"

namespace {
QString dataIni() {
    return DataFile(QStringLiteral("data.ini"));
}
QString databaseFile() {
    return DataFile(QStringLiteral("database.db"));
}
} // namespace

TEST(FirstStart, anEmptyDataFolderGetsTheDatabaseAndDataIni) {
    TempDataFolder data;
    ASSERT_FALSE(QDir(PATH_TMP()).exists());
    ASSERT_TRUE(FirstStart());
    EXPECT_TRUE(QDir(PATH_TMP()).exists());
    EXPECT_TRUE(QFile::exists(databaseFile()));
    EXPECT_EQ(IniFile(dataIni()).value(QStringLiteral("DB"), QStringLiteral("path")),
              QDir::toNativeSeparators(databaseFile()));
    EXPECT_TRUE(Recorder().errors().isEmpty());

    // The login then offers that path and logs the administrator in.
    TfUserInput login;
    EXPECT_EQ(login.txtPathDatabase->text(), QDir::toNativeSeparators(databaseFile()));
    login.txtNameUser->setText(QStringLiteral("admin"));
    login.txtPass->setText(QStringLiteral("admin"));
    login.btnOk->click();
    EXPECT_EQ(login.result(), QDialog::Accepted);
    CloseDatabase();
}

TEST(FirstStart, anExistingDataIniOrDatabaseIsLeftAlone) {
    for (const QString &present : {QStringLiteral("data.ini"), QStringLiteral("database.db")}) {
        TempDataFolder data;
        ASSERT_TRUE(EnsureDataFolder());
        // data.ini naming a database that is gone: the login reports it, nothing is created.
        QFile f(DataFile(present));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        if (present == QLatin1String("data.ini"))
            f.write("[DB]\r\npath=/nowhere/database.db\r\n");
        f.close();
        ASSERT_TRUE(FirstStart());
        EXPECT_EQ(QFile::exists(databaseFile()), present == QLatin1String("database.db"));
        EXPECT_EQ(QFile::exists(dataIni()), present == QLatin1String("data.ini"));
    }
}

TEST(FirstStart, aFailedCreationIsReported) {
    TempDataFolder data;
    // A file where the data folder should be: neither the folder nor the database can be made.
    const QString folder = QDir::cleanPath(PATH_TMP());
    ASSERT_TRUE(QDir().mkpath(QFileInfo(folder).path()));
    QFile blocker(folder);
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    EXPECT_FALSE(FirstStart());
    EXPECT_EQ(Recorder().errors().size(), 1);
}

TEST(RunProgram, aCancelledFirstLoginEndsTheProgramWithoutItsLoop) {
    TempDataFolder data;
    int logins = 0;
    QTimer answer;
    QObject::connect(&answer, &QTimer::timeout, [&] {
        for (QWidget *w : QApplication::topLevelWidgets()) {
            if (!w->isVisible())
                continue;
            if (auto *splash = qobject_cast<TfWelcome *>(w))
                splash->close();
            if (auto *login = qobject_cast<TfUserInput *>(w)) {
                ++logins;
                login->btnCancel->click();
            }
        }
    });
    answer.start(10);
    // Returning at all shows that the event loop never ran: a quit before it would be ignored.
    EXPECT_EQ(RunProgram(), 0);
    EXPECT_EQ(logins, 1);
    EXPECT_TRUE(QFile::exists(databaseFile())) << "the first start ran before the login";
    SetUiHooks(&Recorder());
}
