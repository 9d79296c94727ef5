#include "controller/traffic_log_file.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <ctime>

#include "platform/debug_trace.h"

namespace tessivane {

std::string formatLogTimestamp(std::chrono::system_clock::time_point when) {
    using namespace std::chrono;
    const auto sinceEpoch = when.time_since_epoch();
    const std::time_t seconds = duration_cast<std::chrono::seconds>(sinceEpoch).count();
    const auto millis = duration_cast<milliseconds>(sinceEpoch).count() % 1000;
    std::tm local{};
    localtime_r(&seconds, &local);
    char text[40];
    std::snprintf(text, sizeof text, "%04d-%02d-%02d %02d:%02d:%02d.%03d", local.tm_year + 1900,
                  local.tm_mon + 1, local.tm_mday, local.tm_hour, local.tm_min, local.tm_sec,
                  static_cast<int>(millis < 0 ? millis + 1000 : millis));
    return text;
}

// O_NONBLOCK keeps the open from hanging on a FIFO that nobody reads (it is
// refused instead), and lets a full pipe end the log rather than the writer's
// life at shutdown. Regular files ignore it.
TrafficLogFile::Opened TrafficLogFile::open(const std::filesystem::path& path, Now now,
                                            Trace trace) {
    const int fd =
        ::open(path.c_str(), O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC | O_NONBLOCK, 0644);
    if (fd < 0) {
        return {nullptr,
                "cannot open the traffic log " + path.string() + ": " + std::strerror(errno)};
    }
    return {std::unique_ptr<TrafficLogFile>(
                new TrafficLogFile(fd, path.string(), std::move(now), std::move(trace))),
            {}};
}

TrafficLogFile::TrafficLogFile(int fd, std::string path, Now now, Trace trace)
    : fd_(fd), path_(std::move(path)), now_(std::move(now)), trace_(std::move(trace)) {
    if (!now_) {
        now_ = [] { return std::chrono::system_clock::now(); };
    }
    if (!trace_) {
        trace_ = debugTrace;
    }
    writer_ = std::thread([this] { writerMain(); });
}

TrafficLogFile::~TrafficLogFile() {
    {
        std::lock_guard lock(mutex_);
        closing_ = true;
    }
    wake_.notify_all();
    writer_.join();
    ::close(fd_);
}

// A line lost to a shortage of memory is not worth failing the press or the
// transfer it reports, so nothing thrown here leaves the log.
void TrafficLogFile::link(std::string_view description) {
    try {
        std::unique_lock lock(mutex_);
        queueLine(lock, "# " + std::string(description) + "\n");
    } catch (...) {
    }
}

// A write that took nothing (a request held back) exchanged nothing.
void TrafficLogFile::sent(std::span<const std::uint8_t> message) {
    if (message.empty()) {
        return;
    }
    try {
        stamped("->", describeSent(message));
    } catch (...) {
    }
}

void TrafficLogFile::received(std::span<const std::uint8_t> transfer, TransferLink link) {
    try {
        for (const std::string& part : describeReceived(transfer, link)) {
            stamped("<-", part);
        }
    } catch (...) {
    }
}

// "web 127.0.0.1:41234 opened", stamped like the unit's messages.
void TrafficLogFile::browser(std::string_view address, bool opened) {
    try {
        stamped("web", std::string(address) + (opened ? " opened" : " closed"));
    } catch (...) {
    }
}

void TrafficLogFile::stamped(std::string_view direction, std::string_view meaning) {
    std::unique_lock lock(mutex_);
    if (stopped_) {
        return;
    }
    std::string line = formatLogTimestamp(now_());
    line.append(" ").append(direction).append(" ").append(meaning).append("\n");
    queueLine(lock, std::move(line));
}

void TrafficLogFile::queueLine(std::unique_lock<std::mutex>& lock, std::string line) {
    if (stopped_) {
        return;
    }
    if (queue_.size() >= kMostQueuedLines) {
        stopLogging(lock, "the file does not keep up");
        return;
    }
    queue_.push_back(std::move(line));
    wake_.notify_one();
}

void TrafficLogFile::flush() {
    std::unique_lock lock(mutex_);
    written_.wait(lock, [this] { return stopped_ || (queue_.empty() && !writing_); });
}

void TrafficLogFile::writerMain() {
    std::unique_lock lock(mutex_);
    for (;;) {
        wake_.wait(lock, [this] { return closing_ || !queue_.empty(); });
        if (queue_.empty()) {
            return;  // closing, with everything written
        }
        const std::string line = std::move(queue_.front());
        queue_.pop_front();
        writing_ = true;
        lock.unlock();
        const int failure = writeWhole(line) ? 0 : errno;
        lock.lock();
        writing_ = false;
        if (failure != 0) {
            stopLogging(lock, std::strerror(failure));
        }
        if (queue_.empty()) {
            written_.notify_all();
        }
    }
}

// One write per line, so lines of another process appending to the same file
// cannot land inside it.
bool TrafficLogFile::writeWhole(const std::string& line) {
    std::size_t done = 0;
    while (done < line.size()) {
        const ssize_t n = ::write(fd_, line.data() + done, line.size() - done);
        if (n < 0 && errno == EINTR) {
            continue;
        }
        if (n <= 0) {
            if (n == 0) {
                errno = EIO;
            }
            return false;
        }
        done += static_cast<std::size_t>(n);
    }
    return true;
}

void TrafficLogFile::stopLogging(std::unique_lock<std::mutex>&, const std::string& why) {
    if (stopped_) {
        return;
    }
    stopped_ = true;
    queue_.clear();
    written_.notify_all();
    trace_("Traffic log " + path_ + ": " + why + "; logging stopped");
}

}  // namespace tessivane
