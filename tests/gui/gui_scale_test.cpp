// GUI scaling on the whole panel: the corner handle, dragging and double
// clicking it, GuiScale.ini, and every control at its scaled place.
#include <gtest/gtest.h>

#include <atomic>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <optional>
#include <sstream>
#include <string>
#include <thread>

#include "gui/display_checkbox.h"
#include "gui/gui_scale_file.h"
#include "gui/load_bitmap.h"
#include "gui/panel_layout.h"
#include "gui/screen_display.h"
#include "platform/ini_profile.h"
#include "platform/plug/background_controls.h"
#include "platform/plug/igui_resize.h"
#include "protocol/key_table.h"
#include "resources/embedded_resources.h"
#include "tests/gui/built_panel_fixture.h"
#include "tests/gui/panel_test_support.h"
#include "tests/support/hostile_files.h"
#include "tests/support/locale_in_use.h"
#include "tests/support/unprivileged.h"

namespace tessivane {
namespace {

using testing::centreX;
using testing::centreY;

// The stored text stays readable by the test after the add-on took the store.
class SharedScaleStore : public GuiScaleStore {
  public:
    explicit SharedScaleStore(std::shared_ptr<std::optional<std::string>> text)
        : text_(std::move(text)) {}
    std::optional<std::string> loadScaleText() override { return *text_; }
    void saveScale(double scale) override { *text_ = formatGuiScale(scale); }

  private:
    std::shared_ptr<std::optional<std::string>> text_;
};

// Made before the panel: the add-on reads the stored scale when it is built.
struct StoredScale {
    std::shared_ptr<std::optional<std::string>> stored =
        std::make_shared<std::optional<std::string>>();
};

class ScaledPanel : public ::testing::Test, protected StoredScale, public testing::BuiltPanelBase {
  protected:
    ScaledPanel() : BuiltPanelBase(std::make_unique<SharedScaleStore>(stored)) {}

    IPlugGUIResize& resize() { return *gui->guiResize(); }
    std::pair<int, int> guiSize() const { return {gui->width(), gui->height()}; }
    void storeAndApply(const std::string& text) {
        *stored = text;
        resize().applyScaleAgain();
    }
    void drag(int fromX, int fromY, int toX, int toY) {
        gui->onMouseDown(fromX, fromY, MouseButton::Left);
        gui->onMouseMove(toX, toY);
        gui->onMouseUp(toX, toY);
    }
    const IRect& keyAreaRect(int keyIndex) {
        return gui->controlAt(kFirstKeyAreaControl + keyIndex)->hitRect();
    }
};

TEST_F(ScaledPanel, NothingStoredStoresOneAndOpensAtBaseSize) {
    EXPECT_EQ(*stored, "1");
    resize().applyScaleAgain();
    EXPECT_EQ(guiSize(), std::pair(397, 440));
    EXPECT_EQ(resize().rect(), (IRect{381, 424, 397, 440}));
}

// Line i of the handle has opacity 1 - ((w - i) / w)^3: solid in the corner,
// fading to nothing along the long side.
TEST_F(ScaledPanel, TheHandleIsSolidInTheCornerAndFadesTowardsItsLongSide) {
    gui->onFrameTick();
    const Bitmap& p = gui->backBuffer();
    EXPECT_EQ(p.at(396, 439), kResizeHandleArgb);
    int previous = 0x96;
    for (int x = 395; x >= 382; --x) {
        const int red = static_cast<int>((p.at(x, 439) >> 16) & 0xFF);
        EXPECT_LE(red, previous) << x;
        previous = red;
    }
    EXPECT_LT(previous, 0x10);                // the far end of the bottom row
    EXPECT_EQ(p.at(381, 439), kOpaqueBlack);  // outside the triangle
    EXPECT_EQ(p.at(390, 430), kOpaqueBlack);  // above the diagonal
}

TEST_F(ScaledPanel, TheScaleFollowsTheDragPositionWithinItsLimits) {
    const struct {
        int x, y;
        double scale;
        const char* why;
    } cases[] = {
        {794, 880, 2.0, "twice the base size"},
        {1200, 1300, 2.0, "further out stays at the upper limit"},
        {397, 440, 1.0, "the base size"},
        {100, 50, 1.0, "towards the top-left stops at the lower limit"},
        {595, 660, (595 + 660) / 837.0, "in between: the mean reach over the mean base"},
    };
    for (const auto& c : cases) {
        EXPECT_DOUBLE_EQ(resize().scaleForPosition(c.x, c.y), c.scale) << c.why;
    }
}

TEST_F(ScaledPanel, DraggingTheHandleResizesAtOnceAndRescalesAtTheRelease) {
    gui->onMouseDown(390, 433, MouseButton::Left);
    gui->onMouseMove(794, 880);
    EXPECT_EQ(guiSize(), std::pair(794, 880));
    EXPECT_EQ(*stored, "2");
    EXPECT_EQ(keyAreaRect(0), (IRect{99, 186, 156, 217}));  // not yet rescaled
    gui->onMouseMove(1000, 1000);
    EXPECT_EQ(guiSize(), std::pair(794, 880));
    gui->onMouseUp(1000, 1000);
    EXPECT_EQ(keyAreaRect(0), (IRect{198, 372, 312, 434}));
    EXPECT_EQ(resize().rect(), (IRect{762, 848, 794, 880}));

    drag(780, 870, 10, 10);
    EXPECT_EQ(guiSize(), std::pair(397, 440));
    EXPECT_EQ(*stored, "1");
}

TEST_F(ScaledPanel, WhileResizingTheWholeGuiIsDarkGrey) {
    gui->onMouseDown(390, 433, MouseButton::Left);
    gui->onMouseMove(600, 700);
    EXPECT_FALSE(gui->onFrameTick().isEmpty());
    const Bitmap& p = gui->backBuffer();
    EXPECT_TRUE(testing::allPixelsAre(p, {0, 0, p.width, p.height}, kResizingFillArgb));
    gui->onMouseUp(600, 700);
    gui->onFrameTick();
    EXPECT_NE(gui->backBuffer().at(10, 10), kResizingFillArgb);
}

TEST_F(ScaledPanel, ADoubleClickOnTheHandleGoesBackToOne) {
    storeAndApply("2");
    ASSERT_EQ(guiSize(), std::pair(794, 880));
    doubleClick(780, 870);
    EXPECT_EQ(guiSize(), std::pair(397, 440));
    EXPECT_EQ(*stored, "1");
    EXPECT_EQ(keyAreaRect(0), (IRect{99, 186, 156, 217}));
}

TEST_F(ScaledPanel, AtOneAndAHalfEveryRectangleIsItsUnscaledOneTimesTheScaleTruncated) {
    storeAndApply("1.5");
    EXPECT_EQ(guiSize(), std::pair(595, 660));
    EXPECT_EQ(keyAreaRect(0), (IRect{148, 279, 234, 325}));
    EXPECT_EQ(gui->controlAt(2)->rect(), (IRect{4, 505, 592, 652}));  // the LCD display
    EXPECT_EQ(gui->controlAs<DisplayScreenCheckbox>(3)->box(), (IRect{16, 468, 31, 483}));
    EXPECT_EQ(gui->controlAt(4)->rect(), (IRect{435, 472, 585, 480}));  // the progress bar
    EXPECT_EQ(resize().rect(), (IRect{571, 636, 595, 660}));
}

TEST_F(ScaledPanel, WithTheDisplayHiddenTheHandleStaysInTheCorner) {
    storeAndApply("1.5");
    click(20, 472);  // the checkbox at 1.5
    EXPECT_EQ(guiSize(), std::pair(595, 501));
    EXPECT_EQ(resize().rect(), (IRect{571, 477, 595, 501}));
    click(20, 472);
    EXPECT_EQ(guiSize(), std::pair(595, 660));
    storeAndApply("2");
    click(30, 630);
    EXPECT_EQ(guiSize(), std::pair(794, 668));
    doubleClick(780, 660);
    EXPECT_EQ(guiSize(), std::pair(397, 334));
}

TEST_F(ScaledPanel, AtTwoEachKeyAreaTakesAClickAtItsScaledCentre) {
    storeAndApply("2");
    std::vector<int> expected;
    for (const KeyArea& area : kKeyAreas) {
        click(centreX(area.rect) * 2, centreY(area.rect) * 2);
        expected.push_back(area.pressIndex);
        // A hold area presses at the release; its hold timer plays no part here.
    }
    EXPECT_EQ(presses(), expected);
}

TEST_F(ScaledPanel, AtTwoTheLcdZonesTakeClicksInsideTheScaledDisplay) {
    storeAndApply("2");
    auto* display = gui->controlAs<ScreenBitmapDisplay>(2);
    display->installImage(ScreenImage{Bitmap(240, 64, kOpaqueBlack), 240, 64, 1});
    click(100, 850);  // soft key 1's label
    click(24, 684);   // the processor corner
    EXPECT_EQ(presses(), (std::vector<int>{kSoftKey1, kProcessor}));
}

TEST_F(ScaledPanel, OnlyTheHandleAsksForTheResizeCursor) {
    std::vector<ICursor> shown;
    gui->setHostCursorCallback([&shown](ICursor cursor) { shown.push_back(cursor); });
    gui->onMouseMove(100, 100);
    gui->onMouseMove(390, 433);
    gui->onMouseMove(392, 435);
    gui->onMouseMove(370, 433);
    EXPECT_EQ(shown, (std::vector<ICursor>{ICursor::ResizeDiagonal, ICursor::Arrow}));
}

// A receiving thread keeps reaching the controller's targets on the panel
// while the handle is dragged back and forth: the sanitizer builds watch this
// for races with the resizes and rescales.
TEST_F(ScaledPanel, WorkerThreadsReachTheTargetsWhileTheGuiIsRescaled) {
    const ControllerTargets targets = panel.targets();
    std::atomic<bool> done{false};
    std::thread receiver([&] {
        for (int dump = 1; dump <= 40; ++dump) {
            targets.progress->setProgress(dump);
            targets.screen->exchangeBusy(true);
            targets.screen->installImage(ScreenImage{Bitmap(240, 64, kOpaqueWhite), 240, 64, 1});
            targets.staleNote->showStaleNote(dump % 2 == 1 ? "no answer from ttyUSB0" : "");
            (void)targets.screenSwitch->isScreenUpdateOn();
        }
        done.store(true);
    });
    for (int drag = 0; !done.load(); ++drag) {
        gui->onMouseDown(resize().rect().left + 4, resize().rect().top + 4, MouseButton::Left);
        gui->onMouseMove(drag % 2 == 0 ? 794 : 400, drag % 2 == 0 ? 880 : 440);
        gui->onFrameTick();
        gui->onMouseUp(0, 0);
        gui->onFrameTick();
    }
    receiver.join();
    storeAndApply("2");
    gui->onFrameTick();
    EXPECT_EQ(gui->backBuffer().at(6, 674), kOpaqueWhite);  // the LCD image at scale 2
}

// A screen of twice the density: the back buffer has its pixels, the picture
// comes from the double-size source and the handle covers its doubled corner.
TEST_F(ScaledPanel, OnADenserScreenTheBackBufferHoldsTheScreensPixels) {
    gui->setDeviceScale(2.0);
    EXPECT_EQ(guiSize(), std::pair(397, 440));
    gui->onFrameTick();
    const Bitmap& p = gui->backBuffer();
    ASSERT_EQ(p.width, 794);
    ASSERT_EQ(p.height, 880);
    const SharedBitmap doubledPicture =
        loadBitmap(kPanelPicture2xResourceId, kPanelPicture2xResourceName);
    const Bitmap& doubled = *doubledPicture;
    EXPECT_EQ(p.at(401, 301), doubled.at(401, 301));  // a lettering row, pixel for pixel
    EXPECT_EQ(p.at(793, 879), kResizeHandleArgb);
    EXPECT_EQ(p.at(792, 878), kResizeHandleArgb);
}

// GuiScale.ini on disk.
class GuiScaleIni : public ::testing::Test {
  protected:
    GuiScaleIni() { std::filesystem::create_directories(folder); }
    ~GuiScaleIni() override { std::filesystem::remove_all(folder); }

    void write(const std::string& text) { std::ofstream(path, std::ios::binary) << text; }
    std::string read() const {
        std::ifstream in(path, std::ios::binary);
        std::ostringstream text;
        text << in.rdbuf();
        return text.str();
    }
    double scaleAtStart() {
        return IPlugGUIResize(std::make_unique<GuiScaleFile>(path), 397, 440, {}).currentScale();
    }

    std::filesystem::path folder =
        std::filesystem::temp_directory_path() /
        ("gui-scale-" + std::to_string(::getpid()) + "-" +
         ::testing::UnitTest::GetInstance()->current_test_info()->name());
    std::filesystem::path path = folder / kGuiScaleFileName;
};

// The same under every locale: a German one must neither misread a stored
// 1.5 nor write a decimal comma that the next start would read as 1.
TEST_F(GuiScaleIni, IsReadAtStartClampedAndRepairedWhereMissingOrNegative) {
    const struct {
        std::optional<std::string> file;
        double scale;
        std::string after;
    } cases[] = {
        {std::nullopt, 1.0, "[gui]\nguiscale=1\n"},
        {"[gui]\nguiscale=5\n", 2.0, "[gui]\nguiscale=5\n"},
        {"[gui]\nguiscale=0.5\n", 1.0, "[gui]\nguiscale=0.5\n"},
        {"[gui]\nguiscale=1.25\n", 1.25, "[gui]\nguiscale=1.25\n"},
        {"[gui]\nguiscale=1.5\n", 1.5, "[gui]\nguiscale=1.5\n"},
        {"[gui]\nguiscale=abc\n", 1.0, "[gui]\nguiscale=abc\n"},  // not a number: 1, kept
        {"[gui]\nguiscale=-1\n", 1.0, "[gui]\nguiscale=1\n"},
        {"[other]\nx=1\n", 1.0, "[other]\nx=1\n\n[gui]\nguiscale=1\n"},
        // As saved by an editor that writes a UTF-8 byte-order mark.
        {"\xEF\xBB\xBF[gui]\r\nguiscale=1.5\r\n", 1.5, "\xEF\xBB\xBF[gui]\r\nguiscale=1.5\r\n"},
        {"\xEF\xBB\xBF[gui]\r\nguiscale=-1\r\n", 1.0, "\xEF\xBB\xBF[gui]\nguiscale=1\n"},
    };
    for (const char* locale : testing::kEveryLocale) {
        SCOPED_TRACE(locale);
        const testing::LocaleInUse inUse(locale);
        ASSERT_EQ(inUse.failure(), "");
        for (const auto& c : cases) {
            SCOPED_TRACE(c.file.value_or("(no file)"));
            std::filesystem::remove(path);
            if (c.file) {
                write(*c.file);
            }
            EXPECT_DOUBLE_EQ(scaleAtStart(), c.scale);
            EXPECT_EQ(read(), c.after);
        }
    }
}

TEST_F(GuiScaleIni, IsWrittenUnderEveryLocaleAsAClassicFloatStreamWritesTheScale) {
    const struct {
        double scale;
        const char* text;
        double readBack;
    } cases[] = {{1.0, "1", 1.0},
                 {1.5, "1.5", 1.5},
                 {1.2345678, "1.23457", 1.23457},
                 {1.4205512, "1.42055", 1.42055},
                 {2.0, "2", 2.0}};
    for (const char* locale : testing::kEveryLocale) {
        SCOPED_TRACE(locale);
        const testing::LocaleInUse inUse(locale);
        ASSERT_EQ(inUse.failure(), "");
        for (const auto& c : cases) {
            GuiScaleFile(path).saveScale(c.scale);
            EXPECT_EQ(read(), std::string("[gui]\nguiscale=") + c.text + "\n");
            EXPECT_DOUBLE_EQ(scaleAtStart(), c.readBack);
        }
    }
}

// The number at the start of the text, as atof reads it in the C locale.
TEST(GuiScaleText, ReadsLikeAtofInTheCLocaleUnderEveryLocale) {
    const struct {
        const char* text;
        std::optional<double> value;
    } cases[] = {
        {"1.5", 1.5},
        {" \t1.25", 1.25},
        {"+1.5", 1.5},
        {"-1", -1.0},
        {"1.5; set by a drag", 1.5},
        {"1,5", 1.0},  // a decimal comma ends the number, whatever the locale
        {".5", 0.5},
        {"15e-1", 1.5},
        {"1e", 1.0},
        {"0x1.8p0", 1.5},
        {"-0X.8", -0.5},
        {"0x", 0.0},
        {"", std::nullopt},
        {" ", std::nullopt},
        {"abc", std::nullopt},
        {"--1", std::nullopt},
        {"+-1", std::nullopt},
        {"- 1", std::nullopt},
        {"inf", std::nullopt},
        {"nan", std::nullopt},
        {"1e400", std::nullopt},
    };
    for (const char* locale : testing::kEveryLocale) {
        SCOPED_TRACE(locale);
        const testing::LocaleInUse inUse(locale);
        ASSERT_EQ(inUse.failure(), "");
        for (const auto& c : cases) {
            EXPECT_EQ(parseGuiScale(c.text), c.value) << '"' << c.text << '"';
        }
    }
}

// A file the program cannot read gives 1 and is never written over, neither
// at start nor by a drag. Binary garbage can be read: it has no scale, so 1
// is stored, and its lines are kept.
TEST_F(GuiScaleIni, WhatCannotBeReadIsNeverWrittenOver) {
    const std::string scale = "[gui]\nguiscale=1.5\n";
    const struct {
        const char* name;
        std::function<void(const std::filesystem::path&)> make;
        bool readable;
    } cases[] = {
        {"no read permission",
         [&](const auto& path) {
             write(scale);
             std::filesystem::permissions(path, std::filesystem::perms::none);
         },
         false},
        {"50 MB", [&](const auto& path) { testing::writeFiftyMegabytes(path, scale); }, false},
        {"a folder", [](const auto& path) { std::filesystem::create_directory(path); }, false},
        {"binary garbage", [&](const auto&) { write(testing::binaryGarbage()); }, true},
    };
    // Seen by the test when the start ran in a child that became nobody.
    double* scaleSeen = testing::sharedWithChild<double>();
    ASSERT_NE(scaleSeen, nullptr);
    std::filesystem::permissions(folder, std::filesystem::perms::all);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        std::filesystem::remove_all(path);
        c.make(path);
        const testing::FileOutline before = testing::outlineOf(path);
        ASSERT_TRUE(testing::runWithoutPrivileges([&] {
            *scaleSeen = scaleAtStart();
            GuiScaleFile(path).saveScale(1.75);  // as a drag does
        })) << "could not become nobody";
        EXPECT_EQ(*scaleSeen, 1.0);
        if (!c.readable) {
            EXPECT_TRUE(testing::outlineOf(path) == before) << "the file was written";
            continue;
        }
        EXPECT_EQ(GuiScaleFile(path).loadScaleText(), "1.75");
        EXPECT_TRUE(read().starts_with(IniProfile::parse(testing::binaryGarbage()).text()));
    }
}

}  // namespace
}  // namespace tessivane
