// The panel framework without a display: the control list, mouse routing,
// frame ticks, shown parameters and resizing, all read back from the back
// buffer.
#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "platform/plug/background_controls.h"
#include "platform/plug/draw_context.h"
#include "platform/plug/igraphics.h"
#include "platform/plug/igui_resize.h"
#include "tests/gui/panel_test_support.h"

namespace tessivane {
namespace {

// Records the hooks the framework calls and fills its rectangle when drawn.
class ProbeControl : public IControl {
  public:
    // The defaults bind the probe to no parameter used in these tests and fill it with opaque
    // green. A test that tells controls apart by their pixels passes its own colour.
    explicit ProbeControl(IRect rect, int paramIndex = -1, std::uint32_t argb = 0xFF00FF00)
        : IControl(rect, paramIndex), argb_(argb) {}

    // Sets the flag inherited from IControl. onDoubleClick below doesn't look at it, so a "press"
    // logged after a double click shows that the framework chose the hook.
    void setDoubleClickAsPress(bool on) { doubleClickAsPress_ = on; }
    // Logs one line such as "press 30,30 L". Any button other than left or right is written as M,
    // and tests compare these strings exactly.
    void onPress(int x, int y, MouseButton button) override {
        events.push_back("press " + std::to_string(x) + "," + std::to_string(y) + " " +
                         (button == MouseButton::Left    ? "L"
                          : button == MouseButton::Right ? "R"
                                                         : "M"));
    }
    void onRelease(int x, int y) override {
        events.push_back("release " + std::to_string(x) + "," + std::to_string(y));
    }
    void onDoubleClick(int x, int y) override {
        events.push_back("double " + std::to_string(x) + "," + std::to_string(y));
    }
    // Fills the whole rectangle and leaves clipping to the context. Both follow-up requests are
    // made from inside the draw on purpose, to show that a tick doesn't lose what a control asks
    // for while it is being drawn.
    void draw(IDrawContext& context) override {
        ++draws;
        drawOrder->push_back(this);
        context.fillRect(rect(), argb_, 1.0);
        // Counts down so that the requests run out. With redrawsLeft at 1 the first draw asks for
        // a second, the second asks for nothing, and the ticks go idle.
        if (redrawsLeft > 0) {
            --redrawsLeft;
            requestRedraw();
        }
        // Cleared before marking, so only one draw marks the control again and the draw after it
        // leaves it clean.
        if (dirtyInDraw) {
            dirtyInDraw = false;
            markDirty();
        }
    }
    void onScale(double scale) override { scales.push_back(scale); }

    std::vector<std::string> events;
    std::vector<double> scales;
    int draws = 0;
    int redrawsLeft = 0;
    bool dirtyInDraw = false;
    // Points to the probe's own list until Gui::add redirects it to the fixture's. Probes attached
    // without add() can therefore still be drawn, but don't show up in the shared order.
    std::vector<const IControl*>* drawOrder = &ownOrder;

  private:
    std::vector<const IControl*> ownOrder;
    std::uint32_t argb_;
};

// A 100 by 80 GUI with one draw log shared by the probes made through add(). The log grows over
// all paints, so a test interested in a single paint clears it first.
class Gui : public ::testing::Test {
  protected:
    Gui() : graphics(100, 80) {}

    ProbeControl& add(IRect rect, int paramIndex = -1, std::uint32_t argb = 0xFF00FF00) {
        auto control = std::make_unique<ProbeControl>(rect, paramIndex, argb);
        control->drawOrder = &drawOrder;
        // Taken before the move, which leaves `control` null. The probe itself stays where it is,
        // owned by `graphics`, so the reference remains usable in the test.
        ProbeControl& ref = *control;
        graphics.attachControl(std::move(control));
        return ref;
    }

    IGraphics graphics;
    std::vector<const IControl*> drawOrder;
};

// --- control list -------------------------------------------------------------

TEST_F(Gui, BackgroundsGoToTheFrontOfTheList) {
    // The returned index is the position at that moment, not a lasting id: the two backgrounds
    // attached below push this probe from 0 to 2.
    const int first = graphics.attachControl(std::make_unique<ProbeControl>(IRect{60, 60, 70, 70}));
    EXPECT_EQ(first, 0);
    graphics.attachBackground(3, 2,
                              [] { return std::make_shared<const Bitmap>(3, 2, 0xFFFF0000); });
    // Also goes to the very front, ahead of the picture attached before it. The list becomes
    // colour 0, picture 1, probe 2, so the colour is drawn first and the picture covers it.
    graphics.attachPanelBackground(0xFF000080);
    EXPECT_EQ(graphics.attachControl(std::make_unique<ProbeControl>(IRect{})), 3);

    auto* colour = graphics.controlAs<IPanelControl>(0);
    auto* picture = graphics.controlAs<IBitmapControl>(1);
    ASSERT_NE(colour, nullptr);
    ASSERT_NE(picture, nullptr);
    EXPECT_EQ(colour->rect(), (IRect{0, 0, 100, 80}));
    EXPECT_EQ(picture->rect(), (IRect{0, 0, 3, 2}));
    EXPECT_NE(graphics.controlAs<ProbeControl>(2), nullptr);
    // The list holds indices 0 to 3, so 4 is the first one past the end. Lookups outside the range
    // give null on either side.
    EXPECT_EQ(graphics.controlAt(4), nullptr);
    EXPECT_EQ(graphics.controlAt(-1), nullptr);

    graphics.onFrameTick();
    const Bitmap& pixels = graphics.backBuffer();
    // The picture is 3 by 2, so (2,1) is its last pixel and (3,1) is the first one to its right,
    // where the colour shows.
    EXPECT_EQ(pixels.at(2, 1), 0xFFFF0000u);  // the picture over the colour
    EXPECT_EQ(pixels.at(3, 1), 0xFF000080u);
    EXPECT_EQ(pixels.at(65, 65), 0xFF00FF00u);
}

// --- mouse --------------------------------------------------------------------

TEST_F(Gui, APressCapturesTheLastVisibleControlUnderThePointer) {
    // The two visible probes overlap from 25 to 50, so (30,30) lies in both and the one attached
    // later wins, while (10,10) lies only in `under`. The hidden probe is last in the list and
    // covers everything, yet must be passed over.
    ProbeControl& under = add({0, 0, 50, 50});
    ProbeControl& over = add({25, 25, 75, 75});
    ProbeControl& hidden = add({0, 0, 100, 80});
    hidden.setHidden(true);

    graphics.onMouseDown(30, 30, MouseButton::Left);
    graphics.onMouseUp(90, 70);  // released far away: still the captured control's
    graphics.onMouseDown(10, 10, MouseButton::Right);
    graphics.onMouseUp(10, 10);

    EXPECT_EQ(over.events, (std::vector<std::string>{"press 30,30 L", "release 90,70"}));
    EXPECT_EQ(under.events, (std::vector<std::string>{"press 10,10 R", "release 10,10"}));
    EXPECT_TRUE(hidden.events.empty());
}

TEST_F(Gui, HitTestingUsesTheHitRectangleWithExclusiveEdges) {
    ProbeControl& control = add({10, 10, 20, 20});
    control.setHitRect({10, 10, 15, 15});
    // x = 15 is inside the control's rectangle, 10 to 20, but on the right edge of its hit
    // rectangle, which no longer counts. (14,14) is the last pixel that does.
    graphics.onMouseDown(15, 10, MouseButton::Left);
    graphics.onMouseDown(14, 14, MouseButton::Middle);
    EXPECT_EQ(control.events, (std::vector<std::string>{"press 14,14 M"}));
}

TEST_F(Gui, AClickOutsideEveryControlReachesNone) {
    ProbeControl& control = add({0, 0, 10, 10});
    graphics.onMouseDown(50, 50, MouseButton::Left);
    // This point is inside the control, but the press at (50,50) captured nothing. A release goes
    // to the captured control, not to whichever one is under the pointer.
    graphics.onMouseUp(5, 5);
    graphics.onMouseDoubleClick(50, 50);
    EXPECT_TRUE(control.events.empty());
}

// onMouseDoubleClick carries no button, so a double click turned into a press arrives as a left
// press. In both forms it captures the control, and the next release follows.
TEST_F(Gui, ADoubleClickIsAPressOnlyForControlsThatAskForIt) {
    ProbeControl& plain = add({0, 0, 10, 10});
    ProbeControl& asPress = add({20, 0, 30, 10});
    asPress.setDoubleClickAsPress(true);

    graphics.onMouseDoubleClick(5, 5);
    graphics.onMouseUp(40, 40);  // the double click captured it too
    graphics.onMouseDoubleClick(25, 5);
    graphics.onMouseUp(60, 60);

    EXPECT_EQ(plain.events, (std::vector<std::string>{"double 5,5", "release 40,40"}));
    EXPECT_EQ(asPress.events, (std::vector<std::string>{"press 25,5 L", "release 60,60"}));
}

// --- frame ticks ------------------------------------------------------------------

TEST_F(Gui, TheFirstTickDrawsEverythingInListOrderAndAnIdleTickNothing) {
    ProbeControl& a = add({0, 0, 10, 10});
    ProbeControl& b = add({5, 5, 30, 20});
    // Controls are dirty from the moment they are attached, without any mark. The area returned
    // below is the rectangle around both: {0,0,10,10} and {5,5,30,20} give {0,0,30,20}.
    EXPECT_TRUE(graphics.hasDirtyControls());
    EXPECT_EQ(graphics.onFrameTick(), (IRect{0, 0, 30, 20}));
    EXPECT_EQ(drawOrder, (std::vector<const IControl*>{&a, &b}));

    EXPECT_FALSE(graphics.hasDirtyControls());
    EXPECT_TRUE(graphics.onFrameTick().isEmpty());
    EXPECT_EQ(a.draws + b.draws, 2);
}

TEST_F(Gui, ATickRepaintsTheDirtyAreaWithEveryControlMeetingIt) {
    ProbeControl& background = add({0, 0, 100, 80}, -1, 0xFF000000);
    ProbeControl& left = add({0, 0, 20, 20}, -1, 0xFFFF0000);
    ProbeControl& right = add({50, 0, 70, 20}, -1, 0xFF0000FF);
    graphics.onFrameTick();
    // Drops the entries of the first whole paint, so the order checked below is that of the second
    // tick alone.
    drawOrder.clear();

    left.markDirty();
    EXPECT_EQ(graphics.onFrameTick(), (IRect{0, 0, 20, 20}));
    EXPECT_EQ(drawOrder, (std::vector<const IControl*>{&background, &left}));
    EXPECT_EQ(right.draws, 1);
    // The background was drawn clipped to the dirty area only.
    EXPECT_EQ(graphics.backBuffer().at(55, 5), 0xFF0000FFu);
}

// The mark and the request add up instead of merging: one tick serves the mark, the next serves
// the request, the third is idle. With the first paint that makes three draws.
TEST_F(Gui, AMarkWithARedrawRequestIsDrawnOnTwoTicks) {
    ProbeControl& control = add({0, 0, 10, 10});
    graphics.onFrameTick();
    control.markDirty();
    control.requestRedraw();
    EXPECT_FALSE(graphics.onFrameTick().isEmpty());
    EXPECT_FALSE(graphics.onFrameTick().isEmpty());
    EXPECT_TRUE(graphics.onFrameTick().isEmpty());
    EXPECT_EQ(control.draws, 3);
}

TEST_F(Gui, ARedrawRequestedWhileDrawingIsDrawnOnTheNextTick) {
    ProbeControl& control = add({0, 0, 10, 10});
    control.redrawsLeft = 1;
    EXPECT_FALSE(graphics.onFrameTick().isEmpty());
    EXPECT_FALSE(graphics.onFrameTick().isEmpty());
    EXPECT_TRUE(graphics.onFrameTick().isEmpty());
    EXPECT_EQ(control.draws, 2);
}

// The mark made inside draw() has to outlive the tick that is drawing. If the tick cleared the
// flag after calling draw(), the mark would be lost and the second draw would never come.
TEST_F(Gui, MarkingDirtyWhileDrawingHoldsForTheNextTick) {
    ProbeControl& control = add({0, 0, 10, 10});
    control.dirtyInDraw = true;
    graphics.onFrameTick();
    EXPECT_TRUE(control.isDirty());
    graphics.onFrameTick();
    EXPECT_FALSE(control.isDirty());
    EXPECT_EQ(control.draws, 2);
}

TEST_F(Gui, HiddenAndInvisibleControlsNeverKeepTheGuiBusy) {
    ProbeControl& hidden = add({0, 0, 10, 10});
    hidden.setHidden(true);
    // Zero width, from 100 to 100. The next probe has a real size but starts at y = 90, below the
    // 80 rows of the GUI. Neither has a pixel to draw, so their initial dirtiness must not count.
    ProbeControl& empty = add({100, 0, 100, 80});
    ProbeControl& offGui = add({0, 90, 100, 95});
    EXPECT_TRUE(graphics.onFrameTick().isEmpty());
    EXPECT_FALSE(graphics.hasDirtyControls());
    EXPECT_EQ(hidden.draws + empty.draws + offGui.draws, 0);

    // Showing the control again is enough to get it drawn; the test adds no mark of its own.
    hidden.setHidden(false);
    EXPECT_EQ(graphics.onFrameTick(), (IRect{0, 0, 10, 10}));
    EXPECT_EQ(hidden.draws, 1);
}

TEST_F(Gui, TheRepaintedAreaStaysInsideTheBackBuffer) {
    add({90, 70, 120, 100});
    EXPECT_EQ(graphics.onFrameTick(), (IRect{90, 70, 100, 80}));
}

// --- painting now ------------------------------------------------------------------

// Between ticks only the marked control's area is drawn: a control dirty
// elsewhere waits for its tick, and one reaching outside the area is drawn
// inside it yet stays dirty for the rest.
TEST_F(Gui, PaintingNowDrawsTheMarkedAreaAndLeavesTheRestForTheTick) {
    ProbeControl& under = add({0, 0, 40, 40}, -1, 0xFF000080);
    ProbeControl& marked = add({10, 10, 20, 20}, -1, 0xFFFF0000);
    ProbeControl& elsewhere = add({60, 0, 70, 10});
    // Uses up the initial dirtiness before the listener is set, so what is heard and drawn below
    // comes only from the three marks.
    graphics.onFrameTick();
    std::vector<IRepaint> heard;
    graphics.setDirtyListener([&heard](IRepaint when) { heard.push_back(when); });
    drawOrder.clear();

    under.markDirty();
    elsewhere.markDirty();
    marked.markDirtyNow();
    EXPECT_EQ(heard, (std::vector<IRepaint>{IRepaint::AtNextTick, IRepaint::AtNextTick,
                                            IRepaint::AtOnce}));
    // `under` takes part because it meets the marked area and lies beneath it. It is drawn first
    // and `marked` goes over it, which is why (15,15) ends up red.
    EXPECT_EQ(graphics.onPaintNow(), (IRect{10, 10, 20, 20}));
    EXPECT_EQ(drawOrder, (std::vector<const IControl*>{&under, &marked}));
    EXPECT_EQ(graphics.backBuffer().at(15, 15), 0xFFFF0000u);
    EXPECT_FALSE(marked.isDirty());
    EXPECT_TRUE(under.isDirty());
    EXPECT_TRUE(elsewhere.isDirty());
    EXPECT_TRUE(graphics.onPaintNow().isEmpty());

    // The rectangle around what is still dirty: {0,0,40,40} from `under` and {60,0,70,10} from
    // `elsewhere` give {0,0,70,40}.
    EXPECT_EQ(graphics.onFrameTick(), (IRect{0, 0, 70, 40}));
    EXPECT_FALSE(graphics.hasDirtyControls());
}

// Nothing is drawn twice: a tick that came first drew the marked control, and
// while resizing the fill covers everything.
TEST_F(Gui, PaintingNowDrawsNothingATickDrewOrTheResizingFillCovers) {
    ProbeControl& control = add({0, 0, 10, 10});
    graphics.onFrameTick();
    // The tick comes before the immediate paint here and takes over its work, so onPaintNow finds
    // nothing left to draw.
    control.markDirtyNow();
    graphics.onFrameTick();
    EXPECT_TRUE(graphics.onPaintNow().isEmpty());

    graphics.setResizing(true);
    graphics.onFrameTick();
    control.markDirtyNow();
    EXPECT_TRUE(graphics.onPaintNow().isEmpty());
    // One draw from the first tick and one from the tick after markDirtyNow. While resizing,
    // neither the tick nor the immediate paint calls draw().
    EXPECT_EQ(control.draws, 2);
    EXPECT_TRUE(testing::allPixelsAre(graphics.backBuffer(), {0, 0, 100, 80}, kResizingFillArgb));
}

// --- parameters -------------------------------------------------------------------

TEST_F(Gui, ShowingAChangedParameterRedrawsItsControlsForTwoTicks) {
    ProbeControl& bound = add({0, 0, 10, 10}, 7);
    ProbeControl& other = add({20, 0, 30, 10}, 8);
    graphics.onFrameTick();

    // Reaches controls by their parameter index, so only the probe bound to 7 takes the value. The
    // change is good for two ticks, which with the first paint makes three draws.
    graphics.showParameter(7, 1.0);
    EXPECT_EQ(bound.value(), 1.0);
    EXPECT_EQ(other.value(), 0.0);
    graphics.onFrameTick();
    graphics.onFrameTick();
    EXPECT_TRUE(graphics.onFrameTick().isEmpty());
    EXPECT_EQ(bound.draws, 3);

    graphics.showParameter(7, 1.0);  // unchanged
    EXPECT_FALSE(graphics.hasDirtyControls());
}

// --- size and scale -----------------------------------------------------------------

TEST_F(Gui, ResizingReplacesTheBackBufferTellsTheHostAndRepaintsAll) {
    ProbeControl& control = add({0, 0, 10, 10});
    // Leaves the control clean, so the dirty flag checked at the end can only come from the
    // resize.
    graphics.onFrameTick();
    std::vector<std::pair<int, int>> hostSizes;
    graphics.setHostResizeCallback([&](int w, int h) { hostSizes.emplace_back(w, h); });

    graphics.resizeWindow(60, 40);
    EXPECT_EQ(graphics.width(), 60);
    EXPECT_EQ(graphics.height(), 40);
    EXPECT_EQ(graphics.backBuffer().width, 60);
    EXPECT_EQ(graphics.backBuffer().height, 40);
    EXPECT_EQ(hostSizes, (std::vector<std::pair<int, int>>{{60, 40}}));
    EXPECT_TRUE(control.isDirty());
}

TEST_F(Gui, RescalingTruncatesEveryRectangleAndCallsOnScale) {
    ProbeControl& up = add({99, 186, 156, 217});
    graphics.onFrameTick();
    graphics.rescale(1.5);
    // 99 * 1.5 = 148.5 becomes 148 and 217 * 1.5 = 325.5 becomes 325, while 279 and 234 are exact.
    EXPECT_EQ(up.rect(), (IRect{148, 279, 234, 325}));
    EXPECT_EQ(up.hitRect(), up.rect());
    EXPECT_EQ(up.baseRect(), (IRect{99, 186, 156, 217}));
    EXPECT_EQ(up.scales, (std::vector<double>{1.5}));
    EXPECT_TRUE(up.isDirty());
    EXPECT_DOUBLE_EQ(graphics.scale(), 1.5);

    // Returns to the exact rectangle because scaling starts from baseRect. Going back from the
    // truncated 148 would give 98 instead of 99.
    graphics.rescale(1.0);
    EXPECT_EQ(up.rect(), up.baseRect());
}

// Each whole paint draws the picture itself, the double-size picture when
// the scale wants exactly its size, or a resampling of the right one, and
// holds none of them afterwards. The double-size picture is asked for only
// above scale 1 on the screen; without one, the picture is enlarged.
TEST_F(Gui, AWholePaintDrawsThePictureOrItsDoubleSizeAndKeepsNeither) {
    // The width follows density alone: rescale() leaves the back buffer's size as it is, so it is
    // 4 pixels at density 1 and 8 at density 2. Which picture is asked for depends on scale times
    // density, so scale 1 at density 2 already wants the double size.
    const struct {
        double scale;
        double density;
        bool hasDoubleSize;
        int pictureAsks;  // in this paint
        int doubleAsks;
        int width;           // of the painted pixels
        std::uint32_t argb;  // red from the picture, green from the double size
    } steps[] = {
        {1.0, 1.0, true, 1, 0, 4, 0xFFFF0000},  {2.0, 1.0, true, 0, 1, 4, 0xFF00FF00},
        {1.5, 1.0, true, 0, 1, 4, 0xFF00FF00},  {1.0, 2.0, true, 0, 1, 8, 0xFF00FF00},
        {2.0, 2.0, true, 0, 1, 8, 0xFF00FF00},  {1.0, 1.0, false, 1, 0, 4, 0xFFFF0000},
        {2.0, 1.0, false, 1, 0, 4, 0xFFFF0000}, {1.0, 2.0, false, 1, 0, 8, 0xFFFF0000},
    };
    for (const auto& step : steps) {
        const std::string at = std::to_string(step.scale) + " x " + std::to_string(step.density) +
                               (step.hasDoubleSize ? "" : " without a double size");
        // The counters are declared before `gui` because the sources it keeps refer to them and
        // run later, during the tick.
        int pictureAsks = 0;
        int doubleAsks = 0;
        IGraphics gui(4, 2);
        // Stays an empty function when the step has no double size. The GUI must then fall back to
        // the plain picture, which shows as red.
        BitmapSource doubled;
        if (step.hasDoubleSize) {
            doubled = [&] {
                ++doubleAsks;
                return std::make_shared<const Bitmap>(8, 4, 0xFF00FF00);
            };
        }
        gui.attachBackground(
            4, 2,
            [&] {
                ++pictureAsks;
                return std::make_shared<const Bitmap>(4, 2, 0xFFFF0000);
            },
            doubled);
        gui.setDeviceScale(step.density);
        gui.rescale(step.scale);
        // Setting the density and the scale asks for no picture. Only the paint does, so changing
        // both before a tick costs a single decode.
        EXPECT_EQ(pictureAsks + doubleAsks, 0) << at;
        gui.onFrameTick();
        EXPECT_EQ(pictureAsks, step.pictureAsks) << at;
        EXPECT_EQ(doubleAsks, step.doubleAsks) << at;
        EXPECT_EQ(gui.backBuffer().width, step.width) << at;
        EXPECT_EQ(gui.backBuffer().at(step.width - 1, 1), step.argb) << at;
        EXPECT_EQ(gui.controlAs<IBitmapControl>(0)->shownBitmap(), nullptr) << at;
    }
}

// --- painting into the host's pixels ---------------------------------------------

PixelTarget targetOver(Bitmap& pixels) {
    // Rows are packed without gaps at 4 bytes a pixel. The target only points into `pixels`, so
    // the bitmap must outlive the paint and keep its size meanwhile.
    return {pixels.pixels.data(), pixels.width, pixels.height, pixels.width * 4};
}

// The host's pixels are kept between paints, so each dirty control is named
// by itself and only those areas are drawn: what lies between two far-apart
// controls is left as the host holds it.
TEST_F(Gui, PaintingDirectlyNamesEachDirtyControlAndDrawsOnlyThere) {
    // A colour none of the probes draws, so wherever it survives, nothing was painted.
    constexpr std::uint32_t kUntouched = 0xFF123456;
    add({0, 0, 100, 80}, -1, 0xFF000000);
    ProbeControl& left = add({0, 0, 20, 20}, -1, 0xFFFF0000);
    ProbeControl& right = add({70, 50, 90, 70}, -1, 0xFF0000FF);
    // From here on there is no back buffer. A tick only gathers the dirty rectangles, and
    // paintInto draws them and clears the marks.
    graphics.paintDirectly();
    EXPECT_TRUE(graphics.backBuffer().isEmpty());
    Bitmap first(100, 80, kUntouched);
    graphics.onFrameTick();
    graphics.paintInto(targetOver(first), graphics.dirtyRects());
    ASSERT_FALSE(graphics.hasDirtyControls());

    const struct {
        const char* what;
        std::vector<ProbeControl*> marked;
        std::vector<IRect> named;
    } cases[] = {
        {"one control", {&left}, {{0, 0, 20, 20}}},
        {"two far apart", {&left, &right}, {{0, 0, 20, 20}, {70, 50, 90, 70}}},
    };
    for (const auto& c : cases) {
        for (ProbeControl* control : c.marked) {
            control->markDirty();
        }
        graphics.onFrameTick();
        EXPECT_EQ(graphics.dirtyRects(), c.named) << c.what;
        // Still dirty until the host's paint has drawn them.
        EXPECT_TRUE(graphics.hasDirtyControls()) << c.what;
        // Fresh pixels for each case, so they show only what this one paint drew.
        Bitmap pixels(100, 80, kUntouched);
        graphics.paintInto(targetOver(pixels), graphics.dirtyRects());
        EXPECT_FALSE(graphics.hasDirtyControls()) << c.what;
        EXPECT_EQ(pixels.at(5, 5), 0xFFFF0000u) << c.what;
        // This point lies between the two controls, inside a rectangle drawn around both. Had the
        // areas been merged, the background would have painted it black.
        EXPECT_EQ(pixels.at(40, 30), kUntouched) << c.what;
        EXPECT_EQ(pixels.at(75, 55), c.marked.size() == 2 ? 0xFF0000FFu : kUntouched) << c.what;
    }
}

// A picture given as a source is decoded for a paint that needs more of it
// than the patches kept under the controls above it, and let go afterwards.
TEST_F(Gui, ThePictureOnDemandKeepsOnlyThePatchesUnderTheControls) {
    Bitmap stripes(100, 80);
    for (int y = 0; y < 80; ++y) {
        for (int x = 0; x < 100; ++x) {
            // Every pixel gets its own value, since y stays below 256: (12,34) becomes 0xFF000C22.
            // A patch kept or drawn at the wrong place would therefore show.
            stripes.at(x, y) = 0xFF000000u | static_cast<std::uint32_t>(x * 256 + y);
        }
    }
    int decodes = 0;
    graphics.attachBackground(100, 80,
                              [&] {
                                  ++decodes;
                                  return std::make_shared<const Bitmap>(stripes);
                              },
                              {});
    ProbeControl& over = add({10, 10, 30, 20}, -1, 0x00000000);  // draws nothing of its own
    add({60, 40, 70, 60}, -1, 0x00000000);
    graphics.paintDirectly();
    Bitmap pixels(100, 80, 0);
    graphics.onFrameTick();
    graphics.paintInto(targetOver(pixels), graphics.dirtyRects());
    const auto& picture = *graphics.controlAs<IBitmapControl>(0);
    EXPECT_EQ(decodes, 1);
    EXPECT_EQ(pixels, stripes);
    EXPECT_EQ(picture.shownBitmap(), nullptr);
    // Two patches of 200 pixels each, 20 by 10 and 10 by 20, at 4 bytes a pixel: 1600 bytes for
    // the two controls.
    EXPECT_EQ(picture.patchBytes(), (20 * 10 + 10 * 20) * 4u);
    // Packed, they take less than the pixels under the two controls.
    EXPECT_TRUE(graphics.hasUnpackedPictures());
    // Packing happens on this call, not as part of the paint. The steps below then read the packed
    // patches, so their pixel checks also prove that packing loses nothing.
    graphics.packPictures();
    EXPECT_FALSE(graphics.hasUnpackedPictures());
    EXPECT_GT(picture.patchBytes(), 0u);
    EXPECT_LT(picture.patchBytes(), (20 * 10 + 10 * 20) * 4u);

    // The first two areas lie within one patch and decode nothing. The third also takes in picture
    // between the controls, and the fourth has no control above it, so each of them costs one
    // decode.
    const struct {
        const char* what;
        IRect area;
        int decodes;  // in all, after painting the area
    } steps[] = {
        {"a control's own area", {10, 10, 30, 20}, 1},
        {"part of a control's area", {12, 12, 15, 15}, 1},
        {"both controls' areas together", {10, 10, 70, 60}, 2},
        {"plain picture", {80, 0, 90, 5}, 3},
    };
    for (const auto& step : steps) {
        Bitmap again(100, 80, 0);
        // The area is handed over directly; no control has to be marked dirty for it to be
        // painted.
        graphics.paintInto(targetOver(again), {step.area});
        EXPECT_EQ(decodes, step.decodes) << step.what;
        EXPECT_EQ(picture.shownBitmap(), nullptr) << step.what;
        for (int y = step.area.top; y < step.area.bottom; ++y) {
            for (int x = step.area.left; x < step.area.right; ++x) {
                ASSERT_EQ(again.at(x, y), stripes.at(x, y)) << step.what << " " << x << "," << y;
            }
        }
    }
    // The whole paint and the first three steps. The last area, 80 to 90 across, doesn't meet this
    // control.
    EXPECT_EQ(over.draws, 4);
}

}  // namespace
}  // namespace tessivane
