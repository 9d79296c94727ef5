#include "platform/qt/gui_thread_mailbox.h"

#include <sys/eventfd.h>
#include <unistd.h>

#include <cstdint>
#include <stdexcept>

namespace tessivane {

namespace {

int openWakeFd() {
    const int fd = eventfd(0, EFD_NONBLOCK | EFD_CLOEXEC);
    if (fd < 0) {
        throw std::runtime_error("cannot create the GUI thread's wake-up descriptor");
    }
    return fd;
}

}  // namespace

GuiThreadMailbox::GuiThreadMailbox()
    : wakeFd_(openWakeFd()), notifier_(wakeFd_, QSocketNotifier::Read) {
    QObject::connect(&notifier_, &QSocketNotifier::activated, &notifier_,
                     [this] { runQueuedWork(); });
}

GuiThreadMailbox::~GuiThreadMailbox() {
    notifier_.setEnabled(false);
    ::close(wakeFd_);
}

void GuiThreadMailbox::post(std::function<void()> work) {
    {
        std::lock_guard<std::mutex> lock(mutex_);
        queue_.push_back(std::move(work));
    }
    const std::uint64_t one = 1;
    // The counter cannot overflow in practice; a full one still reads ready.
    [[maybe_unused]] const ssize_t written = ::write(wakeFd_, &one, sizeof one);
}

// Work may post more work; that runs on the next wake-up, not in this loop.
void GuiThreadMailbox::runQueuedWork() {
    std::uint64_t count = 0;
    [[maybe_unused]] const ssize_t read = ::read(wakeFd_, &count, sizeof count);
    std::deque<std::function<void()>> work;
    {
        std::lock_guard<std::mutex> lock(mutex_);
        work.swap(queue_);
    }
    for (auto& item : work) {
        item();
    }
}

}  // namespace tessivane
