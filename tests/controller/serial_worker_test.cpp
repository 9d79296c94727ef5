#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <iterator>
#include <string>
#include <thread>
#include <vector>

#include "controller/serial_link.h"
#include "protocol/screen_dump.h"
#include "tests/controller/controller_fixture.h"
#include "tests/controller/transfer_log.h"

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
        trafficLog = &transfers;
        controller = makeController();
        log.clear();
    }
    void runFor(TessivaneController& controller, std::chrono::milliseconds span) {
        clock.advance(span);
        controller.runPollWorkUntilIdle();
    }
    TransferLog transfers;
    std::unique_ptr<TessivaneController> controller;
};

TEST_F(SerialWorker, OneDumpInOneReadIsDecodedOnce) {
    port.queueIncoming(buildScreenDump(screenWithMark(0x80)));
    controller->serialWorkerPass();
    const auto installs = panel.display->installs();
    ASSERT_EQ(installs.size(), 1u);
    const ScreenImage& image = installs[0];
    EXPECT_EQ(image.width, 240);
    EXPECT_EQ(image.height, 64);
    EXPECT_EQ(image.bitmap.at(0, 0), kOpaqueWhite);
    EXPECT_EQ(image.bitmap.at(1, 0), kOpaqueBlack);
    EXPECT_EQ(panel.progress->values(), (std::vector<int>{0}));
    EXPECT_FALSE(panel.display->busy());
    EXPECT_EQ(port.flushCount(), 0);
}

// Each pass reads only what is waiting; the dump's last byte ends the
// transfer at once, without a wait for the line to go quiet.
TEST_F(SerialWorker, ADumpInTwoReadsShowsItsProgressAndNeedsNoQuietLine) {
    const Bytes dump = buildScreenDump(screenWithMark(0));
    port.queueIncoming(Bytes(dump.begin(), dump.begin() + 1000));
    port.queueIncoming(Bytes(dump.begin() + 1000, dump.end()));
    controller->serialWorkerPass();
    EXPECT_TRUE(panel.display->installs().empty());
    controller->serialWorkerPass();
    EXPECT_EQ(panel.display->installs().size(), 1u);
    EXPECT_TRUE(log.events().empty());
    // 1000 of 3872 bytes is 25 percent.
    EXPECT_EQ(panel.progress->values(), (std::vector<int>{25, 0}));
}

TEST_F(SerialWorker, ShortRepliesOfThirtyFourToThirtySixBytesAskAgain) {
    for (std::size_t length : {33u, 34u, 35u, 36u, 37u}) {
        SCOPED_TRACE(length);
        log.clear();
        port.queueIncoming(shortReply(length));
        controller->serialWorkerPass();
        controller->runPollWorkUntilIdle();
        EXPECT_TRUE(log.events().empty());   // under way until the line is quiet
        controller->serialWorkerPass();      // nothing waiting: the line went quiet
        controller->runPollWorkUntilIdle();  // where the new request waits
        Events expected;
        if (length >= 34 && length <= 36) {
            expected.push_back(sleep(600));
            expected.push_back(requestWrite());
        }
        EXPECT_EQ(log.events(), expected);
    }
    EXPECT_TRUE(panel.display->installs().empty());
    // A transfer that ends without a dump clears the bar.
    EXPECT_EQ(panel.progress->values(), (std::vector<int>(5, 0)));
    EXPECT_EQ(port.flushCount(), 0);
}

// The unit could not serve the request; the one asked for again is answered
// behind some line noise.
TEST_F(SerialWorker, AShortReplyAsksAgainAndTheAnswerBehindNoiseIsInstalled) {
    const Bytes reply = shortReply(35);
    port.queueIncoming(reply);
    controller->serialWorkerPass();
    controller->serialWorkerPass();
    controller->runPollWorkUntilIdle();
    EXPECT_EQ(log.events(), (Events{sleep(500 + 100), requestWrite()}));

    const Bytes noise{0x00, 0xF0, 0x7F, 0x00, 0xFE, 0x13};
    const Bytes dump = buildScreenDump(screenWithMark(0x80));
    Bytes answer = noise;
    answer.insert(answer.end(), dump.begin(), dump.end());
    port.queueIncoming(Bytes(answer.begin(), answer.begin() + 2000));
    port.queueIncoming(Bytes(answer.begin() + 2000, answer.end()));
    readAllWaiting(*controller);
    ASSERT_EQ(panel.display->installCount(), 1u);
    EXPECT_EQ(panel.display->installs()[0].bitmap.at(0, 0), kOpaqueWhite);
    EXPECT_EQ(transfers.transfers(), (std::vector<Bytes>{reply, answer}));
    runFor(*controller, kScreenAnswerTimeout * 2);
    EXPECT_TRUE(panel.display->notes().empty());  // answered: no stale note
}

// Whatever the line sent before it (noise, a dump cut short by a fresh
// start), a dump is installed by the very pass that reads its F7: the clock
// does not move and the worker waits for nothing. Noise and dump are one
// transfer to the traffic log.
TEST_F(SerialWorker, NoiseThenADumpIsInstalledByThePassThatReadsItsLastByte) {
    Bytes stream(100, 0x42);
    const Bytes cutShort = buildScreenDump(screenWithMark(0x40));
    stream.insert(stream.end(), cutShort.begin(), cutShort.begin() + 1500);
    const std::size_t noiseLength = stream.size();
    const Bytes dump = buildScreenDump(screenWithMark(0x80));
    stream.insert(stream.end(), dump.begin(), dump.end());

    struct Case {
        const char* name;
        std::vector<std::size_t> cuts;  // where one read ends and the next begins
    };
    std::vector<std::size_t> everyThousand;
    for (std::size_t at = 1000; at < stream.size(); at += 1000) {
        everyThousand.push_back(at);
    }
    const Case cases[] = {
        {"one read", {}},
        {"the noise, then the dump", {noiseLength}},
        {"the dump's start with the noise", {noiseLength + 5}},
        {"reads of 1000 bytes", everyThousand},
        {"the F7 alone", {stream.size() - 1}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        transfers.clear();
        std::size_t from = 0;
        for (std::size_t cut : c.cuts) {
            port.queueIncoming(Bytes(stream.begin() + from, stream.begin() + cut));
            from = cut;
        }
        port.queueIncoming(Bytes(stream.begin() + from, stream.end()));
        const std::size_t installsBefore = panel.display->installCount();
        const auto startedAt = clock.now();
        for (std::size_t read = 0; read < c.cuts.size(); ++read) {
            controller->serialWorkerPass();
            ASSERT_EQ(panel.display->installCount(), installsBefore) << "read " << read;
        }
        controller->serialWorkerPass();
        ASSERT_EQ(panel.display->installCount(), installsBefore + 1);
        EXPECT_EQ(port.available(), 0u);
        EXPECT_EQ(clock.now(), startedAt);
        EXPECT_TRUE(log.events().empty());
        const ScreenImage image = panel.display->installs().back();
        EXPECT_EQ(image.bitmap.at(0, 0), kOpaqueWhite);
        EXPECT_EQ(image.bitmap.at(1, 0), kOpaqueBlack);
        EXPECT_EQ(transfers.transfers(), std::vector<Bytes>{stream});
        EXPECT_TRUE(messageBox.texts().empty());
    }
}

TEST_F(SerialWorker, GarbageBeforeADumpAndTwoDumpsInARow) {
    Bytes garbage(100, 0x42);
    Bytes transfer = garbage;
    const Bytes first = buildScreenDump(screenWithMark(0x80));
    const Bytes second = buildScreenDump(screenWithMark(0x40));
    transfer.insert(transfer.end(), first.begin(), first.end());
    port.queueIncoming(Bytes(transfer.begin(), transfer.begin() + 3872));
    port.queueIncoming(Bytes(transfer.begin() + 3872, transfer.end()));
    readAllWaiting(*controller);
    ASSERT_EQ(panel.display->installs().size(), 1u);
    EXPECT_EQ(panel.display->installs()[0].bitmap.at(0, 0), kOpaqueWhite);

    port.queueIncoming(first);
    port.queueIncoming(second);
    readAllWaiting(*controller);
    ASSERT_EQ(panel.display->installs().size(), 3u);
    EXPECT_EQ(panel.display->installs()[2].bitmap.at(0, 0), kOpaqueBlack);
    EXPECT_EQ(panel.display->installs()[2].bitmap.at(1, 0), kOpaqueWhite);
}

TEST_F(SerialWorker, TransfersWithoutAWholeDumpAreDropped) {
    Bytes noStart(3872, 0x05);
    port.queueIncoming(noStart);
    controller->serialWorkerPass();
    controller->serialWorkerPass();  // quiet
    // A start too close to the end: fewer than 3864 bytes follow it.
    Bytes lateStart(3900, 0x05);
    lateStart[3000] = 0xF0;
    lateStart[3004] = 0x17;
    port.queueIncoming(lateStart);
    controller->serialWorkerPass();
    controller->serialWorkerPass();  // quiet
    EXPECT_TRUE(panel.display->installs().empty());
    EXPECT_TRUE(messageBox.texts().empty());
    // 900 bytes from the start are 23 percent of a dump; each quiet end clears the bar.
    EXPECT_EQ(panel.progress->values(), (std::vector<int>{0, 23, 0}));
}

// A line that never pauses: bytes come at a steady rate on the test's clock,
// made up as they are read and kept nowhere. Dump starts come often, some
// closer together than a dump, none followed by its F7, so the reader always
// has a candidate to weigh and never a dump to take.
class StreamingPort : public FakeSerialPort {
  public:
    StreamingPort(EventLog& log, const WaitClock& clock, std::size_t bytesPerSecond)
        : FakeSerialPort(log),
          clock_(clock),
          bytesPerSecond_(bytesPerSecond),
          start_(clock.now()) {}

    std::size_t available() override { return produced() - taken_; }
    std::size_t read(std::vector<std::uint8_t>& buffer, std::size_t size) override {
        const std::size_t count = std::min(size, available());
        for (std::size_t i = 0; i < count; ++i) {
            buffer.push_back(noiseAt(taken_ + i));
        }
        taken_ += count;
        return count;
    }
    std::size_t taken() const { return taken_; }

  private:
    std::size_t produced() const {
        const auto elapsed =
            std::chrono::duration_cast<std::chrono::milliseconds>(clock_.now() - start_);
        return static_cast<std::size_t>(elapsed.count()) * bytesPerSecond_ / 1000;
    }
    static std::uint8_t noiseAt(std::size_t at) {
        static constexpr std::uint8_t kStart[kDumpStartBytes] = {0xF0, 0x1C, 0x70, 0x00, 0x17};
        const std::size_t spacing = (at / 10000) % 2 == 0 ? 1000 : 5000;
        if (at % spacing < kDumpStartBytes) {
            return kStart[at % spacing];
        }
        return static_cast<std::uint8_t>((at * 37 + 11) % 0x80);  // never an F7
    }

    const WaitClock& clock_;
    const std::size_t bytesPerSecond_;
    const WaitClock::TimePoint start_;
    std::size_t taken_ = 0;
};

// A minute of noise at 11520 bytes a second, read by passes that come
// between 1 ms and a second apart: the reader lets go of what can be no dump,
// so it never holds more than two dumps' worth, and the log hears of it.
TEST_F(SerialWorker, ALineThatNeverPausesKeepsTheHeldBytesBounded) {
    constexpr std::size_t kBytesPerSecond = 11520;
    constexpr std::size_t kHeldAtMost = 2 * kDumpLength;
    StreamingPort line(log, clock, kBytesPerSecond);
    line.setOpenState(true);
    TransferLog sizesOnly(false);
    ControllerDeps deps{line, settings, clock, messageBox};
    deps.targets = panel.targets();
    deps.linkMode = LinkMode::Serial;
    deps.startWorkerThreads = false;
    deps.trafficLog = &sizesOnly;
    TessivaneController streaming(std::move(deps));

    const int gapsMs[] = {1, 2, 3, 5, 8, 10, 13, 20, 30, 49, 50, 1000};
    const auto end = clock.now() + std::chrono::minutes(1);
    std::size_t passes = 0;
    while (clock.now() < end) {
        const auto gap = std::chrono::milliseconds(gapsMs[passes % std::size(gapsMs)]);
        clock.advance(std::min<std::chrono::milliseconds>(
            gap, std::chrono::duration_cast<std::chrono::milliseconds>(end - clock.now())));
        ASSERT_GT(line.available(), 0u);  // never quiet
        streaming.serialWorkerPass();
        ++passes;
        // What was read and not yet logged is what the reader holds.
        ASSERT_LE(line.taken() - sizesOnly.totalBytes(), kHeldAtMost) << "pass " << passes;
    }
    while (line.available() > 0) {
        streaming.serialWorkerPass();
    }
    EXPECT_EQ(line.taken(), kBytesPerSecond * 60);
    for (std::size_t size : sizesOnly.sizes()) {
        ASSERT_LE(size, kHeldAtMost);
    }
    EXPECT_TRUE(panel.display->installs().empty());
    EXPECT_TRUE(messageBox.texts().empty());
}

// The open is the worker's: the asking thread hands it over and returns, and
// the worker makes it on its next pass, once, telling the user if it failed.
TEST_F(SerialWorker, AnOpenAskedForOnAnotherThreadIsMadeByTheNextPass) {
    SerialLineSettings line;
    line.port = "ttyUSB1";
    line.baudRate = 9600;
    line.dataBits = 8;
    const Events reopen{"flush",      "close",        "bytesize 8",
                        "baud 9600",  "parity 0",     "flow 0",
                        "stopbits 2", "port ttyUSB1", "timeouts 4294967295 3000 0 3000 0",
                        "open"};
    const struct {
        const char* name;
        bool opens;
        std::vector<std::string> boxes;
    } cases[] = {
        {"the port opens", true, {}},
        {"the port fails to open",
         false,
         {std::string(kFailedToOpenSerialPort) + "\ncannot open ttyUSB1: no such port"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        port.setOpenState(true);
        port.openSucceeds = c.opens;
        log.clear();
        std::thread asker([&] { controller->openSerialLink(line); });
        asker.join();
        EXPECT_TRUE(log.events().empty());  // the asking thread touched no port

        controller->serialWorkerPass();
        Events expected = reopen;
        for (const std::string& box : c.boxes) {
            expected.push_back("box " + box);
        }
        EXPECT_EQ(log.events(), expected);
        EXPECT_EQ(port.isOpen(), c.opens);
        EXPECT_EQ(port.portName(), "ttyUSB1");

        log.clear();
        controller->serialWorkerPass();
        EXPECT_TRUE(log.events().empty());  // made once
    }
    EXPECT_EQ(messageBox.texts(), cases[1].boxes);
}

// Half a dump from the old line and the rest of one on the new make no dump.
TEST_F(SerialWorker, AReopenForgetsWhatTheOldLineWasSending) {
    const Bytes dump = buildScreenDump(screenWithMark(0x80));
    port.queueIncoming(Bytes(dump.begin(), dump.begin() + 2000));
    controller->serialWorkerPass();
    SerialLineSettings line;
    line.port = "ttyUSB1";
    controller->openSerialLink(line);
    port.queueIncoming(Bytes(dump.begin() + 2000, dump.end()));
    controller->serialWorkerPass();
    controller->serialWorkerPass();  // quiet
    EXPECT_TRUE(panel.display->installs().empty());
    EXPECT_EQ(transfers.transfers(), std::vector<Bytes>{Bytes(dump.begin() + 2000, dump.end())});
}

// A reopen asks for the screen on the new line, whether or not it cut off an
// answer: the line may lead to another unit, or to one that changed meanwhile.
TEST_F(SerialWorker, AReopenAsksForTheScreenAgain) {
    const Bytes dump = buildScreenDump(screenWithMark(0x80));
    for (const bool answerUnderWay : {true, false}) {
        SCOPED_TRACE(answerUnderWay ? "an answer under way" : "a quiet line");
        if (answerUnderWay) {
            port.queueIncoming(Bytes(dump.begin(), dump.begin() + 2000));
            controller->serialWorkerPass();
        }
        SerialLineSettings line;
        line.port = "ttyUSB1";
        controller->openSerialLink(line);
        controller->serialWorkerPass();
        log.clear();
        controller->runPollWorkUntilIdle();
        const Events events = log.events();
        EXPECT_EQ(std::count(events.begin(), events.end(), requestWrite()), 1);
    }
}

TEST_F(SerialWorker, WrongSizeFieldShowsAMessageAndKeepsTheDisplay) {
    port.queueIncoming(buildScreenDump(screenWithMark(0), 1919));
    controller->serialWorkerPass();
    EXPECT_EQ(messageBox.texts(), (std::vector<std::string>{kUnexpectedScreenData}));
    EXPECT_TRUE(panel.display->installs().empty());
    EXPECT_FALSE(panel.display->busy());
    EXPECT_TRUE(panel.progress->values().empty());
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
