// Opening the link on the real serial binding where the device cannot be had,
// at start-up and through the serial worker: the box keeps its first line and
// says why on the second, in words a user can act on (for a lack of
// permission, with the command that grants it).
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <climits>
#include <filesystem>
#include <fstream>
#include <functional>
#include <optional>
#include <string>

#include "controller/serial_link.h"
#include "controller/tessivane_controller.h"
#include "platform/serial_port_lib.h"
#include "platform/wait_clock.h"
#include "sim/pseudo_terminal.h"
#include "tests/support/fakes.h"
#include "tests/support/wait_for.h"

namespace tessivane::testing {
namespace {

// The text of the one box that opening `portName` shows, "" for none.
std::string boxTextOpening(const std::string& portName) {
    EventLog log;
    RecordingMessageBox box(log);
    LibSerialPort port;
    AppSettings settings;
    settings.serialPort = portName;
    openSerialLink(port, settings, box);
    const auto texts = box.texts();
    return texts.empty() ? std::string() : texts.front();
}

// The same, by a user who is not root: root opens any file whatever its
// permissions. Empty when no such user can be had here.
std::optional<std::string> boxTextOpeningUnprivileged(const std::string& portName) {
    if (::geteuid() != 0) {
        return boxTextOpening(portName);
    }
    int pipeFds[2];
    if (::pipe(pipeFds) != 0) {
        return std::nullopt;
    }
    const pid_t child = ::fork();
    if (child == 0) {
        ::close(pipeFds[0]);
        constexpr uid_t kNobody = 65534;
        if (::setgid(kNobody) != 0 || ::setuid(kNobody) != 0) {
            ::_exit(2);
        }
        const std::string text = boxTextOpening(portName);
        const bool written =
            ::write(pipeFds[1], text.data(), text.size()) == static_cast<ssize_t>(text.size());
        ::_exit(written ? 0 : 3);
    }
    ::close(pipeFds[1]);
    std::string text;
    char buffer[256];
    for (ssize_t count; (count = ::read(pipeFds[0], buffer, sizeof buffer)) > 0;) {
        text.append(buffer, static_cast<std::size_t>(count));
    }
    ::close(pipeFds[0]);
    int status = 0;
    ::waitpid(child, &status, 0);
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) {
        return std::nullopt;
    }
    return text;
}

class OpenFailure : public ::testing::Test {
  protected:
    void SetUp() override {
        std::string pattern =
            (std::filesystem::temp_directory_path() / "tessivane-open-XXXXXX").string();
        ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
        folder = pattern;
    }
    void TearDown() override { std::filesystem::remove_all(folder); }

    std::filesystem::path folder;
};

std::string failedBecause(const std::string& cause) {
    return std::string(kFailedToOpenSerialPort) + "\n" + cause;
}

TEST_F(OpenFailure, TheBoxNamesThePortAndTheCause) {
    sim::PseudoTerminal heldLine;
    LibSerialPort holder;  // another program that has the port
    holder.setPort(heldLine.slavePath());
    holder.open();

    const std::string file = (folder / "settings.ini").string();
    std::ofstream(file) << "not a device\n";
    const std::string byId = "/dev/serial/by-id/usb-FTDI_FT232R_USB_UART_NOSUCH-if00-port0";

    const struct {
        const char* situation;
        std::string port;
        std::string cause;
    } cases[] = {
        {"held by another opener", heldLine.slaveName(),
         heldLine.slaveName() + " is in use by another program"},
        {"held, by absolute path", heldLine.slavePath(),
         heldLine.slavePath() + " is in use by another program"},
        {"no such device under /dev", "ttyUSB97", "ttyUSB97 does not exist"},
        {"no such by-id name", byId, byId + " does not exist"},
        {"COM name of a missing port", "COM99", "COM99 does not exist"},
        {"regular file", file, file + " is not a serial device"},
        {"not a terminal", "/dev/null", "/dev/null is not a serial device"},
        {"a folder", folder.string(), folder.string() + " is not a serial device"},
        {"no name", "", "no serial port is chosen"},
        {"name too long", std::string(PATH_MAX - 1, 'n'),
         "the port name is longer than the system allows"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.situation);
        EXPECT_EQ(boxTextOpening(c.port), failedBecause(c.cause));
    }
    EXPECT_TRUE(holder.isOpen()) << "the holder keeps its port";
}

// Preferences' Apply hands the open to the serial worker, which owns the
// port: a failure comes back from the worker as the same box.
TEST_F(OpenFailure, AnOpenHandedToTheWorkerReportsTheSameBox) {
    const std::string file = (folder / "settings.ini").string();
    std::ofstream(file) << "not a device\n";
    EventLog log;
    RecordingMessageBox box(log);
    LibSerialPort port;
    AppSettings settings;
    SteadyWaitClock clock;
    ControllerDeps deps(port, settings, clock, box);
    deps.linkMode = LinkMode::Serial;
    TessivaneController controller(std::move(deps));

    const struct {
        std::string port;
        std::string cause;
    } cases[] = {
        {"ttyUSB97", "ttyUSB97 does not exist"},
        {file, file + " is not a serial device"},
        {"", "no serial port is chosen"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.port);
        const std::size_t before = box.texts().size();
        SerialLineSettings line = serialLineSettings(settings);
        line.port = c.port;
        controller.openSerialLink(line);
        ASSERT_TRUE(waitFor([&] { return box.texts().size() > before; }));
        EXPECT_EQ(box.texts().back(), failedBecause(c.cause));
    }
    EXPECT_FALSE(port.isOpen());
}

TEST_F(OpenFailure, NoPermissionPointsAtTheDialoutGroup) {
    const std::filesystem::path device = folder / "ttyLocked";
    std::ofstream(device) << "";
    std::filesystem::permissions(device, std::filesystem::perms::none);
    const auto text = boxTextOpeningUnprivileged(device.string());
    if (!text) {
        GTEST_SKIP() << "running as root with no unprivileged user to switch to";
    }
    EXPECT_EQ(*text, failedBecause("no permission to open " + device.string() +
                                   ": add the user to the dialout group with\n"
                                   "sudo usermod -aG dialout $USER\n"
                                   "and log in again"));
}

}  // namespace
}  // namespace tessivane::testing
