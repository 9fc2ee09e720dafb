/*
 * Exercises the notify pop-up's centring and timer, the hooks that route a message to it, and the
 * conversion of pipe-separated file filters to Qt's form. It also covers the exception guard, the
 * status bar's panel widths and the welcome window's self-closing timer. Placement runs as a
 * parameterised suite whose cases are named by their name field. Timer-driven steps emit each
 * timer's timeout directly, so no test waits out the 2000 ms. The guard test clears the recorder
 * between its halves, so the second count holds only its own boxes.
 */
#include <QLabel>
#include <QSignalSpy>
#include <QTest>
#include <gtest/gtest.h>
#include <stdexcept>

#include "storage/database.h"
#include "tests/TestSupport.h"
#include "windows/Guard.h"
#include "windows/NotifyPopup.h"
#include "windows/StatusPanels.h"
#include "windows/WidgetHooks.h"
#include "windows/uWelcome.h"

struct PlaceCase {
    const char *name;
    QRect rect;
    QSize popup;
    QPoint expected;
};

// Lets gtest print a failing case by its name rather than as raw bytes.
std::ostream &operator<<(std::ostream &os, const PlaceCase &c) {
    return os << c.name;
}

class PopupPlacement : public ::testing::TestWithParam<PlaceCase> {};

TEST_P(PopupPlacement, centredOnTheRectangle) {
    const auto &c = GetParam();
    EXPECT_EQ(TNotifyPopup::PlaceOver(c.rect, c.popup), c.expected);
}

// Each expected point is the rectangle's origin plus half its size minus half the pop-up's: for
// negativeOrigin, x = -50 + 5 - 10 = -55 and y = -20 + 5 - 10 = -25.
INSTANTIATE_TEST_SUITE_P(
    Rects, PopupPlacement,
    ::testing::Values(PlaceCase{"inside", QRect(100, 200, 400, 300), QSize(200, 100), QPoint(200, 300)},
                      // Odd sizes truncate: 277 / 2 = 138, 81 / 2 = 40.
                      PlaceCase{"oddSizes", QRect(0, 0, 277, 170), QSize(81, 41), QPoint(98, 65)},
                      // A small dialog at the screen's edge: the pop-up is centred on it, partly off the screen.
                      PlaceCase{"largerThanTheRectangle", QRect(0, 0, 100, 50), QSize(300, 80), QPoint(-100, -15)},
                      PlaceCase{"negativeOrigin", QRect(-50, -20, 10, 10), QSize(20, 20), QPoint(-55, -25)}),
    [](const auto &info) { return std::string(info.param.name); });

TEST(NotifyPopup, aSecondMessageReplacesTheFirstAndRestartsItsTime) {
    TNotifyPopup popup;
    EXPECT_FALSE(popup.isVisible());
    EXPECT_FALSE(popup.tmrError->isActive());
    EXPECT_EQ(popup.tmrError->interval(), 2000);

    popup.ShowNotify(QStringLiteral("Usuario vacío"), QRect(0, 0, 400, 300));
    EXPECT_TRUE(popup.isVisible());
    EXPECT_TRUE(popup.tmrError->isActive());
    // The expectation uses the pop-up's size after ShowNotify resized it to the message, which is
    // the same size the placement used.
    EXPECT_EQ(popup.pos(), TNotifyPopup::PlaceOver(QRect(0, 0, 400, 300), popup.size()));

    const QRect other(500, 400, 200, 100);
    popup.ShowNotify(QStringLiteral("Contraseña vacía"), other);
    EXPECT_EQ(popup.message(), QStringLiteral("Contraseña vacía"));
    EXPECT_EQ(popup.pos(), TNotifyPopup::PlaceOver(other, popup.size()));
    EXPECT_TRUE(popup.tmrError->isActive());
    EXPECT_GT(popup.tmrError->remainingTime(), 1500);

    // Emitting timeout directly hides the pop-up without waiting for the interval.
    QMetaObject::invokeMethod(popup.tmrError, "timeout");
    EXPECT_FALSE(popup.isVisible());
    EXPECT_FALSE(popup.tmrError->isActive());
}

TEST(WidgetHooks, notifyGoesToThePopup) {
    TWidgetHooks hooks;
    hooks.notify(QStringLiteral("RFC inválido"), QRect(10, 10, 300, 200));
    EXPECT_TRUE(hooks.popup()->isVisible());
    EXPECT_EQ(hooks.popup()->message(), QStringLiteral("RFC inválido"));
}

TEST(WidgetHooks, pipeFiltersBecomeQtFilters) {
    // Each "description|patterns" pair becomes "description (patterns)", a ';' inside the patterns
    // becomes a space and pairs join with ";;"; the XML case shows that a filter already in Qt
    // form passes unchanged.
    EXPECT_EQ(QtFileFilter(QStringLiteral("Base de datos|*.db")), QStringLiteral("Base de datos (*.db)"));
    EXPECT_EQ(QtFileFilter(QStringLiteral("Certificado|*.cer;*.crt|Todos|*.*")),
              QStringLiteral("Certificado (*.cer *.crt);;Todos (*.*)"));
    EXPECT_EQ(QtFileFilter(QStringLiteral("XML (*.xml)")), QStringLiteral("XML (*.xml)"));
}

TEST(Guard, anExceptionEndsTheHandlerWithTheErrorBox) {
    bool after = false;
    RunGuarded([&] {
        throw DbKeyNotFound("key not found: folio");
        // Never reached: the throw ends the handler inside RunGuarded, which shows the exception's
        // text.
        after = true;
    });
    EXPECT_FALSE(after);
    EXPECT_EQ(Recorder().errors(), QStringList{QStringLiteral("key not found: folio")});

    Recorder().clear();
    int runs = 0;
    auto slot = Guarded([&] {
        ++runs;
        throw std::runtime_error("boom");
    });
    // Two calls of the same slot show that an exception does not disable it, and each call shows
    // its own box.
    slot();
    slot();
    EXPECT_EQ(runs, 2) << "the handler stays usable after an exception";
    EXPECT_EQ(Recorder().errors().size(), 2);
}

TEST(StatusPanels, aSetPanelTakesItsTextWidthPlusTheMargin) {
    TStatusPanels bar(3);
    bar.SetPanel(0, QStringLiteral("Usuario: admin"));
    // Both panels get the same text with margins 8 and 4, so their fixed widths differ by exactly
    // 4; the width also includes the frame, hence the GE check against the text plus 8.
    bar.SetPanel(1, QStringLiteral("Usuario: admin"), 4);
    const auto panels = bar.findChildren<QLabel *>();
    ASSERT_EQ(panels.size(), 3);
    EXPECT_EQ(bar.PanelText(0), QStringLiteral("Usuario: admin"));
    EXPECT_EQ(panels.at(0)->width() - panels.at(1)->width(), 4);
    const int textWidth = panels.at(0)->fontMetrics().horizontalAdvance(QStringLiteral("Usuario: admin"));
    EXPECT_GE(panels.at(0)->width(), textWidth + 8);
    EXPECT_TRUE(bar.PanelText(2).isEmpty());
    // Index 7 is out of range and reads as empty instead of failing.
    EXPECT_TRUE(bar.PanelText(7).isEmpty());
}

TEST(Welcome, closesItselfWhenItsTimeIsUp) {
    TfWelcome splash;
    EXPECT_EQ(splash.windowTitle(), QStringLiteral("Bienvenid@"));
    EXPECT_FALSE(splash.Image1->pixmap().isNull());
    EXPECT_EQ(splash.Image1->pixmap().size(), QSize(128, 128));
    EXPECT_TRUE(splash.testAttribute(Qt::WA_TranslucentBackground));
    EXPECT_TRUE(splash.windowFlags() & Qt::FramelessWindowHint);
    ASSERT_EQ(splash.timer()->interval(), 2000);

    splash.show();
    EXPECT_TRUE(splash.timer()->isActive());
    QMetaObject::invokeMethod(splash.timer(), "timeout");
    EXPECT_FALSE(splash.isVisible());
    EXPECT_FALSE(splash.timer()->isActive());
}

TEST(Welcome, execReturnsOnceItCloses) {
    TfWelcome splash;
    // exec blocks in its own event loop, so the timeout is queued with a zero-delay single shot
    // that runs inside that loop and closes the window.
    QTimer::singleShot(0, &splash, [&] { QMetaObject::invokeMethod(splash.timer(), "timeout"); });
    splash.exec();
    EXPECT_FALSE(splash.isVisible());
    EXPECT_FALSE(splash.timer()->isActive());
}
