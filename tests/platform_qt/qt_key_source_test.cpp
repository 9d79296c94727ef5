// Key events of the program's own windows, through the application-wide
// filter, on Qt's offscreen platform.
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include <QApplication>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <QVBoxLayout>
#include <QWidget>
#include <QWindow>
#include <QtTest/QTest>

#include "platform/qt/qt_key_source.h"
#include "tests/platform_qt/recording_key_sink.h"

namespace tessivane::testing {
namespace {

bool waitUntil(const std::function<bool()>& condition) {
    return QTest::qWaitFor(condition, 15000);
}

// A shown, active window whose focus sits on a child, so that a key event
// passes the filter at the window, the child and the window's widget.
class QtKeySourceTest : public ::testing::Test {
  protected:
    void SetUp() override {
        auto* layout = new QVBoxLayout(&window_);
        field_ = new QLineEdit(&window_);
        layout->addWidget(field_);
        window_.show();
        window_.activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(&window_));
        field_->setFocus();
        ASSERT_TRUE(waitUntil([&] { return field_->hasFocus(); }));
        sink_.clear();
    }

    QWindow* window() { return window_.windowHandle(); }

    RecordingKeySink sink_;
    QtKeySource source_{sink_};
    QWidget window_;
    QLineEdit* field_ = nullptr;
};

TEST_F(QtKeySourceTest, KeyCountsOnceWithTheKeypadTold) {
    QTest::keyPress(window(), Qt::Key_5, Qt::KeypadModifier);
    QTest::keyRelease(window(), Qt::Key_5, Qt::KeypadModifier);
    QTest::keyClick(window(), Qt::Key_5);
    EXPECT_EQ(sink_.calls(), (Calls{down(0x65), up(0x65), down(0x35), up(0x35)}));
}

TEST_F(QtKeySourceTest, AutoRepeatGivesNothing) {
    QTest::keyPress(window(), Qt::Key_Minus);
    for (auto type : {QEvent::KeyRelease, QEvent::KeyPress}) {
        QKeyEvent repeat(type, Qt::Key_Minus, Qt::NoModifier, QStringLiteral("-"), true);
        QCoreApplication::sendEvent(window(), &repeat);
    }
    QTest::keyRelease(window(), Qt::Key_Minus);
    EXPECT_EQ(sink_.calls(), (Calls{down(0xBD), up(0xBD)}));
}

// A busy program reads X11's repeat of a held key, a release and a press
// with one timestamp, apart, and Qt no longer flags them.
TEST(QtKeySourceRepeatTest, AnX11RepeatReadApartIsNoNewPress) {
    QWidget widget;
    widget.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&widget));
    RecordingKeySink sink;
    QtKeySource source(sink, true);
    auto send = [&](QEvent::Type type, quint64 timestamp) {
        QKeyEvent event(type, Qt::Key_5, Qt::KeypadModifier);
        event.setTimestamp(timestamp);
        QCoreApplication::sendEvent(widget.windowHandle(), &event);
    };
    send(QEvent::KeyPress, 100);
    send(QEvent::KeyRelease, 600);
    send(QEvent::KeyPress, 600);
    send(QEvent::KeyRelease, 700);
    send(QEvent::KeyPress, 900);
    EXPECT_EQ(sink.calls(), (Calls{down(0x65), up(0x65), RecordingKeySink::call("repeat", 0x65),
                                   up(0x65), down(0x65)}));
}

TEST_F(QtKeySourceTest, NotFeedingPassesNothingAndEachSwitchReleasesAll) {
    source_.setFeeding(false);
    QTest::keyClick(window(), Qt::Key_A);
    source_.setFeeding(false);
    source_.setFeeding(true);
    QTest::keyClick(window(), Qt::Key_A);
    EXPECT_EQ(sink_.calls(), (Calls{"release", "release", down(0x41), up(0x41)}));
}

TEST_F(QtKeySourceTest, KeyEventsStillReachTheWidgets) {
    QTest::keyClick(window(), Qt::Key_A);
    EXPECT_EQ(field_->text(), QStringLiteral("a"));
}

// The offscreen platform makes a shown window active but never takes the
// activation back (hiding or closing the window leaves the application
// active), so the loss comes as the event the platform would send.
TEST_F(QtKeySourceTest, ActivationIsFollowedAndLosingItReleasesAll) {
    EXPECT_EQ(QGuiApplication::applicationState(), Qt::ApplicationActive);
    EXPECT_TRUE(source_.isApplicationActive());
    EXPECT_TRUE(QtKeySource(sink_).isApplicationActive()) << "a source made while active";

    QApplicationStateChangeEvent inactive(Qt::ApplicationInactive);
    QCoreApplication::sendEvent(qApp, &inactive);
    EXPECT_FALSE(source_.isApplicationActive());
    EXPECT_EQ(sink_.calls(), (Calls{"release"}));

    QApplicationStateChangeEvent active(Qt::ApplicationActive);
    QCoreApplication::sendEvent(qApp, &active);
    EXPECT_TRUE(source_.isApplicationActive());
    EXPECT_EQ(sink_.calls(), (Calls{"release"}));
}

TEST(QtKeySourceLifetimeTest, GoneSourceSeesNoMoreEvents) {
    RecordingKeySink sink;
    QWidget window;
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    { QtKeySource source(sink); }
    QTest::keyClick(window.windowHandle(), Qt::Key_A);
    EXPECT_EQ(sink.calls(), Calls{});
}

}  // namespace
}  // namespace tessivane::testing
