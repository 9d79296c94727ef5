#include "update/update_check_thread.h"

#include "update/update_check.h"

namespace tessivane {

UpdateCheckThread::UpdateCheckThread(std::string host, FetchOptions options, Finished finished) {
    options.stopFd = stop_.fd();
    // A check stopped half-way may hold half an answer: it is not shown.
    thread_ = std::thread([this, host = std::move(host), options = std::move(options),
                           finished = std::move(finished)] {
        auto text = checkForUpdates(host, options);
        finished(stop_.raised() ? std::nullopt : std::move(text));
    });
}

UpdateCheckThread::~UpdateCheckThread() {
    stop();
    thread_.join();
}

}  // namespace tessivane
