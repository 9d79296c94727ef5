/*
 * Answers MIDI messages from a worker thread, so the input's callback only has to queue a copy and
 * return. receive() fills the queue, run() takes messages in order, feeds them to the unit and
 * sends the reply in pieces. One mutex guards the queue and the stop flag, and one condition
 * variable signals a change in either.
 */
#include "sim/midi_unit_server.h"

#include <algorithm>

namespace tessivane::sim {

MidiUnitServer::MidiUnitServer(SimulatedUnit& unit, MidiInput& input, MidiOutput& output,
                               MidiUnitServerOptions options)
    : unit_(unit), input_(input), output_(output), options_(options) {
    thread_ = std::thread([this] { run(); });
    input_.setHandler(
        [this](double, const std::uint8_t* bytes, std::size_t size) { receive(bytes, size); });
}

MidiUnitServer::~MidiUnitServer() {
    stop();
}

// Detaches the handler before raising the flag and waking the worker, then joins it. Messages
// still queued are discarded. A repeated call, such as the destructor's after an explicit stop,
// finds nothing left to join.
void MidiUnitServer::stop() {
    input_.setHandler({});
    {
        std::lock_guard lock(mutex_);
        stopping_ = true;
    }
    changed_.notify_all();
    if (thread_.joinable()) {
        thread_.join();
    }
}

void MidiUnitServer::receive(const std::uint8_t* bytes, std::size_t size) {
    {
        std::lock_guard lock(mutex_);
        // A full queue drops the new message and keeps the older ones.
        if (stopping_ || incoming_.size() >= kLongestQueue) {
            return;
        }
        incoming_.emplace_back(bytes, bytes + size);
    }
    changed_.notify_all();
}

void MidiUnitServer::run() {
    for (;;) {
        std::vector<std::uint8_t> message;
        {
            std::unique_lock lock(mutex_);
            changed_.wait(lock, [this] { return stopping_ || !incoming_.empty(); });
            if (stopping_) {
                return;
            }
            message = std::move(incoming_.front());
            incoming_.pop_front();
        }
        // MIDI has no line to drop: a reply that hangs up the serial line just ends.
        const UnitReply reply = unit_.feed(message);
        // The lock is already released here, so receive() can go on queuing during a slow reply.
        if (!reply.bytes.empty()) {
            send(reply.bytes);
        }
    }
}

void MidiUnitServer::send(const std::vector<std::uint8_t>& reply) {
    // A piece size of 0 sends the reply whole; the caller passes no empty reply, so the step is
    // never 0.
    const std::size_t pieceSize = options_.pieceSize == 0 ? reply.size() : options_.pieceSize;
    for (std::size_t at = 0; at < reply.size(); at += pieceSize) {
        const std::size_t length = std::min(pieceSize, reply.size() - at);
        output_.sendMessage(reply.data() + at, length);
        if (!pause(options_.messageGap)) {
            return;
        }
    }
}

// Waits out the gap but wakes early on stop, so a long reply cannot hold up the join for all its
// gaps. False means stop.
bool MidiUnitServer::pause(std::chrono::milliseconds gap) {
    std::unique_lock lock(mutex_);
    return !changed_.wait_for(lock, gap, [this] { return stopping_; });
}

}  // namespace tessivane::sim
