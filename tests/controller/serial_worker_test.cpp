#include <gtest/gtest.h>

#include "controller/serial_link.h"
#include "protocol/screen_dump.h"
#include "tests/controller/controller_fixture.h"

namespace tessivane::testing {
namespace {

MonoBitmap screenWithMark(std::uint8_t mark) {
    MonoBitmap bitmap{kLcdWidth, kLcdHeight, std::vector<std::uint8_t>(kDumpBitmapBytes, 0)};
    bitmap.bytes[0] = mark;
    return bitmap;
}

Bytes shortReply(std::size_t length) {
    Bytes reply(length, 0x01);
    reply.front() = 0xF0;
    reply.back() = 0xF7;
    return reply;
}

class SerialWorker : public ControllerFixture {
  protected:
    void SetUp() override {
        settings.screenRequestDelay = 100;
        controller = makeController();
        log.clear();
    }
    std::unique_ptr<TessivaneController> controller;
};

TEST_F(SerialWorker, OneDumpInOneReadIsDecodedOnceWithProgress) {
    port.queueIncoming(buildScreenDump(screenWithMark(0x80)));
    controller->serialWorkerPass();
    const auto installs = panel.display->installs();
    ASSERT_EQ(installs.size(), 1u);
    const ScreenImage& image = installs[0];
    EXPECT_EQ(image.width, 240);
    EXPECT_EQ(image.height, 64);
    EXPECT_EQ(image.bitmap.at(0, 0), kOpaqueWhite);
    EXPECT_EQ(image.bitmap.at(1, 0), kOpaqueBlack);
    EXPECT_EQ(panel.progress->values(), (std::vector<int>{1, 100, 0}));
    EXPECT_FALSE(panel.display->busy());
    EXPECT_EQ(port.flushCount(), 0);
}

TEST_F(SerialWorker, ReadsAskForAWholeDumpWithTheReceiveTimeouts) {
    const Bytes dump = buildScreenDump(screenWithMark(0));
    port.queueIncoming(Bytes(dump.begin(), dump.begin() + 1000));
    port.queueIncoming(Bytes(dump.begin() + 1000, dump.end()));
    controller->serialWorkerPass();
    // Bytes already waiting are read at once, and a whole dump ends the
    // transfer without waiting for the line to go quiet.
    EXPECT_EQ(log.events(), (Events{"timeouts 4294967295 3500 0 3500 0"}));
    // 1000 of 3872 bytes is 25 percent.
    EXPECT_EQ(panel.progress->values(), (std::vector<int>{1, 25, 100, 0}));
}

TEST_F(SerialWorker, ShortRepliesOfThirtyFourToThirtySixBytesAskAgain) {
    for (std::size_t length : {33u, 34u, 35u, 36u, 37u}) {
        log.clear();
        port.queueIncoming(shortReply(length));
        controller->serialWorkerPass();
        controller->runPollWorkUntilIdle();  // where the new request waits
        Events expected{"timeouts 4294967295 3500 0 3500 0", "wait input 50", "flush"};
        if (length >= 34 && length <= 36) {
            expected.push_back(sleep(600));
            expected.push_back(requestWrite());
        }
        EXPECT_EQ(log.events(), expected) << length;
    }
    EXPECT_TRUE(panel.display->installs().empty());
    EXPECT_TRUE(panel.progress->values().empty());
}

TEST_F(SerialWorker, GarbageBeforeADumpAndTwoDumpsInOneTransfer) {
    Bytes garbage(100, 0x42);
    Bytes transfer = garbage;
    const Bytes first = buildScreenDump(screenWithMark(0x80));
    const Bytes second = buildScreenDump(screenWithMark(0x40));
    transfer.insert(transfer.end(), first.begin(), first.end());
    port.queueIncoming(Bytes(transfer.begin(), transfer.begin() + 3872));
    port.queueIncoming(Bytes(transfer.begin() + 3872, transfer.end()));
    controller->serialWorkerPass();
    ASSERT_EQ(panel.display->installs().size(), 1u);
    EXPECT_EQ(panel.display->installs()[0].bitmap.at(0, 0), kOpaqueWhite);

    port.queueIncoming(first);
    port.queueIncoming(second);
    controller->serialWorkerPass();
    ASSERT_EQ(panel.display->installs().size(), 2u);
    EXPECT_EQ(panel.display->installs()[1].bitmap.at(0, 0), kOpaqueBlack);
    EXPECT_EQ(panel.display->installs()[1].bitmap.at(1, 0), kOpaqueWhite);
}

TEST_F(SerialWorker, TransfersWithoutAWholeDumpAreDropped) {
    Bytes noStart(3872, 0x05);
    port.queueIncoming(noStart);
    controller->serialWorkerPass();
    // A start too close to the end: fewer than 3864 bytes follow it.
    Bytes lateStart(3900, 0x05);
    lateStart[3000] = 0xF0;
    lateStart[3004] = 0x17;
    port.queueIncoming(lateStart);
    controller->serialWorkerPass();
    EXPECT_TRUE(panel.display->installs().empty());
    EXPECT_TRUE(messageBox.texts().empty());
    // Left at its last percentage: 3900 of 3872 bytes.
    EXPECT_EQ(panel.progress->values(), (std::vector<int>{1, 100, 100}));
}

TEST_F(SerialWorker, WrongSizeFieldShowsAMessageAndKeepsTheDisplay) {
    port.queueIncoming(buildScreenDump(screenWithMark(0), 1919));
    controller->serialWorkerPass();
    EXPECT_EQ(messageBox.texts(), (std::vector<std::string>{kUnexpectedScreenData}));
    EXPECT_TRUE(panel.display->installs().empty());
    EXPECT_FALSE(panel.display->busy());
    EXPECT_EQ(panel.progress->values(), (std::vector<int>{1, 100}));
}

TEST_F(SerialWorker, NothingIsReadWhileTheSwitchIsOffOrThePortClosed) {
    port.queueIncoming(buildScreenDump(screenWithMark(0)));
    panel.checkbox->on = false;
    controller->serialWorkerPass();
    EXPECT_EQ(port.available(), kDumpLength);
    panel.checkbox->on = true;
    port.setOpenState(false);
    controller->serialWorkerPass();
    port.setOpenState(true);
    EXPECT_EQ(port.available(), kDumpLength);
    controller->serialWorkerPass();
    EXPECT_EQ(panel.display->installs().size(), 1u);
}

TEST_F(SerialWorker, DecodingTheSameDumpTwiceGivesTheSameImage) {
    const Bytes dump = buildScreenDump(screenWithMark(0xA5));
    controller->decodeScreenDump(dump.data() + kDumpStartBytes);
    controller->decodeScreenDump(dump.data() + kDumpStartBytes);
    const auto installs = panel.display->installs();
    ASSERT_EQ(installs.size(), 2u);
    EXPECT_EQ(installs[0].bitmap, installs[1].bitmap);
}

class OpenSerialLink : public ControllerFixture {};

TEST_F(OpenSerialLink, ReopensWithTheSettingsInOrder) {
    settings.serialPort = "pts/7";
    settings.baudRate = "9600";
    settings.dataBits = "7";
    settings.parity = "Even";
    settings.flowControl = "Hardware";
    settings.stopBits = "1.5";
    port.setOpenState(true);
    EXPECT_TRUE(openSerialLink(port, settings, messageBox));
    EXPECT_EQ(log.events(),
              (Events{"flush", "close", "bytesize 7", "baud 9600", "parity 2", "flow 2",
                      "stopbits 3", "port pts/7", "timeouts 4294967295 3000 0 3000 0", "open"}));
}

TEST_F(OpenSerialLink, FailuresEndInTheirMessages) {
    port.openSucceeds = false;
    EXPECT_FALSE(openSerialLink(port, settings, messageBox));
    port.openSucceeds = true;
    port.failSetters = true;
    EXPECT_FALSE(openSerialLink(port, settings, messageBox));
    EXPECT_EQ(messageBox.texts(), (std::vector<std::string>{std::string(kFailedToOpenSerialPort) +
                                                                "\ncannot open COM3: no such port",
                                                            kErrorInitializingSerial}));
    EXPECT_EQ(messageBox.captions()[0], kAppCaption);
}

TEST(SerialSettings, TextsMapToPortParameters) {
    EXPECT_EQ(stopBitsFromSetting("1"), StopBits::One);
    EXPECT_EQ(stopBitsFromSetting("1.5"), StopBits::OnePointFive);
    EXPECT_EQ(stopBitsFromSetting("2"), StopBits::Two);
    EXPECT_EQ(stopBitsFromSetting("3"), StopBits::Two);
    EXPECT_EQ(parityFromSetting("Odd"), Parity::Odd);
    EXPECT_EQ(parityFromSetting("Mark"), Parity::Mark);
    EXPECT_EQ(parityFromSetting("Space"), Parity::Space);
    EXPECT_EQ(parityFromSetting("odd"), Parity::None);
    EXPECT_EQ(flowControlFromSetting("Software"), FlowControl::Software);
    EXPECT_EQ(flowControlFromSetting("RTS"), FlowControl::None);
}

}  // namespace
}  // namespace tessivane::testing
