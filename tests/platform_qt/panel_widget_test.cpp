// The widget that shows the panel: a new screen image reaches the screen at
// once, whether or not frame ticks are running, and the ticks go on for
// whatever still needs them.
#include <gtest/gtest.h>

#include <thread>

#include <QBackingStore>
#include <QCoreApplication>
#include <QImage>
#include <QPaintEvent>
#include <QPainter>
#include <QPicture>
#include <QRegion>
#include <QtTest/QTest>

#include "gui/panel.h"
#include "gui/panel_layout.h"
#include "platform/qt/panel_widget.h"

namespace tessivane {
namespace {

// An hour between frame ticks: in a test none fires on its own, so whatever
// is painted got there without waiting for one.
constexpr int kTicksNeverComeMs = 3'600'000;
constexpr QPoint kProgramKeyCentre{127, 68};  // a hold key: it needs every tick while held

// Collects the area Qt has the widget paint.
class RecordingPanelWidget : public PanelWidget {
  public:
    using PanelWidget::PanelWidget;
    QRegion painted;

  protected:
    void paintEvent(QPaintEvent* event) override {
        painted += event->region();
        PanelWidget::paintEvent(event);
    }
};

// A panel on the screen with its first frame shown.
struct ShownPanel {
    ShownPanel() : widget(panel.graphics(), nullptr, kTicksNeverComeMs) {
        widget.show();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(&widget));
        EXPECT_TRUE(QTest::qWaitFor([this] { return !panel.graphics().hasDirtyControls(); }, 5000));
        QCoreApplication::processEvents();
        widget.painted = QRegion();
    }

    Panel panel{PanelActions{}};
    RecordingPanelWidget widget;
};

// The pixel as the window's retained pixels hold it: the widget draws there
// and keeps no copy of its own.
std::uint32_t shownPixel(const ShownPanel& shown, QPoint at) {
    QBackingStore* store = shown.widget.backingStore();
    const auto* image =
        store != nullptr ? dynamic_cast<const QImage*>(store->paintDevice()) : nullptr;
    if (image == nullptr) {
        ADD_FAILURE() << "the window's backing store holds no image";
        return 0;
    }
    const QPoint inWindow = shown.widget.mapTo(shown.widget.window(), at);
    return image->pixel(inWindow * image->devicePixelRatio());
}

bool showsWhiteScreen(const ShownPanel& shown) {
    const QRect lcd(kScreenDisplayRect.left, kScreenDisplayRect.top, kScreenDisplayRect.width(),
                    kScreenDisplayRect.height());
    return (QRegion(lcd) - shown.widget.painted).isEmpty() &&
           shownPixel(shown, {200, 380}) == kOpaqueWhite;
}

TEST(PanelWidgetPaint, ANewScreenImageIsPaintedWithoutWaitingForAFrameTick) {
    const struct {
        const char* what;
        bool keyHeld;  // keeps the ticks running, so the image cannot ride on their start
    } cases[] = {
        {"an idle panel", false},
        {"a key held down", true},
    };
    for (const auto& c : cases) {
        ShownPanel shown;
        if (c.keyHeld) {
            QTest::mousePress(&shown.widget, Qt::LeftButton, Qt::NoModifier, kProgramKeyCentre);
            QCoreApplication::sendPostedEvents();
            ASSERT_TRUE(shown.widget.isTicking()) << c.what;
        }
        ScreenBitmapDisplay* display = &shown.panel.screenDisplay();
        std::thread receiver([display] {
            display->installImage(ScreenImage{Bitmap(240, 64, kOpaqueWhite), 240, 64, 1});
        });
        receiver.join();
        EXPECT_TRUE(QTest::qWaitFor([&] { return showsWhiteScreen(shown); }, 5000)) << c.what;
        // The held key still counts its frames on the ticks.
        EXPECT_EQ(shown.widget.isTicking(), c.keyHeld) << c.what;
        if (c.keyHeld) {
            QTest::mouseRelease(&shown.widget, Qt::LeftButton, Qt::NoModifier, kProgramKeyCentre);
        }
    }
}

// A device other than the window's own image (here a recording, played back
// afterwards) has each area drawn into pixels of its own and copied in: the
// same pixels as the window shows, where each area falls.
TEST(PanelWidgetPaint, APaintOnAnotherDeviceGivesWhatTheWindowShows) {
    ShownPanel shown;
    QPicture recording;
    const QRegion areas = QRegion(100, 40, 80, 60) + QRegion(180, 360, 60, 40);
    // Placed where they lie in the widget: render moves the region's corner to the offset.
    shown.widget.render(&recording, areas.boundingRect().topLeft(), areas);
    QImage played(shown.widget.size(), QImage::Format_ARGB32_Premultiplied);
    played.fill(Qt::transparent);
    QPainter painter(&played);
    painter.drawPicture(0, 0, recording);
    painter.end();
    const struct {
        const char* what;
        QPoint at;
        bool drawn;
    } points[] = {
        {"the picture", {105, 95}, true},
        {"a key", kProgramKeyCentre, true},
        {"the screen", {200, 380}, true},
        {"outside both areas", {10, 10}, false},
    };
    for (const auto& point : points) {
        if (point.drawn) {
            EXPECT_EQ(played.pixel(point.at), shownPixel(shown, point.at)) << point.what;
        } else {
            EXPECT_EQ(qAlpha(played.pixel(point.at)), 0) << point.what;
        }
    }
}

}  // namespace
}  // namespace tessivane
