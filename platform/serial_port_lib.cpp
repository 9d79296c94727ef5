#include "platform/serial_port_lib.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/eventfd.h>
#include <sys/file.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <charconv>
#include <cstring>
#include <limits>
#include <optional>
#include <stdexcept>
#include <string>
#include <system_error>
#include <utility>

#include <serial.h>

#include "platform/port_name.h"
#include "platform/serial_open_error.h"

namespace tessivane {
namespace {

using std::chrono::milliseconds;

// Far beyond any timeout the link uses, yet small enough that adding it to
// the steady clock cannot overflow.
constexpr std::uint64_t kLongestBudgetMs = std::uint64_t{1} << 40;

// Long enough for the library to make one write attempt on a device that is
// ready; a transfer's deadline can be passed by at most this much.
constexpr std::uint32_t kLibraryWriteMs = 10;

constexpr short kDeviceFailure = POLLHUP | POLLERR | POLLNVAL;

// std::system_error, so that the controller can tell the cause without
// knowing the serial library.
[[noreturn]] void throwSystemError(int line, int error) {
    throw std::system_error(
        error, std::generic_category(),
        std::string("serial port (") + __FILE_NAME__ + ":" + std::to_string(line) + ")");
}

// The library's own I/O errors carry errno as well; they leave as the above.
template <class Transfer>
std::size_t withSystemErrors(Transfer transfer) {
    try {
        return transfer();
    } catch (serial::IOException& error) {  // its getter is not const
        throw std::system_error(error.getErrorNumber(), std::generic_category(), error.what());
    }
}

// Thrown inside a transfer when waits are aborted; the transfer returns what
// it moved so far.
struct WaitsAborted {};

int makeEventFd() {
    const int fd = ::eventfd(0, EFD_NONBLOCK | EFD_CLOEXEC);
    if (fd < 0) {
        throwSystemError(__LINE__, errno);
    }
    return fd;
}

void signalEventFd(int fd) {
    const std::uint64_t one = 1;
    while (::write(fd, &one, sizeof one) < 0 && errno == EINTR) {
    }
}

void drainEventFd(int fd) {
    std::uint64_t count = 0;
    while (::read(fd, &count, sizeof count) < 0 && errno == EINTR) {
    }
}

int pollTimeoutMs(milliseconds limit) {
    if (limit.count() < 0) {
        return -1;
    }
    return static_cast<int>(std::min<std::int64_t>(limit.count(), std::numeric_limits<int>::max()));
}

std::chrono::steady_clock::time_point steadyNow() {
    return std::chrono::steady_clock::now();
}

// What an errno from opening or first configuring a device means to the user.
OpenFailure openFailureFor(int error) {
    switch (error) {
        case EBUSY:
        case EWOULDBLOCK:
            return OpenFailure::InUse;
        case EACCES:
        case EPERM:
            return OpenFailure::NoPermission;
        case ENOENT:
        case ENOTDIR:
        case ENODEV:
        case ENXIO:
            return OpenFailure::NoSuchDevice;
        case ENOTTY:
        case EISDIR:
            return OpenFailure::NotASerialDevice;
        case ENAMETOOLONG:
            return OpenFailure::NameTooLong;
        default:
            return OpenFailure::Other;
    }
}

[[noreturn]] void throwOpenError(const std::string& path, int error) {
    throw SerialOpenError(openFailureFor(error), error,
                          "cannot open " + path + ": " + std::strerror(error));
}

// Opens the device a second time and locks it the way Linux serial tools do,
// so that two programs never share the port. Returns the descriptor that
// holds the lock.
int lockDevice(const std::string& path) {
    int fd = -1;
    do {
        fd = ::open(path.c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
    } while (fd < 0 && errno == EINTR);
    if (fd < 0) {
        throwOpenError(path, errno);
    }
    if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
        const int error = errno;
        ::close(fd);
        if (error == EWOULDBLOCK) {
            throw SerialOpenError(OpenFailure::InUse, error,
                                  "Serial port is in use by another program");
        }
        throwOpenError(path, error);
    }
    return fd;
}

// The device's line settings as found, or why it is no terminal at all. The
// library configures whatever it opens, so a file or /dev/null would only
// fail later with a text that says nothing to a user.
termios lineSettingsOf(int lockFd, const std::string& path) {
    termios settings{};
    if (::tcgetattr(lockFd, &settings) != 0) {
        const int error = errno;
        ::close(lockFd);
        throwOpenError(path, error == EINVAL ? ENOTTY : error);
    }
    return settings;
}

serial::bytesize_t checkedBytesize(int dataBits) {
    if (dataBits < serial::fivebits || dataBits > serial::eightbits) {
        throw std::invalid_argument("invalid char len");
    }
    return static_cast<serial::bytesize_t>(dataBits);
}

serial::parity_t checkedParity(Parity parity) {
    if (parity > Parity::Space) {
        throw std::invalid_argument("invalid parity");
    }
    return static_cast<serial::parity_t>(parity);
}

serial::stopbits_t checkedStopbits(StopBits stopBits) {
    switch (stopBits) {
        case StopBits::One:
            return serial::stopbits_one;
        case StopBits::Two:
            return serial::stopbits_two;
        case StopBits::OnePointFive:
            return serial::stopbits_one_point_five;
    }
    throw std::invalid_argument("invalid stop bit");
}

serial::flowcontrol_t checkedFlowcontrol(FlowControl flow) {
    switch (flow) {
        case FlowControl::None:
            return serial::flowcontrol_none;
        case FlowControl::Software:
            return serial::flowcontrol_software;
        case FlowControl::Hardware:
            return serial::flowcontrol_hardware;
    }
    throw std::invalid_argument("invalid flow control");
}

}  // namespace

std::size_t transferWithinBudget(std::size_t wanted, milliseconds budget, const SteadyClock& clock,
                                 const TransferStep& step) {
    if (wanted == 0) {
        return 0;
    }
    const auto deadline = clock() + budget;
    std::size_t done = 0;
    for (;;) {
        const auto left =
            std::max(milliseconds{0}, std::chrono::ceil<milliseconds>(deadline - clock()));
        done += step(done, std::min(left, kLongestSingleWait));
        if (done >= wanted || clock() >= deadline) {
            return done;
        }
    }
}

milliseconds timeoutBudget(std::uint32_t constant, std::uint32_t multiplier, std::size_t count) {
    const std::uint64_t room = kLongestBudgetMs - constant;
    if (multiplier != 0 && count > room / multiplier) {
        return milliseconds{kLongestBudgetMs};
    }
    return milliseconds{constant + std::uint64_t{multiplier} * count};
}

// The library's own timeouts never change: a read takes what the device
// holds, a write what it accepts within kLibraryWriteMs (the library makes no
// write attempt at all with less). All other waiting is done on the lock
// descriptor, whose readiness is the device's own, so no setting the library
// reads during a transfer is ever written while one runs.
LibSerialPort::LibSerialPort()
    : serial_(std::make_unique<serial::Serial>(
          "", 115200, serial::Timeout(0, 0, 0, kLibraryWriteMs, 0), serial::eightbits,
          serial::parity_none, serial::stopbits_two, serial::flowcontrol_none)),
      wakeFd_(makeEventFd()),
      abortFd_(makeEventFd()) {}

LibSerialPort::~LibSerialPort() {
    auto life = ownLifecycle();
    try {
        closeLocked();
    } catch (const std::exception&) {
        // Nobody is left to report to.
    }
    if (deviceLockFd_ >= 0) {
        ::close(deviceLockFd_);
    }
    ::close(wakeFd_);
    ::close(abortFd_);
}

std::shared_lock<std::shared_mutex> LibSerialPort::shareLifecycle() const {
    std::lock_guard gate(entryGate_);
    return std::shared_lock(lifecycle_);
}

// A wait for input holds a share while it blocks; the wake ends it, and the
// gate keeps it from coming back before the owner is in.
std::unique_lock<std::shared_mutex> LibSerialPort::ownLifecycle() {
    std::lock_guard gate(entryGate_);
    if (inputWaiters_.load() > 0) {
        signalEventFd(wakeFd_);
    }
    return std::unique_lock(lifecycle_);
}

void LibSerialPort::open() {
    auto life = ownLifecycle();
    openLocked();
}

// The lock is taken before the library touches the device, so a port that
// another program holds is not reconfigured under it. The line settings found
// are kept for closeLocked to put back.
void LibSerialPort::openLocked() {
    if (serial_->isOpen()) {
        throw serial::SerialException("Serial port already open.");
    }
    if (portName_.empty()) {
        throw SerialOpenError(OpenFailure::NoName, 0, "Empty port is invalid.");
    }
    const std::string path = devicePathForPortName(portName_);
    const int lockFd = lockDevice(path);
    const termios found = lineSettingsOf(lockFd, path);
    try {
        serial_->setPort(path);
        serial_->open();
    } catch (serial::IOException& error) {
        (void)::tcsetattr(lockFd, TCSANOW, &found);
        ::close(lockFd);
        throw SerialOpenError(openFailureFor(error.getErrorNumber()), error.getErrorNumber(),
                              error.what());
    } catch (...) {
        (void)::tcsetattr(lockFd, TCSANOW, &found);
        ::close(lockFd);
        throw;
    }
    deviceLockFd_ = lockFd;
    lineSettingsFound_ = std::make_unique<termios>(found);
}

void LibSerialPort::close() {
    auto life = ownLifecycle();
    closeLocked();
}

// If the library fails to close, the port is still open and keeps its lock.
// The line goes back to the settings it was found with: a terminal left raw
// would be of no use to whoever opens it next. A line that has gone away
// takes no settings, and nothing is left to restore on it.
void LibSerialPort::closeLocked() {
    serial_->close();
    if (deviceLockFd_ >= 0) {
        (void)::tcsetattr(deviceLockFd_, TCSANOW, lineSettingsFound_.get());
        ::close(std::exchange(deviceLockFd_, -1));
    }
}

bool LibSerialPort::isOpen() const {
    auto life = shareLifecycle();
    return serial_->isOpen();
}

std::size_t LibSerialPort::available() {
    auto life = shareLifecycle();
    return serial_->available();
}

std::size_t LibSerialPort::read(std::vector<std::uint8_t>& buffer, std::size_t size) {
    auto life = shareLifecycle();
    std::lock_guard reading(readMutex_);
    requireOpen("Serial::read");
    const SerialTimeouts timeouts = currentTimeouts();
    const std::size_t kept = buffer.size();
    buffer.resize(kept + size);
    try {
        const std::size_t got =
            transfer(size, timeoutBudget(timeouts.readConstant, timeouts.readMultiplier, size),
                     [&](std::size_t done, milliseconds slice) {
                         return readStep(buffer.data() + kept + done, size - done, slice);
                     });
        buffer.resize(kept + got);
        return got;
    } catch (...) {
        buffer.resize(kept);
        throw;
    }
}

std::size_t LibSerialPort::write(const std::uint8_t* data, std::size_t size) {
    auto life = shareLifecycle();
    std::lock_guard writing(writeMutex_);
    requireOpen("Serial::write");
    const SerialTimeouts timeouts = currentTimeouts();
    return transfer(size, timeoutBudget(timeouts.writeConstant, timeouts.writeMultiplier, size),
                    [&](std::size_t done, milliseconds slice) {
                        return writeStep(data + done, size - done, slice);
                    });
}

std::size_t LibSerialPort::transfer(std::size_t wanted, milliseconds budget,
                                    const TransferStep& step) {
    std::size_t moved = 0;
    try {
        return transferWithinBudget(wanted, budget, steadyNow,
                                    [&](std::size_t done, milliseconds slice) {
                                        moved = done;
                                        if (aborted_.load()) {
                                            throw WaitsAborted{};
                                        }
                                        return step(done, slice);
                                    });
    } catch (const WaitsAborted&) {
        return moved;
    }
}

InputWait LibSerialPort::waitForInput(milliseconds limit) {
    if (aborted_.load()) {
        return InputWait::Woken;
    }
    // Counted before the share is taken: an owner that comes first lets this
    // wait in only after the port has changed; one that comes later sees the count.
    ++inputWaiters_;
    struct Leave {
        std::atomic<int>& waiters;
        ~Leave() { --waiters; }
    } leave{inputWaiters_};
    auto life = shareLifecycle();
    pollfd waits[3] = {{wakeFd_, POLLIN, 0}, {abortFd_, POLLIN, 0}, {deviceLockFd_, POLLIN, 0}};
    const int ready = ::poll(waits, 3, pollTimeoutMs(limit));
    if (ready < 0) {
        if (errno == EINTR) {
            return InputWait::Woken;
        }
        throwSystemError(__LINE__, errno);
    }
    if (ready == 0) {
        return InputWait::Timeout;
    }
    if (waits[0].revents != 0) {
        drainEventFd(wakeFd_);
        return InputWait::Woken;
    }
    if (waits[1].revents != 0) {
        return InputWait::Woken;
    }
    // A hung-up line keeps what came before the hang-up readable.
    if ((waits[2].revents & kDeviceFailure) != 0) {
        return bytesWaiting() > 0 ? InputWait::Ready : InputWait::Gone;
    }
    return (waits[2].revents & POLLIN) != 0 ? InputWait::Ready : InputWait::Woken;
}

std::size_t LibSerialPort::bytesWaiting() const {
    int count = 0;
    if (deviceLockFd_ < 0 || ::ioctl(deviceLockFd_, FIONREAD, &count) != 0) {
        return 0;
    }
    return static_cast<std::size_t>(std::max(count, 0));
}

void LibSerialPort::wakeWaiters() {
    signalEventFd(wakeFd_);
}

void LibSerialPort::abortWaits(bool on) {
    aborted_.store(on);
    if (on) {
        signalEventFd(abortFd_);
    } else {
        drainEventFd(abortFd_);
    }
}

void LibSerialPort::flush() {
    auto life = shareLifecycle();
    std::scoped_lock both(readMutex_, writeMutex_);
    serial_->flush();
}

void LibSerialPort::requireOpen(const char* operation) const {
    if (!serial_->isOpen()) {
        throw serial::PortNotOpenedException(operation);
    }
}

SerialTimeouts LibSerialPort::currentTimeouts() const {
    std::lock_guard settings(settingsMutex_);
    return timeouts_;
}

// The poll events that came within `slice`, 0 if none did; aborted waits end
// the transfer. A signal counts
// as a wait without events; the caller's deadline decides what follows.
short LibSerialPort::waitForDevice(short events, milliseconds slice) const {
    pollfd waits[2] = {{deviceLockFd_, events, 0}, {abortFd_, POLLIN, 0}};
    const int ready = ::poll(waits, 2, static_cast<int>(slice.count()));
    if (ready < 0) {
        if (errno == EINTR) {
            return 0;
        }
        throwSystemError(__LINE__, errno);
    }
    if (waits[1].revents != 0) {
        throw WaitsAborted{};
    }
    return ready == 0 ? 0 : waits[0].revents;
}

// A device that reports input but yields none has gone away (the far end
// hung up or the adapter was unplugged): that is an I/O error, not a timeout.
std::size_t LibSerialPort::readStep(std::uint8_t* into, std::size_t size, milliseconds slice) {
    const short events = waitForDevice(POLLIN, slice);
    if (events == 0) {
        return 0;
    }
    const std::size_t got =
        (events & POLLIN) != 0 ? withSystemErrors([&] { return serial_->read(into, size); }) : 0;
    if (got == 0) {
        throwSystemError(__LINE__, EIO);
    }
    return got;
}

std::size_t LibSerialPort::writeStep(const std::uint8_t* data, std::size_t size,
                                     milliseconds slice) {
    const short events = waitForDevice(POLLOUT, slice);
    if ((events & POLLOUT) != 0) {
        return withSystemErrors([&] { return serial_->write(data, size); });
    }
    if ((events & kDeviceFailure) != 0) {
        throwSystemError(__LINE__, EIO);
    }
    return 0;
}

void LibSerialPort::setPort(const std::string& name) {
    auto life = ownLifecycle();
    if (!serial_->isOpen()) {
        portName_ = name;
        return;
    }
    closeLocked();
    portName_ = name;
    openLocked();
}

std::string LibSerialPort::portName() const {
    auto life = shareLifecycle();
    return portName_;
}

void LibSerialPort::setBaudrate(std::uint32_t baud) {
    auto life = shareLifecycle();
    std::lock_guard settings(settingsMutex_);
    serial_->setBaudrate(baud);
}

void LibSerialPort::setBytesize(int dataBits) {
    const serial::bytesize_t bytesize = checkedBytesize(dataBits);
    auto life = shareLifecycle();
    std::lock_guard settings(settingsMutex_);
    serial_->setBytesize(bytesize);
}

void LibSerialPort::setParity(Parity parity) {
    const serial::parity_t checked = checkedParity(parity);
    auto life = shareLifecycle();
    std::lock_guard settings(settingsMutex_);
    serial_->setParity(checked);
}

void LibSerialPort::setStopbits(StopBits stopBits) {
    const serial::stopbits_t checked = checkedStopbits(stopBits);
    auto life = shareLifecycle();
    std::lock_guard settings(settingsMutex_);
    serial_->setStopbits(checked);
}

void LibSerialPort::setFlowcontrol(FlowControl flow) {
    const serial::flowcontrol_t checked = checkedFlowcontrol(flow);
    auto life = shareLifecycle();
    std::lock_guard settings(settingsMutex_);
    serial_->setFlowcontrol(checked);
}

// Timeouts stay here: the library's own never change and the waiting is ours.
void LibSerialPort::setTimeout(const SerialTimeouts& timeouts) {
    std::lock_guard settings(settingsMutex_);
    timeouts_ = timeouts;
}

}  // namespace tessivane
