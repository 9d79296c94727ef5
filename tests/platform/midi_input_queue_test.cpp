// MIDI input crosses from the callback's thread to the worker whole and in
// order wherever it lies in the ring; a busy consumer costs later messages
// their place, never the callback its time; and stopping leaves behind what
// was not handed over yet.
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <future>
#include <iterator>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "platform/midi_input_queue.h"

namespace tessivane {
namespace {

using Bytes = std::vector<std::uint8_t>;

// Only so that a broken hand-over fails instead of hanging; nothing here
// takes a noticeable part of it.
constexpr std::chrono::seconds kGenerous{60};

// Different for each message and each byte, so that a message cut, shifted
// or swapped with another does not compare equal.
Bytes patterned(std::size_t size, unsigned which) {
    Bytes bytes(size);
    for (std::size_t i = 0; i < size; ++i) {
        bytes[i] = static_cast<std::uint8_t>(which * 37 + i * 7 + 1);
    }
    return bytes;
}

// What the consumer was handed, for the test's thread to wait on.
class Received {
  public:
    void add(const std::uint8_t* bytes, std::size_t size) {
        {
            std::lock_guard lock(mutex_);
            messages_.emplace_back(bytes, bytes + size);
        }
        changed_.notify_all();
    }
    bool waitForCount(std::size_t count) {
        std::unique_lock lock(mutex_);
        return changed_.wait_for(lock, kGenerous, [&] { return messages_.size() >= count; });
    }
    std::vector<Bytes> messages() const {
        std::lock_guard lock(mutex_);
        return messages_;
    }

  private:
    mutable std::mutex mutex_;
    std::condition_variable changed_;
    std::vector<Bytes> messages_;
};

// Holds the consumer in the first message it is handed until the test opens it.
class Gate {
  public:
    void pass() {
        std::unique_lock lock(mutex_);
        held_ = true;
        changed_.notify_all();
        changed_.wait(lock, [&] { return open_; });
    }
    bool waitUntilHeld() {
        std::unique_lock lock(mutex_);
        return changed_.wait_for(lock, kGenerous, [&] { return held_; });
    }
    void open() {
        {
            std::lock_guard lock(mutex_);
            open_ = true;
        }
        changed_.notify_all();
    }

  private:
    std::mutex mutex_;
    std::condition_variable changed_;
    bool held_ = false;
    bool open_ = false;
};

// Declared after the queue, so that a failed assertion opens the gate before
// the queue's destructor waits for the consumer.
struct OpenOnExit {
    Gate& gate;
    ~OpenOnExit() { gate.open(); }
};

// Each message is pushed once the one before it has arrived, so the ring is
// empty at every push and where each message lies follows from the sizes.
TEST(MidiInputHandOver, MessagesArriveWholeAndInOrderWhereverTheRingEnds) {
    struct Case {
        const char* what;
        std::size_t capacity;
        std::vector<std::size_t> sizes;
    };
    // 17-byte records step through all 64 offsets of the ring; the 60-byte
    // message after each fills the ring from there, around its end.
    std::vector<std::size_t> everyOffset;
    for (int i = 0; i < 64; ++i) {
        everyOffset.insert(everyOffset.end(), {13, 60});
    }
    const Case cases[] = {
        {"the length split by the ring's end", 64, {58, 10}},
        {"the bytes split by the ring's end", 64, {50, 20}},
        {"the length ending at the ring's end", 64, {56, 8}},
        {"a message ending at the ring's end", 64, {60, 5, 3}},
        {"empty messages", 64, {0, 0, 7, 0, 60}},
        {"the largest message at every offset", 64, everyOffset},
        {"screen dumps in the default ring", MidiInputHandOver::kDefaultCapacity,
         std::vector<std::size_t>(40, 3872)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Received received;
        MidiInputHandOver queue(
            [&](const std::uint8_t* bytes, std::size_t size) { received.add(bytes, size); },
            c.capacity);
        std::vector<Bytes> sent;
        for (std::size_t size : c.sizes) {
            sent.push_back(patterned(size, static_cast<unsigned>(sent.size())));
            ASSERT_TRUE(queue.push(sent.back().data(), size)) << "message " << sent.size() - 1;
            ASSERT_TRUE(received.waitForCount(sent.size())) << "message " << sent.size() - 1;
        }
        EXPECT_EQ(received.messages(), sent);
        EXPECT_EQ(queue.droppedMessages(), 0u);
    }
}

// The length in front of each message counts against the ring too.
TEST(MidiInputHandOver, AMessageTheRingCouldNeverHoldIsDroppedAndCounted) {
    Received received;
    MidiInputHandOver queue(
        [&](const std::uint8_t* bytes, std::size_t size) { received.add(bytes, size); }, 64);
    const Bytes large = patterned(1000, 1);
    const std::size_t tooLarge[] = {61, 64, 65, 1000};
    for (std::size_t i = 0; i < std::size(tooLarge); ++i) {
        SCOPED_TRACE(tooLarge[i]);
        EXPECT_FALSE(queue.push(large.data(), tooLarge[i]));
        EXPECT_EQ(queue.droppedMessages(), i + 1);
    }
    const Bytes largest = patterned(60, 2);
    ASSERT_TRUE(queue.push(largest.data(), largest.size()));
    ASSERT_TRUE(received.waitForCount(1));
    EXPECT_EQ(received.messages(), std::vector<Bytes>{largest});
    EXPECT_EQ(queue.droppedMessages(), std::size(tooLarge));
}

TEST(MidiInputHandOver, ABusyConsumerCostsTheOverflowNotTheCallbacksTime) {
    struct Case {
        const char* what;
        std::size_t capacity;
        std::size_t size;
        std::size_t pushes;
        std::size_t fit;  // with the message in the consumer's hands out of the ring
    };
    const Case cases[] = {
        {"short messages", 100, 16, 8, 5},
        {"screen dumps in the default ring", MidiInputHandOver::kDefaultCapacity, 3872, 20, 16},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Received received;
        Gate gate;
        MidiInputHandOver queue(
            [&](const std::uint8_t* bytes, std::size_t size) {
                gate.pass();
                received.add(bytes, size);
            },
            c.capacity);
        OpenOnExit opener{gate};

        const Bytes first = patterned(c.size, 0);
        ASSERT_TRUE(queue.push(first.data(), first.size()));
        ASSERT_TRUE(gate.waitUntilHeld());

        std::vector<Bytes> sent;
        for (std::size_t i = 1; i <= c.pushes; ++i) {
            sent.push_back(patterned(c.size, static_cast<unsigned>(i)));
        }
        // On a thread of its own, so that a push that waited for the consumer
        // shows as a failure here rather than a hung test.
        auto pushing = std::async(std::launch::async, [&] {
            std::vector<bool> accepted;
            for (const Bytes& message : sent) {
                accepted.push_back(queue.push(message.data(), message.size()));
            }
            return accepted;
        });
        const bool pushedAll = pushing.wait_for(kGenerous) == std::future_status::ready;
        if (!pushedAll) {
            gate.open();  // lets the pushing thread end, so the test fails rather than hangs
        }
        ASSERT_TRUE(pushedAll) << "push waited for the consumer";
        std::vector<bool> expectedAccepted(c.pushes, false);
        std::fill_n(expectedAccepted.begin(), c.fit, true);
        EXPECT_EQ(pushing.get(), expectedAccepted);
        EXPECT_EQ(queue.droppedMessages(), c.pushes - c.fit);

        gate.open();
        // Room again once the consumer has caught up.
        const Bytes after = patterned(c.size, 1000);
        ASSERT_TRUE(received.waitForCount(1 + c.fit));
        ASSERT_TRUE(queue.push(after.data(), after.size()));
        ASSERT_TRUE(received.waitForCount(2 + c.fit));

        std::vector<Bytes> expected{first};
        expected.insert(expected.end(), sent.begin(), sent.begin() + c.fit);
        expected.push_back(after);
        EXPECT_EQ(received.messages(), expected);
        EXPECT_EQ(queue.droppedMessages(), c.pushes - c.fit);
    }
}

// Stopping waits for the consumer to finish the message in hand and hands
// over nothing more.
TEST(MidiInputHandOver, StopWaitsForTheConsumerAndDropsWhatIsStillQueued) {
    Received received;
    Gate gate;
    std::atomic<bool> consumerReturned{false};
    auto queue = std::make_unique<MidiInputHandOver>(
        [&](const std::uint8_t* bytes, std::size_t size) {
            gate.pass();
            received.add(bytes, size);
            consumerReturned.store(true);
        },
        256);
    OpenOnExit opener{gate};

    const Bytes first = patterned(10, 0);
    ASSERT_TRUE(queue->push(first.data(), first.size()));
    ASSERT_TRUE(gate.waitUntilHeld());
    for (unsigned i = 1; i <= 3; ++i) {
        const Bytes queued = patterned(10, i);
        ASSERT_TRUE(queue->push(queued.data(), queued.size()));
    }

    queue->requestStop();
    auto destroying = std::async(std::launch::async, [&] { queue.reset(); });
    gate.open();
    ASSERT_EQ(destroying.wait_for(kGenerous), std::future_status::ready)
        << "the worker did not end after the consumer returned";
    EXPECT_TRUE(consumerReturned.load());
    EXPECT_EQ(received.messages(), std::vector<Bytes>{first});
}

// The MIDI callback's thread against the worker, the ring small enough to
// wrap and fill over and over. The producer tries a dropped message again,
// so every one must arrive, and the drops it saw must be the ones counted.
TEST(MidiInputHandOver, AProducerThreadsMessagesAllArriveInSequence) {
    constexpr std::uint32_t kMessages = 100000;
    struct Check {
        std::mutex mutex;
        std::condition_variable changed;
        std::uint32_t next = 0;
        std::uint32_t wrong = 0;
        std::string firstWrong;
    } check;
    auto messageFor = [](std::uint32_t sequence, Bytes& into) {
        into.assign(4 + sequence % 13, 0);
        for (std::size_t i = 0; i < 4; ++i) {
            into[i] = static_cast<std::uint8_t>(sequence >> (8 * i));
        }
        for (std::size_t i = 4; i < into.size(); ++i) {
            into[i] = static_cast<std::uint8_t>(sequence + i);
        }
    };
    Bytes expected;
    MidiInputHandOver queue(
        [&](const std::uint8_t* bytes, std::size_t size) {
            std::lock_guard lock(check.mutex);
            messageFor(check.next, expected);
            if (Bytes(bytes, bytes + size) != expected && check.wrong++ == 0) {
                check.firstWrong = "message " + std::to_string(check.next);
            }
            ++check.next;
            check.changed.notify_all();
        },
        256);

    std::uint64_t retries = 0;
    std::thread producer([&] {
        Bytes message;
        for (std::uint32_t sequence = 0; sequence < kMessages; ++sequence) {
            messageFor(sequence, message);
            while (!queue.push(message.data(), message.size())) {
                ++retries;
                std::this_thread::yield();
            }
        }
    });
    producer.join();

    std::unique_lock lock(check.mutex);
    ASSERT_TRUE(check.changed.wait_for(lock, kGenerous, [&] { return check.next == kMessages; }))
        << check.next << " arrived";
    EXPECT_EQ(check.wrong, 0u) << check.firstWrong;
    EXPECT_EQ(queue.droppedMessages(), retries);
}

}  // namespace
}  // namespace tessivane
