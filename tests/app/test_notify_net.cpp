// The application object's last net: the shared test main() of the window tests runs under
// the program's own application object.
#include <QEvent>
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
