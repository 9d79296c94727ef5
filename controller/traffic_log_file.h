// The traffic log as a file of lines, appended to and never truncated:
//   2026-12-16 01:23:45.678 -> key Program
//   2026-12-16 01:23:46.101 <- dump of 3872 bytes
// The threads that talk to the unit only queue a line; a writer thread of the
// log's own writes it, so a slow or failing file never holds a press up. Each
// line goes to the file in one write, unbuffered, so it is there whole even
// when the program is killed a moment later.
#pragma once

#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <deque>
#include <filesystem>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <thread>

#include "controller/traffic_log.h"

namespace tessivane {

// Local time with milliseconds: "2026-12-16 01:23:45.678".
std::string formatLogTimestamp(std::chrono::system_clock::time_point when);

class TrafficLogFile : public TrafficLog {
  public:
    using Now = std::function<std::chrono::system_clock::time_point()>;
    using Trace = std::function<void(std::string_view)>;

    // A log that falls this far behind stops instead of growing without end.
    static constexpr std::size_t kMostQueuedLines = 4096;

    struct Opened {
        std::unique_ptr<TrafficLogFile> log;
        std::string error;  // one line saying why, when log is empty
    };
    // Opens `path` for appending, creating it when missing. `now` stamps the
    // lines (the system clock when empty); `trace` takes the one line said
    // when writing fails (debugTrace when empty).
    static Opened open(const std::filesystem::path& path, Now now = {}, Trace trace = {});

    // Writes what is queued, then closes the file.
    ~TrafficLogFile() override;
    TrafficLogFile(const TrafficLogFile&) = delete;
    TrafficLogFile& operator=(const TrafficLogFile&) = delete;

    void link(std::string_view description) override;
    void sent(std::span<const std::uint8_t> message) override;
    void received(std::span<const std::uint8_t> transfer, TransferLink link) override;
    void browser(std::string_view address, bool opened) override;

    // Returns once every line queued before the call is in the file, or
    // logging has stopped.
    void flush();

  private:
    TrafficLogFile(int fd, std::string path, Now now, Trace trace);
    // Under mutex_, so the lines' order is their stamps' order.
    void queueLine(std::unique_lock<std::mutex>& lock, std::string line);
    void stamped(std::string_view direction, std::string_view meaning);
    void writerMain();
    bool writeWhole(const std::string& line);
    void stopLogging(std::unique_lock<std::mutex>& lock, const std::string& why);

    const int fd_;
    const std::string path_;
    Now now_;
    Trace trace_;

    // Guards everything below; taken by every thread that reports traffic and
    // by the writer, never across a write to the file.
    std::mutex mutex_;
    std::condition_variable wake_;     // lines queued, or closing
    std::condition_variable written_;  // the queue ran empty
    std::deque<std::string> queue_;
    bool writing_ = false;
    bool stopped_ = false;
    bool closing_ = false;
    std::thread writer_;
};

}  // namespace tessivane
