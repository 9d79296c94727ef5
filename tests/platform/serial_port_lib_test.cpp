/*
 * Exercises the serial port in three layers: the mapping of port names, the deadline arithmetic on
 * a simulated clock, and LibSerialPort itself, first closed and then on a pseudo-terminal. In the
 * last layer the fixture pairs a port with a PseudoTerminal acting as the far end; tests send or
 * receive there and compare it with what the port reports. Those that need a blocked call run it
 * on a second thread and first make sure it is waiting before they disturb it with a hang-up,
 * close, wake or abort. Time limits in these tests are real, so some take seconds.
 */
#include "platform/serial_port_lib.h"

#include <gtest/gtest.h>
#include <serial.h>

#include <cerrno>
#include <chrono>
#include <climits>
#include <functional>
#include <future>
#include <limits>
#include <stdexcept>
#include <system_error>
#include <thread>

#include "platform/serial_open_error.h"
#include "tests/platform/pseudo_terminal.h"

namespace tessivane {
namespace {

using namespace std::chrono_literals;
using std::chrono::milliseconds;
using testing::patternBytes;
using testing::PseudoTerminal;

constexpr std::size_t kDumpSize = 3872;
// In milliseconds: the second value limits a read and the fourth a write. The tests that measure
// elapsed time depend on these numbers, so their bounds must change along with them.
constexpr SerialTimeouts kLinkTimeouts{kNoInterByteTimeout, 3000, 0, 3000, 0};
constexpr SerialTimeouts kDumpTimeouts{kNoInterByteTimeout, 3500, 0, 3500, 0};

// Polls `condition` until it holds or a generous limit has passed.
bool eventually(const std::function<bool()>& condition) {
    const auto deadline = std::chrono::steady_clock::now() + 10s;
    // The condition is tried before the clock, so one that already holds returns without sleeping.
    while (!condition()) {
        if (std::chrono::steady_clock::now() > deadline) {
            return false;
        }
        std::this_thread::sleep_for(2ms);
    }
    return true;
}

// ---------------------------------------------------------------- names

TEST(DevicePathForPortName, MapsNamesToDevices) {
    // COM numbers count from 1 and ttyS numbers from 0, so COM3 becomes ttyS2, in upper or lower
    // case. A zero, a leading zero, a sign, trailing text or a number too large to hold makes it
    // an ordinary name, which just gets /dev/ in front. Absolute paths and the empty name stay as
    // they are.
    const struct {
        const char* name;
        const char* path;
    } cases[] = {
        {"ttyUSB0", "/dev/ttyUSB0"},
        {"pts/3", "/dev/pts/3"},
        {"/dev/ttyACM1", "/dev/ttyACM1"},
        {"/dev/serial/by-id/usb-x", "/dev/serial/by-id/usb-x"},
        {"COM1", "/dev/ttyS0"},
        {"COM3", "/dev/ttyS2"},
        {"com12", "/dev/ttyS11"},
        {"Com2", "/dev/ttyS1"},
        {"COM0", "/dev/COM0"},
        {"COM01", "/dev/COM01"},
        {"COM", "/dev/COM"},
        {"COM3x", "/dev/COM3x"},
        {"COM-1", "/dev/COM-1"},
        {"COM99999999999999999999", "/dev/COM99999999999999999999"},
        {"", ""},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(devicePathForPortName(c.name), c.path) << "name \"" << c.name << '"';
    }
}

// What a note on the mirror calls the port: short, yet the device the user chose.
TEST(PortNames, ShortNamesDropOnlyTheDeviceFolder) {
    // COM names are mapped before they are shortened: COM3 becomes /dev/ttyS2 and then ttyS2. The
    // /devices/x case shows that the prefix must match with its closing slash, not merely the
    // letters /dev.
    const struct {
        const char* name;
        const char* shortName;
    } cases[] = {
        {"ttyUSB0", "ttyUSB0"},
        {"/dev/ttyUSB0", "ttyUSB0"},
        {"pts/3", "pts/3"},
        {"/dev/serial/by-id/usb-FTDI-if00", "serial/by-id/usb-FTDI-if00"},
        {"COM3", "ttyS2"},
        {"/tmp/unit-link", "/tmp/unit-link"},
        {"/devices/x", "/devices/x"},
        {"", ""},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(shortPortName(c.name), c.shortName) << "name \"" << c.name << '"';
    }
}

// The decision rests on the pts/N spelling, with or without /dev/. Such a number can later belong
// to an unrelated terminal, so waiting for it to come back could end on the wrong device.
TEST(PortNames, OnlyAPseudoTerminalsOwnNumberIsNeverAwaited) {
    EXPECT_TRUE(isPseudoTerminalNumber("pts/3"));
    EXPECT_TRUE(isPseudoTerminalNumber("/dev/pts/12"));
    EXPECT_FALSE(isPseudoTerminalNumber("ttyUSB0"));
    EXPECT_FALSE(isPseudoTerminalNumber("/tmp/unit-link"));  // a link to one: stable
    EXPECT_FALSE(isPseudoTerminalNumber("COM1"));
}

// ---------------------------------------------------------------- deadline loop

// A line on a fake clock: bytes arrive at set times; a step takes what has
// arrived, or else waits for the next arrival, at most for its slice.
class FakeLine {
  public:
    // From atMs on, count more bytes are there; several arrivals add up.
    struct Arrival {
        int atMs;
        std::size_t count;
    };

    explicit FakeLine(std::vector<Arrival> arrivals) : arrivals_(std::move(arrivals)) {}

    // The returned clock reads nowMs_ through this, so it must not outlive the line. Time moves in
    // step alone, which makes the elapsed times exact.
    SteadyClock clock() {
        return [this] { return origin_ + milliseconds(nowMs_); };
    }

    // Stands in for one blocking read. With 1000 bytes due at 500 ms, a first step with a 2000 ms
    // slice jumps to 500 and returns 1000; the next finds nothing, sleeps its whole slice to 2500
    // and returns 0.
    std::size_t step(std::size_t wanted, milliseconds slice) {
        slices_.push_back(static_cast<int>(slice.count()));
        // Equal totals mean that nothing is waiting. If bytes are left over from an earlier
        // arrival, they are handed out without moving the clock.
        if (arrivedBy(nowMs_) == taken_) {
            nowMs_ = std::min(nowMs_ + static_cast<int>(slice.count()), nextArrivalAfter(nowMs_));
        }
        const std::size_t moved = std::min(arrivedBy(nowMs_) - taken_, wanted);
        taken_ += moved;
        return moved;
    }

    int nowMs() const { return nowMs_; }
    const std::vector<int>& slices() const { return slices_; }

  private:
    std::size_t arrivedBy(int ms) const {
        std::size_t total = 0;
        for (const Arrival& a : arrivals_) {
            // The comparison includes the moment itself, so an arrival at 0 is there before the
            // first step.
            total += a.atMs <= ms ? a.count : 0;
        }
        return total;
    }

    int nextArrivalAfter(int ms) const {
        // With no arrival to come, the largest int loses to the end of the slice in step, and the
        // clock moves by the full slice.
        int next = std::numeric_limits<int>::max();
        for (const Arrival& a : arrivals_) {
            if (a.atMs > ms) {
                next = std::min(next, a.atMs);
            }
        }
        return next;
    }

    std::vector<Arrival> arrivals_;
    std::chrono::steady_clock::time_point origin_{};
    int nowMs_ = 0;
    std::size_t taken_ = 0;
    // The slices asked for, not the time slept: a 2000 ms slice cut short by an arrival is still
    // logged as 2000.
    std::vector<int> slices_;
};

// One run of the loop: the budget, the bytes wanted and the arrivals go in; the byte count, the
// final fake time and the requested slices must come out.
struct BudgetCase {
    const char* label;
    int budgetMs;
    std::size_t wanted;
    std::vector<FakeLine::Arrival> arrivals;
    std::size_t expectedCount;
    int expectedElapsedMs;
    std::vector<int> expectedSlicesMs;
};

class TransferWithinBudgetTest : public ::testing::TestWithParam<BudgetCase> {};

// For dumpInTwoPieces the first slice is 2000 of the 3500 ms and ends at 500 with 1000 bytes. 3000
// ms remain, so the second slice is again 2000 and ends at 2500 with the other 2872. The count is
// then complete and the last 1000 ms go unused.
TEST_P(TransferWithinBudgetTest, WaitsInSlicesOfAtMostTwoSecondsUntilCountOrDeadline) {
    const BudgetCase& c = GetParam();
    FakeLine line(c.arrivals);
    const std::size_t moved = transferWithinBudget(
        c.wanted, milliseconds(c.budgetMs), line.clock(),
        [&](std::size_t done, milliseconds slice) { return line.step(c.wanted - done, slice); });
    EXPECT_EQ(moved, c.expectedCount);
    EXPECT_EQ(line.nowMs(), c.expectedElapsedMs);
    EXPECT_EQ(line.slices(), c.expectedSlicesMs);
}

// The edges to keep: a zero budget still makes one step with a zero slice, so waiting bytes are
// taken; wanting nothing makes no step at all; and bytes due after the deadline are not waited
// for, since the last slice is cut to the time left.
INSTANTIATE_TEST_SUITE_P(
    Cases, TransferWithinBudgetTest,
    ::testing::Values(
        BudgetCase{"silence3000", 3000, kDumpSize, {}, 0, 3000, {2000, 1000}},
        BudgetCase{"silence3500", 3500, kDumpSize, {}, 0, 3500, {2000, 1500}},
        BudgetCase{"silence7000", 7000, 6, {}, 0, 7000, {2000, 2000, 2000, 1000}},
        BudgetCase{"zeroBudgetTakesWhatIsThere", 0, 10, {{0, 5}}, 5, 0, {0}},
        BudgetCase{"wholeDumpAtOnce", 3500, kDumpSize, {{100, kDumpSize}}, kDumpSize, 100, {2000}},
        BudgetCase{"dumpInTwoPieces",
                   3500,
                   kDumpSize,
                   {{500, 1000}, {2500, kDumpSize - 1000}},
                   kDumpSize,
                   2500,
                   {2000, 2000}},
        BudgetCase{
            "pieceThenSilence", 3000, kDumpSize, {{500, 1000}}, 1000, 3000, {2000, 2000, 500}},
        BudgetCase{
            "arrivalAfterDeadline", 3000, kDumpSize, {{4000, kDumpSize}}, 0, 3000, {2000, 1000}},
        BudgetCase{"moreWaitingThanWanted", 3500, 14, {{0, 100}}, 14, 0, {2000}},
        BudgetCase{"nothingWanted", 3500, 0, {{0, 100}}, 0, 0, {}}),
    [](const auto& info) { return std::string(info.param.label); });

TEST(TimeoutBudget, AddsMultiplierPerByteWithoutWrapping) {
    EXPECT_EQ(timeoutBudget(3500, 0, kDumpSize), 3500ms);
    EXPECT_EQ(timeoutBudget(1000, 10, 300), 4000ms);
    // One constant plus two multipliers is three times 0xFFFFFFFF, or 12884901885 ms, which would
    // wrap in 32 bits.
    EXPECT_EQ(timeoutBudget(0xFFFFFFFF, 0xFFFFFFFF, 2), milliseconds(3 * 0xFFFFFFFFLL));
    const milliseconds huge = timeoutBudget(0xFFFFFFFF, 0xFFFFFFFF, SIZE_MAX);
    EXPECT_GT(huge, milliseconds(3 * 0xFFFFFFFFLL));
    // One byte fewer gives the same budget, so both results sit at a ceiling; a plain or wrapped
    // product would differ between them.
    EXPECT_EQ(timeoutBudget(0xFFFFFFFF, 0xFFFFFFFF, SIZE_MAX - 1), huge);
}

// ---------------------------------------------------------------- closed port

TEST(LibSerialPortClosed, RefusesIoAndBadSettings) {
    LibSerialPort port;
    EXPECT_FALSE(port.isOpen());
    EXPECT_EQ(port.available(), 0u);
    std::vector<std::uint8_t> buffer;
    const std::uint8_t byte = 0;
    // Reading, writing and flushing on a closed port throw, while available above simply answers
    // 0.
    EXPECT_THROW(port.read(buffer, 1), serial::PortNotOpenedException);
    EXPECT_THROW(port.write(&byte, 1), serial::PortNotOpenedException);
    EXPECT_THROW(port.flush(), serial::PortNotOpenedException);
    // No name has been set yet, so the open itself must fail.
    EXPECT_THROW(port.open(), SerialOpenError);

    // Bad settings are refused by the setter, even with no device open, rather than at the next
    // open. The casts build enum values that the setters must not accept.
    EXPECT_THROW(port.setBytesize(4), std::invalid_argument);
    EXPECT_THROW(port.setBytesize(9), std::invalid_argument);
    EXPECT_THROW(port.setParity(static_cast<Parity>(5)), std::invalid_argument);
    EXPECT_THROW(port.setStopbits(static_cast<StopBits>(0)), std::invalid_argument);
    EXPECT_THROW(port.setFlowcontrol(static_cast<FlowControl>(3)), std::invalid_argument);

    port.setPort("/nonexistent/tessivane-port");
    EXPECT_THROW(port.open(), SerialOpenError);
    EXPECT_FALSE(port.isOpen());
}

// The cause an open failure carries, on things that are really there (or not).
TEST(LibSerialPortClosed, OpenFailuresCarryTheirCause) {
    // The empty name fails without a system error, hence the 0. /dev/null can be opened but is no
    // terminal, which gives ENOTTY, and a directory cannot be opened for writing, which gives
    // EISDIR.
    const struct {
        std::string name;
        OpenFailure cause;
        int systemError;
    } cases[] = {
        {"", OpenFailure::NoName, 0},
        {"/nonexistent/tessivane-port", OpenFailure::NoSuchDevice, ENOENT},
        {"ttyNoSuchPort42", OpenFailure::NoSuchDevice, ENOENT},
        {"/dev/null", OpenFailure::NotASerialDevice, ENOTTY},
        {"/", OpenFailure::NotASerialDevice, EISDIR},
        {std::string(PATH_MAX, 'n'), OpenFailure::NameTooLong, ENAMETOOLONG},
    };
    for (const auto& c : cases) {
        // Shortened because one of the names is PATH_MAX characters long.
        SCOPED_TRACE(c.name.substr(0, 40));
        LibSerialPort port;
        port.setPort(c.name);
        // Caught by hand, since the cause and the system error inside the exception are checked as
        // well as its type.
        try {
            port.open();
            ADD_FAILURE() << "opened";
        } catch (const SerialOpenError& error) {
            EXPECT_EQ(error.cause(), c.cause) << error.what();
            EXPECT_EQ(error.systemError(), c.systemError) << error.what();
        }
        EXPECT_FALSE(port.isOpen());
    }
}

// ---------------------------------------------------------------- on a pty

class LibSerialPortTest : public ::testing::Test {
  protected:
    // The parameter hides the fixture's own pty, so a test can open the port on a replacement. A
    // failed assertion here leaves this helper but not the test that called it.
    void openOn(const PseudoTerminal& pty, const SerialTimeouts& timeouts = kLinkTimeouts) {
        port.setPort(pty.nameUnderDev());
        port.setTimeout(timeouts);
        port.open();
        ASSERT_TRUE(port.isOpen());
    }

    // Both directions carry `count` bytes unchanged.
    void expectLinkWorks(PseudoTerminal& pty, std::size_t count = 14) {
        // The two directions use different seeds, so echoed bytes cannot pass for an answer. The
        // far end reads after write has returned, so count must fit into what the terminal
        // buffers.
        const auto out = patternBytes(count, 1);
        EXPECT_EQ(port.write(out.data(), out.size()), out.size());
        EXPECT_EQ(pty.receive(out.size()), out);

        const auto in = patternBytes(count, 2);
        pty.send(in);
        std::vector<std::uint8_t> got;
        EXPECT_EQ(port.read(got, in.size()), in.size());
        EXPECT_EQ(got, in);
    }

    // Starts a read of `size` bytes on another thread once `sentFirst` bytes
    // wait on the port, and returns when the read has taken them: the read is
    // then in progress, waiting for the rest.
    std::future<std::vector<std::uint8_t>> startReadThatWaits(PseudoTerminal& pty,
                                                              std::size_t sentFirst,
                                                              std::size_t size) {
        pty.send(patternBytes(sentFirst));
        // Without this wait the check for an empty port below could succeed before the bytes had
        // even arrived, and the read would not be known to have started.
        EXPECT_TRUE(eventually([&] { return port.available() == sentFirst; }));
        // The thread uses the fixture's port. A future from std::async waits for its thread when
        // destroyed, so the port outlives the read even if a test ends early.
        auto reader = std::async(std::launch::async, [this, size] {
            std::vector<std::uint8_t> got;
            port.read(got, size);
            return got;
        });
        EXPECT_TRUE(eventually([&] { return port.available() == 0; }));
        return reader;
    }

    // Declared before the port, so it is destroyed after it: the port closes while its far end may
    // still be there.
    PseudoTerminal pty;
    LibSerialPort port;
};

TEST_F(LibSerialPortTest, OpensByNameUnderDevOrAbsolutePathAndCarriesBytesBothWays) {
    // The second round also shows that close leaves the device free to be opened again under its
    // other spelling.
    for (const std::string& name : {pty.nameUnderDev(), pty.devicePath()}) {
        SCOPED_TRACE(name);
        port.setPort(name);
        port.setTimeout(kDumpTimeouts);
        port.open();
        ASSERT_TRUE(port.isOpen());
        expectLinkWorks(pty, kDumpSize);
        port.close();
        EXPECT_FALSE(port.isOpen());
    }
}

TEST_F(LibSerialPortTest, ReadsADumpArrivingInPiecesInOneCallAndAppendsIt) {
    openOn(pty, kDumpTimeouts);
    const auto dump = patternBytes(kDumpSize, 3);
    auto farEnd = std::async(std::launch::async, [&] {
        for (std::size_t at = 0; at < dump.size(); at += 1000) {
            // The pieces are 1000, 1000, 1000 and 872 bytes; the minimum stops the last one at the
            // end of the dump.
            pty.send({dump.begin() + at, dump.begin() + std::min(at + 1000, dump.size())});
            std::this_thread::sleep_for(20ms);
        }
    });
    // Two bytes already in the buffer must survive in front of the dump, because read appends and
    // does not overwrite.
    std::vector<std::uint8_t> buffer{0xAA, 0xBB};
    EXPECT_EQ(port.read(buffer, kDumpSize), kDumpSize);
    // Rethrows a failure from the sending thread, which would otherwise be lost.
    farEnd.get();
    ASSERT_EQ(buffer.size(), kDumpSize + 2);
    EXPECT_EQ(buffer[0], 0xAA);
    EXPECT_EQ(buffer[1], 0xBB);
    EXPECT_TRUE(std::equal(dump.begin(), dump.end(), buffer.begin() + 2));
}

// The library alone overshoots a 3000 ms wait by more than 5 s.
TEST_F(LibSerialPortTest, ReadWithNoDataEndsWhenTheReadConstantHasPassed) {
    openOn(pty, kLinkTimeouts);
    std::vector<std::uint8_t> buffer;
    const auto start = std::chrono::steady_clock::now();
    EXPECT_EQ(port.read(buffer, kDumpSize), 0u);
    const auto elapsed = std::chrono::steady_clock::now() - start;
    // The lower bound allows 50 ms of slack below the 3000 ms limit; the upper one leaves room for
    // a busy machine, yet is well under the library's own overshoot.
    EXPECT_GE(elapsed, 2950ms);
    EXPECT_LT(elapsed, 4500ms);
    EXPECT_TRUE(buffer.empty());
}

TEST_F(LibSerialPortTest, WriteGivesUpWithACountWhenTheFarEndStopsTaking) {
    openOn(pty, {kNoInterByteTimeout, 0, 0, 300, 0});
    // A mebibyte is more than the terminal buffers, and nobody reads during the write, so it must
    // stall and run out its 300 ms.
    const auto block = patternBytes(1 << 20);
    const std::size_t written = port.write(block.data(), block.size());
    EXPECT_GT(written, 0u);
    EXPECT_LT(written, block.size());
    // The count has to be exact: the far end finds that many bytes, and they are the start of the
    // block.
    EXPECT_EQ(pty.receive(written), std::vector(block.begin(), block.begin() + written));
}

// A pseudo-terminal forces 8 data bits and no parity whatever is asked, so
// the data bits and the parity switch cannot be seen on it; the odd-parity
// flag, the stop bits, the speed and the flow control can.
TEST_F(LibSerialPortTest, NewPortAppliesTheLinkDefaults) {
    openOn(pty);
    const termios line = pty.lineSettings();
    EXPECT_EQ(cfgetospeed(&line), B115200);
    // Masking with all three flags checks the cleared ones too: two stop bits set, odd parity and
    // hardware flow control off.
    EXPECT_EQ(line.c_cflag & (CSTOPB | PARODD | CRTSCTS), static_cast<tcflag_t>(CSTOPB));
    EXPECT_EQ(line.c_iflag & (IXON | IXOFF), 0u);
}

TEST_F(LibSerialPortTest, SettingsApplyAtOnceWhenOpenAndAtTheNextOpenWhenClosed) {
    // These calls come before the open, so the port has to remember them and apply them when it
    // gets a device.
    port.setBaudrate(9600);
    port.setBytesize(7);
    port.setParity(Parity::Odd);
    port.setStopbits(StopBits::One);
    port.setFlowcontrol(FlowControl::Software);
    openOn(pty);
    termios line = pty.lineSettings();
    EXPECT_EQ(cfgetospeed(&line), B9600);
    EXPECT_EQ(line.c_cflag & (CSTOPB | PARODD | CRTSCTS), static_cast<tcflag_t>(PARODD));
    EXPECT_EQ(line.c_iflag & (IXON | IXOFF), static_cast<tcflag_t>(IXON | IXOFF));

    // From here the port is open, and the slave is read back without a reopen. Each value differs
    // from the one before, so a setter with no effect would show.
    port.setBaudrate(19200);
    port.setParity(Parity::None);
    port.setStopbits(StopBits::Two);
    port.setFlowcontrol(FlowControl::Hardware);
    line = pty.lineSettings();
    EXPECT_EQ(cfgetospeed(&line), B19200);
    EXPECT_EQ(line.c_cflag & (CSTOPB | PARODD | CRTSCTS), static_cast<tcflag_t>(CSTOPB | CRTSCTS));
    EXPECT_EQ(line.c_iflag & (IXON | IXOFF), 0u);
}

// The second port must give up before it configures the device: the first
// port's baud rate survives the attempt.
TEST_F(LibSerialPortTest, SecondPortCannotOpenADeviceInUseUntilTheFirstCloses) {
    // Chosen to differ from the default of 115200 that the second port would apply, so any
    // configuring by it would be visible.
    port.setBaudrate(9600);
    openOn(pty);
    LibSerialPort second;
    // The full path where the first port used the short name: the two must exclude each other by
    // device, not by spelling.
    second.setPort(pty.devicePath());
    try {
        second.open();
        ADD_FAILURE() << "opened a port in use";
    } catch (const SerialOpenError& error) {
        EXPECT_EQ(error.cause(), OpenFailure::InUse);
    }
    EXPECT_FALSE(second.isOpen());
    const termios line = pty.lineSettings();
    EXPECT_EQ(cfgetospeed(&line), B9600);
    expectLinkWorks(pty);

    port.close();
    second.open();
    EXPECT_TRUE(second.isOpen());
    // The roles are now swapped, which shows that close gave up the claim and the second port took
    // it.
    EXPECT_THROW(port.open(), SerialOpenError);
    EXPECT_FALSE(port.isOpen());
}

// A terminal is given back as it was found: the link's raw mode would leave a
// console or a modem line unusable for whoever opens it next.
TEST_F(LibSerialPortTest, CloseGivesTheLineBackItsSettings) {
    termios cooked = pty.lineSettings();
    // These are flags that raw mode clears, and 9600 differs from the link's speed, so the open is
    // bound to change the line.
    cooked.c_lflag |= ICANON | ECHO | ISIG;
    cooked.c_iflag |= ICRNL | IXON;
    cooked.c_oflag |= OPOST | ONLCR;
    cfsetispeed(&cooked, B9600);
    cfsetospeed(&cooked, B9600);
    pty.setLineSettings(cooked);
    // Read back instead of reusing the requested settings, because the terminal may not keep every
    // bit it is asked for.
    const termios before = pty.lineSettings();

    const auto sameLine = [](const termios& a, const termios& b) {
        return a.c_iflag == b.c_iflag && a.c_oflag == b.c_oflag && a.c_cflag == b.c_cflag &&
               a.c_lflag == b.c_lflag && cfgetospeed(&a) == cfgetospeed(&b);
    };
    openOn(pty);
    // If opening changed nothing, the comparison after close would pass without any restoring.
    ASSERT_FALSE(sameLine(pty.lineSettings(), before)) << "the link changed nothing to restore";
    expectLinkWorks(pty);
    port.close();
    EXPECT_TRUE(sameLine(pty.lineSettings(), before));

    // The same when the port object ends while open.
    {
        LibSerialPort scoped;
        scoped.setPort(pty.devicePath());
        scoped.open();
    }
    EXPECT_TRUE(sameLine(pty.lineSettings(), before));
}

TEST_F(LibSerialPortTest, FarEndHangingUpMidReadThrowsAndAReopenOnANewDeviceWorks) {
    openOn(pty, kDumpTimeouts);
    auto reader = startReadThatWaits(pty, 10, kDumpSize);
    pty.hangUp();
    // The exception is thrown on the reading thread, and the future carries it here.
    EXPECT_THROW(reader.get(), std::system_error);
    // A failed read does not close the port; the caller has to do so before it opens a new device.
    EXPECT_TRUE(port.isOpen());

    port.close();
    PseudoTerminal replacement;
    openOn(replacement);
    expectLinkWorks(replacement);
}

TEST_F(LibSerialPortTest, WriteGoesThroughWhileAReadWaits) {
    // The 30 s read limit keeps the read waiting during the write, so it cannot end by timeout and
    // hide a write that was held up.
    openOn(pty, {kNoInterByteTimeout, 30000, 0, 3500, 0});
    auto reader = startReadThatWaits(pty, 10, 20);

    const auto request = patternBytes(6, 9);
    EXPECT_EQ(port.write(request.data(), request.size()), request.size());
    EXPECT_EQ(pty.receive(request.size()), request);
    // A zero wait merely asks whether the read is done; it must still be pending after the write
    // went through.
    EXPECT_EQ(reader.wait_for(0s), std::future_status::timeout);

    const auto rest = patternBytes(10, 4);
    pty.send(rest);
    // The helper sent the first 10 bytes with seed 0, and the 10 sent just now complete the 20 the
    // read asked for.
    std::vector<std::uint8_t> expected = patternBytes(10);
    expected.insert(expected.end(), rest.begin(), rest.end());
    EXPECT_EQ(reader.get(), expected);
}

// The link re-opens the port on one thread while another sits in a 3.5 s
// read: the close must wait for the read to end. The read cannot end before
// its 3.5 s have passed (no more bytes come), so neither can a close that
// waits for it.
TEST_F(LibSerialPortTest, CloseDuringAReadWaitsForTheReadToEnd) {
    openOn(pty, kDumpTimeouts);
    // Taken before the read starts, so the measured time covers the whole 3.5 s however long the
    // thread needed to get going.
    const auto beforeRead = std::chrono::steady_clock::now();
    auto reader = startReadThatWaits(pty, 10, kDumpSize);

    port.close();
    EXPECT_GE(std::chrono::steady_clock::now() - beforeRead, 3500ms);
    PseudoTerminal replacement;
    port.setPort(replacement.nameUnderDev());
    port.open();

    // The read ended by its timeout and kept its 10 bytes; neither the close nor the new device
    // disturbed its result.
    EXPECT_EQ(reader.get(), patternBytes(10));
    EXPECT_TRUE(port.isOpen());
    expectLinkWorks(replacement);
}

TEST_F(LibSerialPortTest, SetPortOnAnOpenPortMovesTheLinkAndItsLock) {
    openOn(pty);
    PseudoTerminal other;
    // No close or open is called: changing the name of an open port moves it to the new device by
    // itself.
    port.setPort(other.devicePath());
    EXPECT_TRUE(port.isOpen());
    expectLinkWorks(other);

    LibSerialPort second;
    second.setPort(pty.devicePath());
    // This succeeds only if the move also released the claim on the old device.
    second.open();
    EXPECT_TRUE(second.isOpen());
}

// ---------------------------------------------------------------- waiting for input

TEST_F(LibSerialPortTest, WaitForInputEndsWithBytesATimeoutOrAWake) {
    openOn(pty);
    EXPECT_EQ(port.waitForInput(20ms), InputWait::Timeout);
    pty.send(patternBytes(3));
    EXPECT_EQ(port.waitForInput(kWaitWithoutLimit), InputWait::Ready);
    std::vector<std::uint8_t> got;
    // Takes the bytes out, as input left unread would make the next wait return Ready instead of
    // sleeping.
    port.read(got, 3);

    auto waiter =
        std::async(std::launch::async, [this] { return port.waitForInput(kWaitWithoutLimit); });
    EXPECT_EQ(waiter.wait_for(50ms), std::future_status::timeout);  // asleep on the quiet line
    port.wakeWaiters();
    EXPECT_EQ(waiter.get(), InputWait::Woken);
    EXPECT_EQ(port.waitForInput(20ms), InputWait::Timeout) << "the wake was taken";
}

// The hang-up is reported once the bytes that came before it have been read,
// and the report does not go away: the caller must stop waiting on the port.
TEST_F(LibSerialPortTest, AHungUpLineIsGoneAfterItsLastBytes) {
    openOn(pty);
    pty.hangUp();
    // The wait has no limit, so the hang-up itself must end it.
    EXPECT_EQ(port.waitForInput(kWaitWithoutLimit), InputWait::Gone);
    EXPECT_EQ(port.waitForInput(kWaitWithoutLimit), InputWait::Gone);
}

// A closed port has nothing to wait on but a wake; opening it is one, so a
// worker asleep on the closed port starts reading the new line.
TEST_F(LibSerialPortTest, OpeningThePortWakesAWaiterOnTheClosedPort) {
    auto waiter =
        std::async(std::launch::async, [this] { return port.waitForInput(kWaitWithoutLimit); });
    // Gives the waiter time to fall asleep on the closed port, so the open has someone to wake.
    EXPECT_EQ(waiter.wait_for(50ms), std::future_status::timeout);
    openOn(pty);
    EXPECT_EQ(waiter.get(), InputWait::Woken);
}

// Shutdown does not sit out a 3.5 s read: aborted waits end it with what came.
TEST_F(LibSerialPortTest, AbortedWaitsEndAReadInProgressWithWhatCame) {
    openOn(pty, kDumpTimeouts);
    const auto before = std::chrono::steady_clock::now();
    auto reader = startReadThatWaits(pty, 10, kDumpSize);
    port.abortWaits(true);
    // An aborted read returns its partial data and does not throw, unlike one cut off by a
    // hang-up.
    EXPECT_EQ(reader.get(), patternBytes(10));
    // Well below the 3500 ms the read would otherwise have waited.
    EXPECT_LT(std::chrono::steady_clock::now() - before, 2000ms);
    // The abort stays in force: later waits return Woken at once, even without a limit, until it
    // is switched off.
    EXPECT_EQ(port.waitForInput(kWaitWithoutLimit), InputWait::Woken);

    port.abortWaits(false);
    // A timeout here shows that no wake is left over from the abort, and the port then carries
    // data as before.
    EXPECT_EQ(port.waitForInput(20ms), InputWait::Timeout);
    expectLinkWorks(pty);
}

}  // namespace
}  // namespace tessivane
