// Key presses anywhere on the display, through XInput 2 raw events, on a
// private Xvfb fed with real key events from XTest.
#include <gtest/gtest.h>

#include <X11/XKBlib.h>
#include <X11/Xlib.h>
#include <X11/extensions/XTest.h>
#include <X11/keysym.h>

#include <cstdlib>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/qt/x11_raw_key_source.h"
#include "tests/platform_qt/recording_key_sink.h"
#include "tests/platform_qt/xvfb_server.h"

namespace tessivane::testing {
namespace {

// Sets an environment variable for a scope; the old value comes back.
class ScopedEnv {
  public:
    ScopedEnv(const char* name, const char* value) : name_(name) {
        // Copied before the change below, which may invalidate the pointer getenv returned.
        if (const char* old = std::getenv(name)) {
            saved_ = old;
        }
        if (value != nullptr) {
            ::setenv(name, value, 1);
        } else {
            ::unsetenv(name);
        }
    }
    ~ScopedEnv() {
        if (saved_) {
            ::setenv(name_, saved_->c_str(), 1);
        } else {
            ::unsetenv(name_);
        }
    }
    // A copy would restore the variable a second time, at the end of its own scope.
    ScopedEnv(const ScopedEnv&) = delete;
    ScopedEnv& operator=(const ScopedEnv&) = delete;

  private:
    const char* name_;
    std::optional<std::string> saved_;
};

// Another X client that types: XTest key events and the NumLock state, on
// its own connection.
class FakeKeyboard {
  public:
    // The connection may fail and leave a null display, so trouble() has to be asked before any of
    // the other methods is used.
    explicit FakeKeyboard(const std::string& display) : display_(XOpenDisplay(display.c_str())) {}
    ~FakeKeyboard() {
        if (display_ != nullptr) {
            XCloseDisplay(display_);
        }
    }
    FakeKeyboard(const FakeKeyboard&) = delete;
    FakeKeyboard& operator=(const FakeKeyboard&) = delete;

    // Empty when it can type; else why not.
    std::string trouble() const {
        // The extension query demands all four outputs; only its return value matters here.
        int event = 0, error = 0, major = 0, minor = 0;
        if (display_ == nullptr) {
            return "cannot connect";
        }
        return XTestQueryExtension(display_, &event, &error, &major, &minor) ? "" : "no XTest";
    }
    void press(KeySym keysym) { send(keysym, True); }
    void release(KeySym keysym) { send(keysym, False); }
    void setNumLock(bool on) {
        // NumLock has no fixed modifier bit in X11, so it is looked up. The mask picks which locks
        // to change and the last argument gives their new state: with a mask of 0x10, passing 0x10
        // locks it and 0 unlocks it, and other locks stay as they are.
        const unsigned mask = XkbKeysymToModifiers(display_, XK_Num_Lock);
        XkbLockModifiers(display_, XkbUseCoreKbd, mask, on ? mask : 0);
        // Waits until the server has handled the change, so that the next key is read under the
        // new state.
        XSync(display_, False);
    }
    // A plain window of this client, mapped and given the keyboard focus.
    Window focusOwnWindow() {
        const Window window =
            XCreateSimpleWindow(display_, DefaultRootWindow(display_), 0, 0, 100, 100, 0, 0, 0);
        // Has to come before the mapping, or the MapNotify awaited below might never be sent to
        // this client and the loop would block.
        XSelectInput(display_, window, StructureNotifyMask);
        XMapWindow(display_, window);
        XEvent event;
        do {
            XNextEvent(display_, &event);
        } while (event.type != MapNotify);
        // X11 refuses the focus to a window that is not viewable, hence the wait for the mapping
        // first.
        XSetInputFocus(display_, window, RevertToParent, CurrentTime);
        XSync(display_, False);
        return window;
    }
    Window focus() const {
        Window window = None;
        int revert = 0;
        XGetInputFocus(display_, &window, &revert);
        return window;
    }

  private:
    void send(KeySym keysym, Bool down) {
        // XTest presses a physical key, not a symbol. XK_KP_5 only finds the keycode, and NumLock
        // then decides what the key means, so the same call can lead to 0x65 or 0x0C.
        XTestFakeKeyEvent(display_, XKeysymToKeycode(display_, keysym), down, CurrentTime);
        XSync(display_, False);
    }

    Display* display_;
};

class X11RawKeySourceTest : public ::testing::Test {
  protected:
    // The order matters: the server must run before anything connects, and DISPLAY must name it
    // before the source starts, since the source takes its display from there. A skip or failed
    // assertion here keeps the test body from running.
    void SetUp() override {
        if (!XvfbServer::installed()) {
            GTEST_SKIP() << "no Xvfb";
        }
        std::string why;
        server_ = XvfbServer::start(&why);
        ASSERT_TRUE(server_) << why;
        display_.emplace("DISPLAY", server_->display().c_str());
        keyboard_.emplace(server_->display());
        ASSERT_EQ(keyboard_->trouble(), "") << server_->display();
        source_ = X11RawKeySource::start(sink_, &why);
        ASSERT_TRUE(source_) << why;
    }

    // Press and release, and wait until the source has seen the release.
    void type(KeySym keysym, int lastCode) {
        // waitFor searches the whole record, so an earlier release of the same key would satisfy
        // it at once; clear the sink before typing a key again. For a key with several codes,
        // lastCode is the one reported last.
        keyboard_->press(keysym);
        keyboard_->release(keysym);
        ASSERT_TRUE(sink_.waitFor(up(lastCode)));
    }

    // Members are destroyed from the bottom up: the source stops while its sink still exists, the
    // keyboard disconnects, DISPLAY is restored, and the server goes last.
    std::unique_ptr<XvfbServer> server_;
    std::optional<ScopedEnv> display_;
    std::optional<FakeKeyboard> keyboard_;
    RecordingKeySink sink_;
    std::unique_ptr<X11RawKeySource> source_;
};

struct TypedKey {
    const char* what;
    bool numLock;
    KeySym keysym;
    int code;
};

// Keypad 5 and 1 change with NumLock, while keypad minus stays 0x6D with it off and main-row 5
// stays 0x35 with it on.
TEST_F(X11RawKeySourceTest, KeysMapByTheirUnshiftedKeysymAndTheKeypadFollowsNumLock) {
    const TypedKey cases[] = {
        {"keypad 5, NumLock on", true, XK_KP_5, 0x65},
        {"keypad 5, NumLock off", false, XK_KP_5, 0x0C},
        {"keypad 1, NumLock off", false, XK_KP_1, 0x23},
        {"keypad minus, NumLock off", false, XK_KP_Subtract, 0x6D},
        {"main-row 5, NumLock on", true, XK_5, 0x35},
        {"main minus", false, XK_minus, 0xBD},
        {"letter", false, XK_q, 0x51},
    };
    for (const auto& c : cases) {
        keyboard_->setNumLock(c.numLock);
        sink_.clear();
        type(c.keysym, c.code);
        EXPECT_EQ(sink_.calls(), (Calls{down(c.code), up(c.code)})) << c.what;
    }
}

TEST_F(X11RawKeySourceTest, LeftControlIsControlAndLeftControl) {
    keyboard_->press(XK_Control_L);
    // 0xA2 is the second of the two codes, so once it is recorded 0x11 is too, and the exact
    // comparison below cannot run too early.
    ASSERT_TRUE(sink_.waitFor(down(0xA2)));
    keyboard_->release(XK_Control_L);
    ASSERT_TRUE(sink_.waitFor(up(0xA2)));
    EXPECT_EQ(sink_.calls(), (Calls{down(0x11), down(0xA2), up(0x11), up(0xA2)}));
}

TEST_F(X11RawKeySourceTest, KeysTypedIntoAnotherClientsWindowArrive) {
    const Window window = keyboard_->focusOwnWindow();
    // Makes sure the focus really is in the other client's window, or the test would prove nothing
    // about foreign windows.
    ASSERT_EQ(keyboard_->focus(), window);
    type(XK_a, 0x41);
    EXPECT_EQ(sink_.calls(), (Calls{down(0x41), up(0x41)}));
}

TEST_F(X11RawKeySourceTest, StoppingReleasesEveryKey) {
    keyboard_->press(XK_F1);
    ASSERT_TRUE(sink_.waitFor(down(0x70)));
    // F1 is still down here. The record is read right after the reset without waiting, so the
    // release must be reported before the destructor returns; it comes as one "release", not as an
    // up for 0x70.
    source_.reset();
    EXPECT_EQ(sink_.calls(), (Calls{down(0x70), "release"}));
}

TEST(X11RawKeySourceStartTest, NoDisplayIsToldAndGivesNoSource) {
    // Covers DISPLAY unset and DISPLAY naming a server that does not answer; both must give the
    // same message. The cast gives both list entries one type, which the loop needs.
    for (const char* display : {static_cast<const char*>(nullptr), ":4711"}) {
        ScopedEnv env("DISPLAY", display);
        RecordingKeySink sink;
        std::string why;
        EXPECT_EQ(X11RawKeySource::start(sink, &why), nullptr) << (display ? display : "unset");
        EXPECT_EQ(why, "no X display");
    }
}

}  // namespace
}  // namespace tessivane::testing
