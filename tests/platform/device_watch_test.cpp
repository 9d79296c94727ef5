// The wait for a device to come back ends when its folder changes the way a
// returning device changes it, when woken, or at its time limit.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <thread>

#include "platform/inotify_device_watch.h"
#include "tests/support/scratch_folder.h"

namespace tessivane {
namespace {

namespace fs = std::filesystem;
using std::chrono::milliseconds;

// Long enough that a wait which ends has been ended by the change; the test's
// own time limit catches one that does not.
constexpr milliseconds kForever{600000};

void touch(const fs::path& path) {
    std::ofstream(path) << "";
}

TEST(InotifyDeviceWatch, TheWaysADeviceReturnsEndTheWait) {
    struct Case {
        const char* what;
        std::function<void(const fs::path& device)> comeBack;
    };
    const Case cases[] = {
        {"a node created", [](const fs::path& device) { touch(device); }},
        // How a by-id link, or tessivane-unit-sim's --link, is put in place.
        {"a link moved into place",
         [](const fs::path& device) {
             const fs::path temporary = device.string() + ".new";
             fs::create_symlink("/dev/null", temporary);
             fs::rename(temporary, device);
         }},
        // udev hands the dialout group its access after the node exists.
        {"permissions changed", [](const fs::path& device) { ::chmod(device.c_str(), 0660); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        testing::ScratchFolder folder("device-watch");
        const fs::path device = folder.path() / "ttyUSB0";
        if (std::string(c.what) == "permissions changed") {
            touch(device);
        }
        InotifyDeviceWatch watch;
        std::thread returning([&] {
            std::this_thread::sleep_for(milliseconds(50));
            c.comeBack(device);
        });
        watch.waitForChange(device.string(), kForever);
        returning.join();
    }
}

TEST(InotifyDeviceWatch, AWakeEndsTheWaitEvenBeforeItBegins) {
    testing::ScratchFolder folder("device-watch");
    InotifyDeviceWatch watch;
    watch.wake();
    watch.waitForChange((folder.path() / "ttyUSB0").string(), kForever);
    std::thread waking([&] {
        std::this_thread::sleep_for(milliseconds(50));
        watch.wake();
    });
    watch.waitForChange((folder.path() / "ttyUSB0").string(), kForever);
    waking.join();
}

// /dev/serial/by-id is there only while an adapter is: the limit still holds,
// and the folder is watched once it appears.
TEST(InotifyDeviceWatch, AMissingFolderLeavesTheTimeLimitThenIsWatched) {
    testing::ScratchFolder folder("device-watch");
    const fs::path byId = folder.path() / "serial" / "by-id";
    const fs::path device = byId / "usb-FTDI-if00";
    InotifyDeviceWatch watch;
    watch.waitForChange(device.string(), milliseconds(20));
    fs::create_directories(byId);
    std::thread returning([&] {
        std::this_thread::sleep_for(milliseconds(50));
        touch(device);
    });
    watch.waitForChange(device.string(), milliseconds(20));  // the folder, watched from now
    watch.waitForChange(device.string(), kForever);
    returning.join();
}

}  // namespace
}  // namespace tessivane
