#include "platform/midi_input_queue.h"

#include <poll.h>
#include <sys/eventfd.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <limits>
#include <stdexcept>
#include <system_error>
#include <utility>

namespace tessivane {

// A lock hidden in an atomic would put the callback back in the wait it is
// here to avoid.
static_assert(std::atomic<std::uint64_t>::is_always_lock_free);
static_assert(std::atomic<bool>::is_always_lock_free);

MidiInputHandOver::MidiInputHandOver(Consumer consumer, std::size_t capacity)
    : consumer_(std::move(consumer)),
      capacity_(capacity),
      ring_(capacity > kLengthBytes ? std::make_unique_for_overwrite<std::uint8_t[]>(capacity)
                                    : nullptr),
      message_(capacity > kLengthBytes ? capacity - kLengthBytes : 0) {
    if (ring_ == nullptr) {
        throw std::invalid_argument("MIDI input ring too small for any message");
    }
    wakeFd_ = ::eventfd(0, EFD_NONBLOCK | EFD_CLOEXEC);
    if (wakeFd_ < 0) {
        throw std::system_error(errno, std::generic_category(), "eventfd for MIDI input");
    }
    try {
        worker_ = std::thread([this] { run(); });
    } catch (...) {
        ::close(wakeFd_);
        throw;
    }
}

MidiInputHandOver::~MidiInputHandOver() {
    stop();
    ::close(wakeFd_);
}

bool MidiInputHandOver::push(const std::uint8_t* bytes, std::size_t size) {
    const std::uint64_t head = head_.load(std::memory_order_relaxed);  // ours alone
    // Acquire: the worker has finished copying out what it has given back.
    const std::uint64_t tail = tail_.load(std::memory_order_acquire);
    const std::uint64_t room = capacity_ - (head - tail);
    if (size > std::numeric_limits<std::uint32_t>::max() || kLengthBytes + size > room) {
        dropped_.fetch_add(1, std::memory_order_relaxed);
        return false;
    }
    const auto length = static_cast<std::uint32_t>(size);
    copyIn(head, &length, kLengthBytes);
    copyIn(head + kLengthBytes, bytes, size);
    // Release: the worker that sees the new head sees the bytes before it.
    head_.store(head + kLengthBytes + size, std::memory_order_release);
    // Every push wakes: skipping the wake when the ring looked busy could
    // lose it to a worker that emptied the ring meanwhile and went to sleep.
    // A full counter (EAGAIN) means the worker is awake already.
    const std::uint64_t one = 1;
    [[maybe_unused]] const ssize_t put = ::write(wakeFd_, &one, sizeof one);
    return true;
}

std::uint64_t MidiInputHandOver::droppedMessages() const {
    return dropped_.load(std::memory_order_relaxed);
}

void MidiInputHandOver::requestStop() {
    stopping_.store(true, std::memory_order_release);
    const std::uint64_t one = 1;
    [[maybe_unused]] const ssize_t put = ::write(wakeFd_, &one, sizeof one);
}

void MidiInputHandOver::stop() {
    requestStop();
    if (worker_.joinable()) {
        worker_.join();
    }
}

void MidiInputHandOver::run() {
    for (;;) {
        pollfd wake{wakeFd_, POLLIN, 0};
        if (::poll(&wake, 1, -1) < 0) {
            continue;  // EINTR; the others cannot happen to one valid descriptor
        }
        // Taken before the ring is looked at, so that a push after the look
        // leaves the eventfd readable and the next poll returns.
        std::uint64_t count = 0;
        [[maybe_unused]] const ssize_t got = ::read(wakeFd_, &count, sizeof count);
        while (!stopping_.load(std::memory_order_acquire)) {
            if (!handOverOne()) {
                break;
            }
        }
        if (stopping_.load(std::memory_order_acquire)) {
            return;
        }
    }
}

bool MidiInputHandOver::handOverOne() {
    const std::uint64_t tail = tail_.load(std::memory_order_relaxed);  // ours alone
    const std::uint64_t head = head_.load(std::memory_order_acquire);
    if (head == tail) {
        return false;
    }
    // push() publishes a message whole, so a length is always followed by
    // that many bytes.
    std::uint32_t length = 0;
    copyOut(tail, &length, kLengthBytes);
    copyOut(tail + kLengthBytes, message_.data(), length);
    tail_.store(tail + kLengthBytes + length, std::memory_order_release);
    consumer_(message_.data(), length);
    return true;
}

void MidiInputHandOver::copyIn(std::uint64_t at, const void* from, std::size_t size) {
    if (size == 0) {
        return;
    }
    const auto start = static_cast<std::size_t>(at % capacity_);
    const std::size_t first = std::min(size, capacity_ - start);
    std::memcpy(ring_.get() + start, from, first);
    std::memcpy(ring_.get(), static_cast<const std::uint8_t*>(from) + first, size - first);
}

void MidiInputHandOver::copyOut(std::uint64_t at, void* to, std::size_t size) const {
    if (size == 0) {
        return;
    }
    const auto start = static_cast<std::size_t>(at % capacity_);
    const std::size_t first = std::min(size, capacity_ - start);
    std::memcpy(to, ring_.get() + start, first);
    std::memcpy(static_cast<std::uint8_t*>(to) + first, ring_.get(), size - first);
}

}  // namespace tessivane
