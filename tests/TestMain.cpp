// The one main() of every test program.
#include <QDir>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#ifdef TOLVENIC_TEST_WIDGETS
// Window tests run under the program's own application object, with its exception net.
#include "windows/Guard.h"
using TestApplication = TApplication;
#else
#include <QGuiApplication>
using TestApplication = QGuiApplication;
#endif

#include "storage/Global.h"
#include "storage/UiHooks.h"
#include "tests/TestSupport.h"

namespace {
// Every test starts with a clean recorder and Mexican regional settings.
class ResetEnvironment : public ::testing::EmptyTestEventListener {
    void OnTestStart(const ::testing::TestInfo &) override {
        Recorder().clear();
        SetUiHooks(&Recorder());
        SetRegional(MexicanRegionalSettings());
    }
};
} // namespace

int main(int argc, char **argv) {
    // Test discovery does not get CTest's environment, so set what the tests need here.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    qputenv("TZ", "UTC");
    QTemporaryDir home;
    qputenv("HOME", QFile::encodeName(home.path()));
    qputenv("XDG_DATA_HOME", QFile::encodeName(QDir(home.path()).filePath(QStringLiteral(".local/share"))));
    qputenv("XDG_CONFIG_HOME", QFile::encodeName(QDir(home.path()).filePath(QStringLiteral(".config"))));
    qputenv("XDG_RUNTIME_DIR", QFile::encodeName(home.path()));

    TestApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    ::testing::UnitTest::GetInstance()->listeners().Append(new ResetEnvironment);
    SetUiHooks(&Recorder());
    SetRegional(MexicanRegionalSettings());
    return RUN_ALL_TESTS();
}
