// The Port list's devices, from a folder laid out like /dev and /sys/class/tty.
#include <gtest/gtest.h>

#include <stdlib.h>

#include <fstream>

#include "platform/serial_port_list.h"

namespace tessivane {
namespace {

// Each test gets a fresh tree of its own, so a device made by one never shows up in another;
// listSerialPorts is pointed at it through `folders`.
class SerialPortListTest : public ::testing::Test {
  protected:
    SerialPortListTest() {
        // mkdtemp writes the unique name over the six X's, so it needs this writable string; root_
        // copies the result before the string goes.
        std::string pattern = (std::filesystem::temp_directory_path() / "ports-XXXXXX").string();
        root_ = ::mkdtemp(pattern.data());
        folders.dev = root_ / "dev";
        folders.sysTty = root_ / "sys";
        std::filesystem::create_directories(folders.dev);
        std::filesystem::create_directories(folders.sysTty);
    }
    ~SerialPortListTest() override { std::filesystem::remove_all(root_); }

    // An empty listing entry would do, but the byte forces nothing else: opening the stream
    // creates a plain file, which stands in for the device node.
    void device(const std::string& name) { std::ofstream(folders.dev / name).put('\0'); }
    void uart(const std::string& name, const char* type) {
        device(name);
        std::filesystem::create_directories(folders.sysTty / name);
        std::ofstream(folders.sysTty / name / "type") << type << '\n';
    }
    std::string dev(const std::string& name) const { return (folders.dev / name).string(); }

    std::filesystem::path root_;
    SerialPortFolders folders;
};

TEST_F(SerialPortListTest, OffersRealUartsUsbAdaptersAndStableNames) {
    uart("ttyS0", "4");
    uart("ttyS1", "0");  // no UART behind it
    uart("ttyS10", "4");
    uart("ttyS2", "4");
    device("ttyS3");  // no sysfs entry at all
    device("ttyUSB1");
    device("ttyUSB0");
    device("ttyACM0");
    device("tty1");
    device("null");
    std::filesystem::create_directories(folders.dev / "serial" / "by-id");
    const std::string stable = "usb-FTDI_FT232R_USB_UART_A50285BI-if00-port0";
    // The target is relative to the link's own folder, so two steps up from serial/by-id lead back
    // to the dev folder.
    std::filesystem::create_symlink("../../ttyUSB0", folders.dev / "serial" / "by-id" / stable);

    // The order is part of the check: ttyS2 comes before ttyS10, by number and not as text, and
    // ttyUSB0 before ttyUSB1 though it was made later. The stable name comes last under the link's
    // own path, so the adapter at ttyUSB0 is listed twice.
    EXPECT_EQ(listSerialPorts(folders),
              (std::vector<std::string>{dev("ttyS0"), dev("ttyS2"), dev("ttyS10"), dev("ttyACM0"),
                                        dev("ttyUSB0"), dev("ttyUSB1"),
                                        (folders.dev / "serial" / "by-id" / stable).string()}));
}

TEST_F(SerialPortListTest, NothingPresentGivesAnEmptyList) {
    EXPECT_TRUE(listSerialPorts(folders).empty());
    // An empty folder and one that does not exist must both give an empty list, without an
    // exception.
    folders.dev = root_ / "missing";
    EXPECT_TRUE(listSerialPorts(folders).empty());
}

}  // namespace
}  // namespace tessivane
