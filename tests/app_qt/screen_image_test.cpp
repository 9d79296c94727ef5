// File > Save Screen As... and Copy Screen in the whole window program, cabled
// to the simulated unit: the PNG and the clipboard's image against the unit's
// own screen, the save dialog, and Ctrl+C beside the keyboard hot-keys. The
// same tests run on Qt's offscreen platform and, for the clipboard of a real
// X server, on the xcb platform under Xvfb.
#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <iterator>
#include <vector>

#include <QClipboard>
#include <QFileDialog>
#include <QGuiApplication>
#include <QImage>
#include <QTimer>
#include <QtTest/QTest>

#include "app/remote_app.h"
#include "gui/screen_display.h"
#include "platform/message_box.h"
#include "platform/plug/png_codec.h"
#include "platform/settings_folder.h"
#include "protocol/key_table.h"
#include "sim/pty_unit_server.h"
#include "sim/screen_text.h"
#include "sim/simulated_unit.h"
#include "tests/app_qt/qt_test_support.h"

namespace tessivane::testing {
namespace {

constexpr int kCKey = 0x43;

// The picture's pixel at (x, y) is the unit's pixel at (x / scale, y / scale).
::testing::AssertionResult isUnitScreenAt(const std::function<std::uint32_t(int, int)>& pixel,
                                          int width, int height, const MonoBitmap& screen,
                                          int scale) {
    if (width != 240 * scale || height != 64 * scale) {
        return ::testing::AssertionFailure()
               << "the picture is " << width << "x" << height << ", not " << scale << "x";
    }
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            const bool white = screen.isWhite(x / scale, y / scale);
            if (pixel(x, y) != (white ? kOpaqueWhite : kOpaqueBlack)) {
                return ::testing::AssertionFailure() << "pixel " << x << "," << y << " differs";
            }
        }
    }
    return ::testing::AssertionSuccess();
}

::testing::AssertionResult pngIsUnitScreen(const std::filesystem::path& path,
                                           const MonoBitmap& screen, int scale) {
    std::ifstream file(path, std::ios::binary);
    const std::vector<std::uint8_t> bytes((std::istreambuf_iterator<char>(file)), {});
    const std::optional<Bitmap> png = decodePng(bytes);
    if (!png) {
        return ::testing::AssertionFailure() << path << " holds no PNG";
    }
    return isUnitScreenAt([&](int x, int y) { return png->at(x, y); }, png->width, png->height,
                          screen, scale);
}

::testing::AssertionResult clipboardIsUnitScreen(const MonoBitmap& screen, int scale) {
    const QImage image =
        QGuiApplication::clipboard()->image().convertToFormat(QImage::Format_RGB32);
    if (image.isNull()) {
        return ::testing::AssertionFailure() << "no image on the clipboard";
    }
    return isUnitScreenAt([&](int x, int y) { return image.pixel(x, y); }, image.width(),
                          image.height(), screen, scale);
}

// Answers the save dialog from a list, recording what it was offered.
struct ScriptedAsker {
    std::vector<std::optional<ScreenSaveChoice>> answers;
    std::vector<ScreenSaveChoice> proposals;

    ScreenSaveAsker hook() {
        return [this](QWidget&, const ScreenSaveChoice& proposal, const ScreenImage&) {
            proposals.push_back(proposal);
            if (answers.empty()) {
                ADD_FAILURE() << "the dialog was asked once too often";
                return std::optional<ScreenSaveChoice>();
            }
            auto answer = answers.front();
            answers.erase(answers.begin());
            return answer;
        };
    }
};

class ScreenImageTest : public ::testing::Test {
  protected:
    void SetUp() override {
        writeSerialSettings(settingsFolder, server.slaveName());
        QGuiApplication::clipboard()->setText(QStringLiteral("before"));
    }

    void start() {
        ASSERT_TRUE(app.startWithUserSettings());
        window().setScreenSaveAsker(asker.hook());
    }
    MainWindow& window() { return *app.mainWindow(); }
    const ScreenBitmapDisplay& display() { return app.panel()->screenDisplay(); }
    // The unit shows its program page, and the window mirrors it.
    void mirrorUnitScreen() {
        app.controller()->press(kProgram);
        // Not the page's text: the first page's soft keys say PROGRAMS, and
        // the start's own screen request may bring that page first.
        ASSERT_TRUE(processEventsUntil([&] {
            const auto keys = unit.receivedKeys();
            return std::find(keys.begin(), keys.end(), kProgram) != keys.end();
        }));
        app.controller()->scheduleScreenRequest(0);
        ASSERT_TRUE(processEventsUntil([&] {
            const auto image = display().currentImage();
            return image && isUnitScreenAt([&](int x, int y) { return image->bitmap.at(x, y); },
                                           image->width, image->height, unit.screen(), 1);
        }));
    }
    // The offscreen platform hands the activation back to no window when a
    // box closes; a window system would.
    void bringToFront() {
        window().activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(&window()));
    }

    ScopedConfigHome configHome;
    ScratchFolder pictures;
    std::filesystem::path settingsFolder = settingsFolderFor(configHome.path());
    sim::SimulatedUnit unit;
    sim::PtyUnitServer server{unit};
    RemoteApp app;
    ScriptedAsker asker;
};

// Copy Screen takes the scale last picked in Save Screen As..., 1 until then.
TEST_F(ScreenImageTest, SavedAndCopiedPicturesAreTheUnitsScreenAt1xAnd3x) {
    start();
    mirrorUnitScreen();
    const MonoBitmap screen = unit.screen();
    const struct {
        int command;
        int pickedScale;  // Save Screen As... only
        int scale;        // of the picture made
    } steps[] = {
        {kCmdCopyScreen, 0, 1},   {kCmdSaveScreenAs, 3, 3}, {kCmdCopyScreen, 0, 3},
        {kCmdSaveScreenAs, 1, 1}, {kCmdCopyScreen, 0, 1},
    };
    int saves = 0;
    for (const auto& step : steps) {
        SCOPED_TRACE(std::to_string(step.command) + " at " + std::to_string(step.scale) + "x");
        if (step.command == kCmdCopyScreen) {
            QGuiApplication::clipboard()->clear();
            window().triggerCommand(kCmdCopyScreen);
            EXPECT_TRUE(clipboardIsUnitScreen(screen, step.scale));
            continue;
        }
        const auto path = pictures.path() / ("screen-" + std::to_string(++saves) + ".png");
        asker.answers.push_back(ScreenSaveChoice{path, step.pickedScale});
        window().triggerCommand(kCmdSaveScreenAs);
        EXPECT_TRUE(pngIsUnitScreen(path, screen, step.scale));
    }
}

// The dialog proposes the last choice; a name without an extension gets
// ".png"; a cancelled dialog writes nothing and keeps the scale.
TEST_F(ScreenImageTest, TheDialogProposesTheLastChoiceAndACancelChangesNothing) {
    start();
    mirrorUnitScreen();
    asker.answers = {ScreenSaveChoice{pictures.path() / "shot", 2}, std::nullopt};
    window().triggerCommand(kCmdSaveScreenAs);
    window().triggerCommand(kCmdSaveScreenAs);

    ASSERT_EQ(asker.proposals.size(), 2u);
    EXPECT_EQ(asker.proposals[0].scale, 1);
    EXPECT_EQ(asker.proposals[0].path.filename(), "screen.png");
    EXPECT_EQ(asker.proposals[1].path, pictures.path() / "shot.png");
    EXPECT_EQ(asker.proposals[1].scale, 2);
    EXPECT_TRUE(pngIsUnitScreen(pictures.path() / "shot.png", unit.screen(), 2));
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(pictures.path()), {}), 1);
    EXPECT_EQ(window().screenImageScale(), 2);
}

TEST_F(ScreenImageTest, WithNoScreenYetBothCommandsSaySoAndTouchNothing) {
    start();
    std::vector<std::pair<std::string, std::string>> boxes;
    MessageBoxWatcher watcher([&](QMessageBox& box) {
        boxes.emplace_back(box.windowTitle().toStdString(), box.text().toStdString());
        MessageBoxWatcher::pressOk(box);
    });
    for (int command : {kCmdSaveScreenAs, kCmdCopyScreen}) {
        window().triggerCommand(command);
    }
    const std::pair<std::string, std::string> said{kAppCaption, kNoScreenYetText};
    EXPECT_EQ(boxes, (std::vector{said, said}));
    EXPECT_TRUE(asker.proposals.empty()) << "no dialog without a screen";
    EXPECT_EQ(QGuiApplication::clipboard()->text().toStdString(), "before");
}

TEST_F(ScreenImageTest, AFailedSaveNamesTheFileAndTheCauseOnOneLine) {
    start();
    mirrorUnitScreen();
    const auto missing = pictures.path() / "missing" / "shot";
    asker.answers = {ScreenSaveChoice{missing, 1}};
    std::vector<std::string> texts;
    MessageBoxWatcher watcher([&](QMessageBox& box) {
        EXPECT_EQ(box.windowTitle().toStdString(), kAppCaption);
        texts.push_back(box.text().toStdString());
        MessageBoxWatcher::pressOk(box);
    });
    window().triggerCommand(kCmdSaveScreenAs);
    EXPECT_EQ(texts, std::vector<std::string>{"Could not save the screen to " + missing.string() +
                                              ".png: No such file or directory"});
    EXPECT_TRUE(std::filesystem::is_empty(pictures.path()));
}

// The file dialog's types are the scales, each naming its size; the one
// picked last comes preselected, and the type chosen is the scale.
TEST_F(ScreenImageTest, TheFileDialogsTypeChosenIsTheScale) {
    start();
    mirrorUnitScreen();
    window().setScreenSaveAsker(askWithFileDialog);
    const QStringList types = {"PNG image, 240x64 (*.png)", "PNG image, 2x 480x128 (*.png)",
                               "PNG image, 3x 720x192 (*.png)", "PNG image, 4x 960x256 (*.png)"};
    std::vector<QString> preselected;
    const auto answer = [&](const QString& type, const std::filesystem::path& name) {
        QTimer::singleShot(0, [&, type, name] {
            const auto dialog = [] {
                return qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
            };
            if (!QTest::qWaitFor([&] { return dialog() != nullptr; })) {
                ADD_FAILURE() << "no file dialog came up";
                return;
            }
            EXPECT_EQ(dialog()->nameFilters(), types);
            preselected.push_back(dialog()->selectedNameFilter());
            dialog()->selectNameFilter(type);
            dialog()->selectFile(QString::fromStdString(name.string()));
            QMetaObject::invokeMethod(dialog(), "accept");
        });
    };
    answer(types[2], pictures.path() / "three");
    window().triggerCommand(kCmdSaveScreenAs);
    answer(types[3], pictures.path() / "four.png");
    window().triggerCommand(kCmdSaveScreenAs);

    EXPECT_EQ(preselected, (std::vector<QString>{types[0], types[2]}));
    EXPECT_TRUE(pngIsUnitScreen(pictures.path() / "three.png", unit.screen(), 3));
    EXPECT_TRUE(pngIsUnitScreen(pictures.path() / "four.png", unit.screen(), 4));
}

// Ctrl+C belongs to Copy Screen even with hot-keys on and C bound to a key:
// the shortcut takes the press, so the hot-key never sees it, while C alone
// still presses its key.
TEST_F(ScreenImageTest, CtrlCCopiesTheScreenAndPressesNoHotKey) {
    std::filesystem::create_directories(settingsFolder);
    std::ofstream(settingsFolder / "hotkeys.ini")
        << "[HotKeyModifiers]\nHotKeysActiveOnlyWhenTopmostWindow=1\n[Screens]\nProgram=" << kCKey
        << "\n";
    start();
    ASSERT_EQ(app.settings().hotkeysEnabled.get(), 1);
    mirrorUnitScreen();
    const std::size_t keysBefore = unit.receivedKeys().size();
    bringToFront();

    QTest::keyClick(window().windowHandle(), Qt::Key_C, Qt::ControlModifier);
    EXPECT_TRUE(processEventsUntil([&] { return clipboardIsUnitScreen(unit.screen(), 1); }));
    QTest::qWait(200);
    EXPECT_EQ(unit.receivedKeys().size(), keysBefore) << "Ctrl+C also pressed a key";

    QTest::keyClick(window().windowHandle(), Qt::Key_C);
    EXPECT_TRUE(processEventsUntil([&] { return unit.receivedKeys().size() == keysBefore + 1; }));
    EXPECT_EQ(unit.receivedKeys().back(), kProgram);
}

}  // namespace
}  // namespace tessivane::testing
