// The web remote from the window's side: File > Web Remote... and its link
// and QR code, the web remote started from settings.ini, Preferences putting
// a change into effect at once, and a port that cannot be had.
#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

#include <fstream>
#include <string>

#include <QClipboard>
#include <QLineEdit>
#include <QProcess>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QStandardPaths>

#include "app/dialogs/qr_code_image.h"
#include "app/dialogs/web_remote_dialog.h"
#include "app/remote_app.h"
#include "platform/qr_code.h"
#include "platform/settings_folder.h"
#include "settings/settings_store.h"
#include "tests/app_qt/preferences_driver.h"
#include "tests/app_qt/qt_test_support.h"
#include "web/web_token.h"

namespace tessivane::testing {
namespace {

// Tests write this into settings.ini as the stored secret or build links from it, so that the
// whole expected link is known beforehand.
const std::string kToken = "0123456789abcdef0123456789abcdef";

// A loopback socket listening on a port of the system's choice, for as long
// as it lives: a port no one else can take meanwhile.
class ListeningSocket {
  public:
    // SOCK_CLOEXEC keeps the descriptor out of child processes. A child that inherited it would
    // hold the port even after close().
    ListeningSocket() : fd_(::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0)) {
        sockaddr_in address{};
        address.sin_family = AF_INET;
        // sin_port stays 0 from the braces above, which lets bind() pick a free port. Only
        // getsockname() then tells which one it was.
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t length = sizeof address;
        // Each call needs the one before it, and the chain stops at the first that fails. port_
        // then stays 0, the test is marked failed but runs on, and the destructor still closes a
        // socket that was opened.
        if (fd_ < 0 || ::bind(fd_, reinterpret_cast<sockaddr*>(&address), length) != 0 ||
            ::listen(fd_, 1) != 0 ||
            ::getsockname(fd_, reinterpret_cast<sockaddr*>(&address), &length) != 0) {
            ADD_FAILURE() << "no loopback port to listen on";
            return;
        }
        // The port arrives in network byte order. Without ntohs() a little-endian machine would
        // read 8765 (0x223D) as 15650 (0x3D22).
        port_ = ntohs(address.sin_port);
    }
    ~ListeningSocket() { close(); }
    // A copy would close the same descriptor number a second time, when it may already belong to
    // something else.
    ListeningSocket(const ListeningSocket&) = delete;
    ListeningSocket& operator=(const ListeningSocket&) = delete;

    // Keeps its value after close(), so a test can free the port and still compare against its
    // number.
    std::uint16_t port() const { return port_; }
    // The port is free again, for a web remote to take at once.
    void close() {
        // Tests close the socket early and the destructor closes it again; the -1 set below makes
        // that second call do nothing.
        if (fd_ >= 0) {
            ::close(fd_);
            fd_ = -1;
        }
    }

  private:
    int fd_;
    std::uint16_t port_ = 0;
};

// What zbarimg reads in the picture; nothing when it reads no code.
std::optional<std::string> decodedQrCode(const QImage& image, const std::filesystem::path& png) {
    if (!image.save(QString::fromStdString(png.string()), "PNG")) {
        return std::nullopt;
    }
    QProcess zbar;
    // The order of the -S options matters: the first turns every kind of code off, the second
    // turns QR codes alone back on. --raw leaves out the kind of code that zbarimg would otherwise
    // print before the text.
    zbar.start(
        QStandardPaths::findExecutable("zbarimg"),
        {"--quiet", "--raw", "-Sdisable", "-Sqrcode.enable", QString::fromStdString(png.string())});
    // waitForFinished() is also false when the program could not be started, so a missing zbarimg,
    // a timeout and a failing exit code all give an empty result.
    if (!zbar.waitForFinished(20000) || zbar.exitCode() != 0) {
        return std::nullopt;
    }
    std::string text = zbar.readAllStandardOutput().toStdString();
    // zbarimg ends its output with a newline that is not part of the code. Just one is taken off,
    // so a newline inside the code itself would still show as a difference.
    if (!text.empty() && text.back() == '\n') {
        text.pop_back();
    }
    return text;
}

// The link, the button that copies it, and the code that gives it back, for
// links from short to the longest a network host makes.
TEST(WebRemoteDialogTest, TheLinkShowsWholeAndItsCodeReadsBackAsTheLink) {
    if (QStandardPaths::findExecutable("zbarimg").isEmpty()) {
        GTEST_SKIP() << "zbarimg (zbar-tools) is not installed: the code cannot be read back";
    }
    ScratchFolder scratch;
    // The links are 57, 64 and 96 characters long. One dialog shows them in turn, so each must
    // fully replace the link and the code before it.
    const std::string links[] = {
        "http://127.0.0.1:8765/r/" + kToken + "/",
        "http://192.168.100.200:65535/r/" + kToken + "/",
        "http://rack-computer-in-machine-room-two.studio.example:8765/r/" + kToken + "/",
    };
    WebRemoteDialog dialog;
    // A child widget counts as visible only while its window is shown, so the isVisible() checks
    // below need this.
    dialog.show();
    for (const std::string& link : links) {
        SCOPED_TRACE(link);
        dialog.showStatus({WebRemoteMode::LocalNetwork, link, ""});
        EXPECT_EQ(dialog.linkField()->text().toStdString(), link);
        EXPECT_TRUE(dialog.linkField()->isReadOnly());
        EXPECT_TRUE(dialog.linkField()->isVisible());
        EXPECT_GE(dialog.linkField()->width(),
                  dialog.linkField()->fontMetrics().horizontalAdvance(dialog.linkField()->text()))
            << "the whole link shows";
        // Emptied first, so that the text compared below can only have come from this click.
        QApplication::clipboard()->clear();
        dialog.copyButton()->click();
        EXPECT_EQ(QApplication::clipboard()->text().toStdString(), link);

        const QImage& image = dialog.qrImage();
        ASSERT_FALSE(image.isNull());
        EXPECT_EQ(decodedQrCode(image, scratch.path() / "code.png"), link);

        // Four white modules all round, then the finder pattern's dark corner.
        const std::optional<QrCode> code = qrCodeOf(link);
        // The code is worked out again from the link to learn its number of modules, which the
        // picture alone does not tell.
        ASSERT_TRUE(code.has_value());
        const int side = code->size() + 2 * kQrQuietZoneModules;
        // Each module must be a whole number of pixels wide, or the divisions below would round
        // and the probes miss the edges. With a margin of 4, a code of 33 modules gives a side of
        // 41; a picture 246 pixels wide then has modules of 6 pixels and an edge at 24.
        ASSERT_EQ(image.width() % side, 0);
        EXPECT_EQ(image.width(), image.height());
        const int module = image.width() / side;
        const int edge = kQrQuietZoneModules * module;
        // The four points follow the innermost line of margin pixels on each side. In the example
        // above these are row and column 23 before the code, and row and column 222 after it.
        for (int at = 0; at < image.width(); ++at) {
            for (const QPoint point :
                 {QPoint(at, edge - 1), QPoint(edge - 1, at), QPoint(at, image.height() - edge),
                  QPoint(image.width() - edge, at)}) {
                // Stops at the first dark pixel; an EXPECT would report a failure for every wrong
                // pixel along the side.
                ASSERT_EQ(qGray(image.pixel(point)), 255) << point.x() << "," << point.y();
            }
        }
        // The first pixel of the code itself. Dark here and white one pixel further out, the
        // margin is neither wider nor narrower than it should be.
        EXPECT_EQ(qGray(image.pixel(edge, edge)), 0);
    }
}

TEST(WebRemoteDialogTest, OffOrNotListeningItSaysWhyAndWhatToDo) {
    struct Case {
        WebRemoteStatus status;
        // Parts the message must contain, so the wording around them is free to change.
        std::vector<QString> said;
    };
    // An empty link with a mode other than Off stands for a web remote that was wanted but is not
    // listening; the third field carries the reason, which must reach the user.
    const Case cases[] = {
        {{WebRemoteMode::Off, "", ""}, {"off", "Eventide > Setup", "This computer only"}},
        {{WebRemoteMode::ThisComputer, "", "port 8765 is in use"},
         {"port 8765 is in use", "Eventide > Setup"}},
        {{WebRemoteMode::LocalNetwork, "", "cannot listen on port 80: permission denied"},
         {"cannot listen on port 80: permission denied"}},
    };
    WebRemoteDialog dialog;
    dialog.show();
    // A working link comes first so that there is something to clear. On a fresh dialog the checks
    // for an empty link and a null picture could pass without showStatus() doing anything.
    dialog.showStatus({WebRemoteMode::ThisComputer, "http://127.0.0.1:8765/r/" + kToken + "/", ""});
    ASSERT_FALSE(dialog.qrImage().isNull());
    for (const Case& c : cases) {
        dialog.showStatus(c.status);
        // Set after showStatus(), because the trace quotes the message that belongs to this case.
        SCOPED_TRACE(dialog.message().toStdString());
        for (const QString& part : c.said) {
            EXPECT_TRUE(dialog.message().contains(part)) << part.toStdString();
        }
        EXPECT_FALSE(dialog.linkField()->isVisible());
        EXPECT_TRUE(dialog.linkField()->text().isEmpty()) << "no old link left to copy";
        EXPECT_TRUE(dialog.qrImage().isNull());
    }
}

class WebRemoteWindowTest : public ::testing::Test {
  protected:
    std::filesystem::path settingsFile() const { return settingsFolder / "settings.ini"; }
    void writeSettings(const std::string& webRemote) {
        std::filesystem::create_directories(settingsFolder);
        // Replaces the whole file. The temporary stream closes at the end of the statement, so the
        // text is on disk before a RemoteApp reads it.
        std::ofstream(settingsFile()) << "[webremote]\n" << webRemote;
    }
    // Reads the file anew at each call, so checks see what was really stored and not what the
    // program holds in memory.
    AppSettings saved() const {
        AppSettings settings;
        readSettingsFile(settings, settingsFile());
        return settings;
    }

    ScopedConfigHome configHome;
    // Must stay below configHome: members are initialised in the order they are declared, and this
    // one reads its path.
    std::filesystem::path settingsFolder = settingsFolderFor(configHome.path());
};

// On from the settings without a secret: one is made and kept in
// settings.ini, and File > Web Remote... shows the link that holds it.
TEST_F(WebRemoteWindowTest, AStoredWebRemoteListensAtStartWithASecretKeptInTheFile) {
    ListeningSocket reserved;
    const std::uint16_t port = reserved.port();
    // Released before the start, or the web remote would find its own port in use.
    reserved.close();
    writeSettings("mode=local\nport=" + std::to_string(port) + "\n");
    RemoteApp app;
    ASSERT_TRUE(app.startWithUserSettings());
    EXPECT_EQ(app.webRemote()->listeningPort(), port);
    // The file held no token, so this one was made during the start. The file, the settings in
    // memory and the link must all agree on it.
    const std::string token = saved().webRemoteToken.str();
    EXPECT_TRUE(isWebToken(token)) << token;
    EXPECT_EQ(app.settings().webRemoteToken, token);

    app.mainWindow()->triggerCommand(kCmdWebRemote);
    WebRemoteDialog* dialog = app.webRemoteWindow();
    ASSERT_NE(dialog, nullptr);
    EXPECT_TRUE(dialog->isVisible());
    EXPECT_EQ(dialog->linkField()->text().toStdString(),
              "http://127.0.0.1:" + std::to_string(port) + "/r/" + token + "/");
    app.mainWindow()->triggerCommand(kCmdWebRemote);
    EXPECT_EQ(app.webRemoteWindow(), dialog) << "one at a time";
    EXPECT_EQ(visibleMessageBox(), nullptr);

    // The next start serves the same link.
    app.shutDown();
    // Shutdown may destroy the web remote or leave it there not listening; either is accepted, and
    // the null test comes first so that nothing is called on a missing one.
    EXPECT_FALSE(app.webRemote() != nullptr && app.webRemote()->listeningPort().has_value());
    // The first app is still in scope here, so this start gets the port only if shutDown() really
    // let go of it.
    RemoteApp next;
    ASSERT_TRUE(next.startWithUserSettings());
    EXPECT_EQ(next.settings().webRemoteToken, token);
    EXPECT_EQ(next.webRemote()->listeningPort(), port);
}

// OK puts the choice into effect at once, and the open Web Remote window
// follows; New link with Apply serves a new secret, kept in the file.
TEST_F(WebRemoteWindowTest, PreferencesPutTheWebRemoteIntoEffectAtOnce) {
    ListeningSocket reserved;
    const std::uint16_t port = reserved.port();
    reserved.close();
    writeSettings("mode=off\nport=" + std::to_string(port) + "\ntoken=" + kToken + "\n");
    RemoteApp app;
    ASSERT_TRUE(app.startWithUserSettings());
    EXPECT_FALSE(app.webRemote()->listeningPort().has_value());
    app.mainWindow()->triggerCommand(kCmdWebRemote);
    ASSERT_NE(app.webRemoteWindow(), nullptr);
    EXPECT_TRUE(app.webRemoteWindow()->message().contains("off"));

    // Registered before the command that opens the dialog. The checks after triggerCommand() count
    // on the dialog having been closed by then.
    whenPreferencesOpen([](PreferencesDialog& dialog) {
        dialog.radioButton(PreferencesControl::WebRemoteThisComputer)->click();
        dialog.button(PreferencesControl::Ok)->click();
    });
    app.mainWindow()->triggerCommand(kCmdSetup);
    EXPECT_EQ(app.webRemote()->listeningPort(), port);
    EXPECT_EQ(app.webRemoteWindow()->linkField()->text().toStdString(),
              "http://127.0.0.1:" + std::to_string(port) + "/r/" + kToken + "/");
    EXPECT_EQ(saved().webRemoteMode, "local");

    std::string tokenAtCancel;
    whenPreferencesOpen([&](PreferencesDialog& dialog) {
        dialog.button(PreferencesControl::WebRemoteNewLink)->click();
        dialog.button(PreferencesControl::Apply)->click();
        // Read between Apply and Cancel, which shows that Apply itself wrote the secret and not
        // the closing of the dialog.
        tokenAtCancel = saved().webRemoteToken.str();
        // Chosen after Apply and then cancelled: the port checked below must still be served.
        dialog.radioButton(PreferencesControl::WebRemoteOff)->click();
        dialog.button(PreferencesControl::Cancel)->click();
    });
    app.mainWindow()->triggerCommand(kCmdSetup);
    const std::string token = app.settings().webRemoteToken.str();
    EXPECT_NE(token, kToken);
    EXPECT_EQ(tokenAtCancel, token) << "a new secret is kept in the file once it is served";
    EXPECT_EQ(app.webRemote()->listeningPort(), port) << "Cancel turned nothing off";
    EXPECT_TRUE(app.webRemoteWindow()->linkField()->text().contains(QString::fromStdString(token)));

    whenPreferencesOpen([](PreferencesDialog& dialog) {
        dialog.radioButton(PreferencesControl::WebRemoteOff)->click();
        dialog.button(PreferencesControl::Ok)->click();
    });
    app.mainWindow()->triggerCommand(kCmdSetup);
    EXPECT_FALSE(app.webRemote()->listeningPort().has_value());
    EXPECT_TRUE(app.webRemoteWindow()->message().contains("off"));
    EXPECT_EQ(saved().webRemoteMode, "off");
}

// A port another program holds: one box names it and why, nobody waits for
// it, the window opens all the same, and File > Web Remote... says why too.
TEST_F(WebRemoteWindowTest, APortThatCannotBeHadIsOneBoxAndTheWindowGoesOn) {
    ListeningSocket taken;
    writeSettings("mode=local\nport=" + std::to_string(taken.port()) + "\ntoken=" + kToken + "\n");
    RemoteApp app;
    ASSERT_TRUE(app.startWithUserSettings()) << "the start did not wait for the box";
    ASSERT_NE(app.mainWindow(), nullptr);
    EXPECT_TRUE(app.mainWindow()->isVisible());
    EXPECT_FALSE(app.webRemote()->listeningPort().has_value());
    // The start has already returned, so events have to be processed here before the box can be
    // expected.
    ASSERT_TRUE(processEventsUntil([] { return visibleMessageBox() != nullptr; }));
    QMessageBox* box = visibleMessageBox();
    EXPECT_TRUE(box->text().contains(QString::number(taken.port()))) << box->text().toStdString();
    EXPECT_TRUE(box->text().contains("in use")) << box->text().toStdString();
    // A modal box would block the main window, and the command below is given while the box is
    // still open.
    EXPECT_EQ(box->windowModality(), Qt::NonModal);

    app.mainWindow()->triggerCommand(kCmdWebRemote);
    EXPECT_TRUE(app.webRemoteWindow()->message().contains(QString::number(taken.port())));
    EXPECT_TRUE(app.webRemoteWindow()->linkField()->text().isEmpty());
    box->done(QMessageBox::Ok);

    // Once the port is free, an Apply takes it.
    taken.close();
    // The settings have not changed since the failed start; only the port is free now. The Web
    // Remote window that is already open must pick up the link without being opened again.
    app.applyWebRemote();
    EXPECT_EQ(app.webRemote()->listeningPort(), taken.port());
    EXPECT_FALSE(app.webRemoteWindow()->linkField()->text().isEmpty());
}

// The demo keeps the web remote's choice and secret in memory like the rest.
TEST_F(WebRemoteWindowTest, TheDemoServesWithoutASettingsFile) {
    RemoteApp app;
    app.startDemo();
    EXPECT_FALSE(app.webRemote()->listeningPort().has_value()) << "off unless chosen";
    whenPreferencesOpen([](PreferencesDialog& dialog) {
        dialog.radioButton(PreferencesControl::WebRemoteThisComputer)->click();
        // Reserved inside the handler, so that the port is let go just before OK takes it. The
        // socket is gone when the handler ends, which is why the check below asks only whether
        // some port is listening.
        ListeningSocket reserved;
        dialog.webRemotePortField()->setValue(reserved.port());
        reserved.close();
        dialog.button(PreferencesControl::Ok)->click();
    });
    app.mainWindow()->triggerCommand(kCmdSetup);
    EXPECT_TRUE(app.webRemote()->listeningPort().has_value());
    EXPECT_TRUE(isWebToken(app.settings().webRemoteToken.view()));
    // Turning the web remote on made a secret, yet even that must not create the settings folder.
    EXPECT_FALSE(std::filesystem::exists(settingsFolder));
}

}  // namespace
}  // namespace tessivane::testing
