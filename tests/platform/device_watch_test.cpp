// The wait for a device to come back ends when its folder changes the way a
// returning device changes it, when woken, or at its time limit, and says
// which. The watch on the folder outlives a wait, so what happens between two
// waits is seen by the second: that lets these tests make the change first and
// wait after, with no thread racing the wait.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <ostream>
#include <thread>

#include "platform/inotify_device_watch.h"
#include "tests/support/scratch_folder.h"

namespace tessivane {

// For failure messages, found by the test framework beside the type.
void PrintTo(DeviceWait how, std::ostream* out) {
    switch (how) {
        case DeviceWait::Changed:
            *out << "Changed";
            return;
        case DeviceWait::Timeout:
            *out << "Timeout";
            return;
        case DeviceWait::Woken:
            *out << "Woken";
            return;
    }
    *out << "DeviceWait(" << static_cast<int>(how) << ")";
}

namespace {

namespace fs = std::filesystem;
using std::chrono::milliseconds;

// Far longer than anything the tests wait for takes, so a wait that ends
// Timeout with it has missed what it should have seen, and fails rather than
// hangs.
constexpr milliseconds kLongEnough{30000};
// Begins watching the folder and returns at once.
constexpr milliseconds kNoWait{0};

void touch(const fs::path& path) {
    std::ofstream(path) << "";
}

struct Return {
    const char* what;
    std::function<void(const fs::path& device)> comeBack;
};

const Return kReturns[] = {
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

// The node whose permissions change must be there before the folder is watched.
void prepare(const Return& r, const fs::path& device) {
    if (std::string(r.what) == "permissions changed") {
        touch(device);
    }
}

TEST(InotifyDeviceWatch, TheWaysADeviceReturnsAreSeenAsAChange) {
    for (const Return& r : kReturns) {
        SCOPED_TRACE(r.what);
        testing::ScratchFolder folder("device-watch");
        const fs::path device = folder.path() / "ttyUSB0";
        prepare(r, device);
        InotifyDeviceWatch watch;
        ASSERT_EQ(watch.waitForChange(device.string(), kNoWait), DeviceWait::Timeout);
        r.comeBack(device);
        EXPECT_EQ(watch.waitForChange(device.string(), kLongEnough), DeviceWait::Changed);
        // Every event of the change was taken by that wait.
        EXPECT_EQ(watch.waitForChange(device.string(), kNoWait), DeviceWait::Timeout);
    }
}

// Whichever of the change and the start of the wait comes first.
TEST(InotifyDeviceWatch, AChangeEndsAWaitInProgress) {
    for (const Return& r : kReturns) {
        SCOPED_TRACE(r.what);
        testing::ScratchFolder folder("device-watch");
        const fs::path device = folder.path() / "ttyUSB0";
        prepare(r, device);
        InotifyDeviceWatch watch;
        ASSERT_EQ(watch.waitForChange(device.string(), kNoWait), DeviceWait::Timeout);
        std::thread returning([&] { r.comeBack(device); });
        EXPECT_EQ(watch.waitForChange(device.string(), kLongEnough), DeviceWait::Changed);
        returning.join();
    }
}

TEST(InotifyDeviceWatch, AWakeEndsOneWaitInProgressOrToCome) {
    testing::ScratchFolder folder("device-watch");
    const std::string device = (folder.path() / "ttyUSB0").string();
    InotifyDeviceWatch watch;

    watch.wake();
    EXPECT_EQ(watch.waitForChange(device, kLongEnough), DeviceWait::Woken);
    EXPECT_EQ(watch.waitForChange(device, kNoWait), DeviceWait::Timeout);

    std::thread waking([&] { watch.wake(); });
    EXPECT_EQ(watch.waitForChange(device, kLongEnough), DeviceWait::Woken);
    waking.join();
    EXPECT_EQ(watch.waitForChange(device, kNoWait), DeviceWait::Timeout);
}

// Shutdown wakes the wait: a device that came back in the same moment must not
// hide it, nor be lost to the wait after.
TEST(InotifyDeviceWatch, AWakeComesBeforeAChangeSeenTogether) {
    testing::ScratchFolder folder("device-watch");
    const fs::path device = folder.path() / "ttyUSB0";
    InotifyDeviceWatch watch;
    ASSERT_EQ(watch.waitForChange(device.string(), kNoWait), DeviceWait::Timeout);
    touch(device);
    watch.wake();
    EXPECT_EQ(watch.waitForChange(device.string(), kLongEnough), DeviceWait::Woken);
    EXPECT_EQ(watch.waitForChange(device.string(), kLongEnough), DeviceWait::Changed);
}

// Anything new beside the device ends the wait and the caller's open decides;
// a new entry in some other folder does not end it.
TEST(InotifyDeviceWatch, OnlyTheDevicesFolderIsWatched) {
    testing::ScratchFolder folder("device-watch");
    const fs::path devices = folder.path() / "dev";
    const fs::path elsewhere = folder.path() / "elsewhere";
    fs::create_directories(devices);
    fs::create_directories(elsewhere);
    InotifyDeviceWatch watch;
    const std::string device = (devices / "ttyUSB0").string();
    ASSERT_EQ(watch.waitForChange(device, kNoWait), DeviceWait::Timeout);

    touch(elsewhere / "ttyUSB0");
    EXPECT_EQ(watch.waitForChange(device, kNoWait), DeviceWait::Timeout);

    touch(devices / "ttyACM0");
    EXPECT_EQ(watch.waitForChange(device, kLongEnough), DeviceWait::Changed);
}

// /dev/serial/by-id is there only while an adapter is: the limit still holds,
// and the folder is watched once it appears.
TEST(InotifyDeviceWatch, AMissingFolderLeavesTheTimeLimitThenIsWatched) {
    testing::ScratchFolder folder("device-watch");
    const fs::path byId = folder.path() / "serial" / "by-id";
    const fs::path device = byId / "usb-FTDI-if00";
    InotifyDeviceWatch watch;
    EXPECT_EQ(watch.waitForChange(device.string(), milliseconds(20)), DeviceWait::Timeout);
    fs::create_directories(byId);
    // Made before the folder is watched: nothing to see.
    EXPECT_EQ(watch.waitForChange(device.string(), milliseconds(20)), DeviceWait::Timeout);
    touch(device);
    EXPECT_EQ(watch.waitForChange(device.string(), kLongEnough), DeviceWait::Changed);
}

// The adapter pulled takes /dev/serial/by-id with it; when it is plugged in
// again the folder is a new one, and that is the one watched.
TEST(InotifyDeviceWatch, AFolderThatGoesAndComesBackIsWatchedAgain) {
    testing::ScratchFolder folder("device-watch");
    const fs::path byId = folder.path() / "by-id";
    const fs::path device = byId / "usb-FTDI-if00";
    fs::create_directories(byId);
    InotifyDeviceWatch watch;
    ASSERT_EQ(watch.waitForChange(device.string(), kNoWait), DeviceWait::Timeout);

    fs::remove(byId);
    EXPECT_EQ(watch.waitForChange(device.string(), kLongEnough), DeviceWait::Changed);
    fs::create_directories(byId);
    EXPECT_EQ(watch.waitForChange(device.string(), kNoWait), DeviceWait::Timeout);
    touch(device);
    EXPECT_EQ(watch.waitForChange(device.string(), kLongEnough), DeviceWait::Changed);
}

}  // namespace
}  // namespace tessivane
