// The application object's last net, in a program of its own: the shared test main() makes
// a plain QApplication, and there can be only one.
#include <QEvent>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <stdexcept>

#include "storage/UiHooks.h"
#include "tests/TestSupport.h"
#include "windows/Guard.h"

namespace {
class Throwing : public QObject {
public:
    int handled = 0;
    bool event(QEvent *e) override {
        if (e->type() == QEvent::User) {
            ++handled;
            throw std::runtime_error("falló el manejador");
        }
        return QObject::event(e);
    }
};
} // namespace

TEST(NotifyNet, anExceptionFromAnEventHandlerShowsTheErrorBoxAndTheLoopGoesOn) {
    Throwing target;
    QCoreApplication::postEvent(&target, new QEvent(QEvent::User));
    QCoreApplication::postEvent(&target, new QEvent(QEvent::User));
    QCoreApplication::processEvents();
    EXPECT_EQ(target.handled, 2);
    EXPECT_EQ(Recorder().errors(),
              (QStringList{QStringLiteral("falló el manejador"), QStringLiteral("falló el manejador")}));
}

int main(int argc, char **argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QTemporaryDir home;
    qputenv("HOME", QFile::encodeName(home.path()));
    qputenv("XDG_RUNTIME_DIR", QFile::encodeName(home.path()));
    TApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    SetUiHooks(&Recorder());
    return RUN_ALL_TESTS();
}
