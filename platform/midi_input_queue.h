// The hand-over from the MIDI input callback to the thread that decodes what
// came in. Under JACK the callback runs on JACK's real-time process thread,
// where a lock, an allocation or a wait can cost the whole audio graph an
// xrun; so the callback only copies the message into a ring made up front and
// pokes an eventfd, and everything that may be slow (SysEx decoding, screen
// pictures, reporting) happens on a worker thread of our own.
#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <thread>
#include <vector>

namespace tessivane {

class MidiInputHandOver {
  public:
    // Called on the worker thread, once per message, in the order pushed. The
    // bytes are valid only for the call. It must not throw.
    using Consumer = std::function<void(const std::uint8_t* bytes, std::size_t size)>;

    // Room for sixteen 3872-byte screen dumps with their lengths: a decoder
    // that falls behind for several screen updates loses nothing.
    static constexpr std::size_t kDefaultCapacity = 64 * 1024;
    // Stored in front of each message in the ring.
    static constexpr std::size_t kLengthBytes = sizeof(std::uint32_t);

    // The ring (`capacity` bytes, lengths included) is allocated here and the
    // worker thread started; nothing is allocated after. Throws
    // std::invalid_argument for a capacity that cannot hold a one-byte
    // message, std::system_error when the eventfd or thread cannot be had.
    explicit MidiInputHandOver(Consumer consumer, std::size_t capacity = kDefaultCapacity);
    // stop().
    ~MidiInputHandOver();
    MidiInputHandOver(const MidiInputHandOver&) = delete;
    MidiInputHandOver& operator=(const MidiInputHandOver&) = delete;

    // The MIDI callback's side; one producer thread only. Copies the message
    // into the ring and wakes the worker, without a lock, an allocation or a
    // wait. A message that does not fit in the room left, or could never fit,
    // is dropped and counted: false. Close the MIDI input before the
    // destructor begins.
    bool push(const std::uint8_t* bytes, std::size_t size);

    // Messages push() has dropped so far. Any thread.
    std::uint64_t droppedMessages() const;

    // The worker ends after the message it is handing over, if any; those
    // still queued are never handed over. Returns at once. Any thread,
    // the consumer's included.
    void requestStop();
    // requestStop(), then waits for the worker to end: as long as the consumer
    // takes over the message in hand. Idempotent. Not from the consumer.
    void stop();

  private:
    void run();
    bool handOverOne();
    void copyIn(std::uint64_t at, const void* from, std::size_t size);
    void copyOut(std::uint64_t at, void* to, std::size_t size) const;

    const Consumer consumer_;
    const std::size_t capacity_;
    const std::unique_ptr<std::uint8_t[]> ring_;
    // The worker's copy of the message in hand, so that its room in the ring
    // is free again while the consumer takes its time.
    std::vector<std::uint8_t> message_;
    int wakeFd_ = -1;

    // Bytes ever written and ever taken: the ring holds head_ - tail_, and
    // neither wraps in the life of a program. Apart, so that the producer's
    // stores and the worker's do not share a cache line.
    alignas(64) std::atomic<std::uint64_t> head_{0};
    alignas(64) std::atomic<std::uint64_t> tail_{0};
    alignas(64) std::atomic<std::uint64_t> dropped_{0};
    std::atomic<bool> stopping_{false};

    std::thread worker_;
};

}  // namespace tessivane
