/*
 * Cuts the bytes read from a pseudo-terminal into whole messages and lets the simulated unit reply
 * to them. next() does the reading: it gathers bytes in pending_ and hands out one message at a
 * time, stamped from lastRead_. nextKey() and answerScreenRequest() loop over next(), feed each
 * message to the unit and differ in which replies they send.
 */
#include "bench/unit_line.h"

#include <poll.h>
#include <unistd.h>

#include <algorithm>
#include <exception>

#include "bench/tool_failure.h"
#include "protocol/messages.h"

namespace tessivane::bench {

bool LineMessage::isKey() const {
    return bytes.size() == kKeyMessageLength && bytes[4] == kKeyMessageCode;
}

bool LineMessage::isScreenRequest() const {
    return bytes.size() == kScreenRequestLength && bytes[4] == kScreenRequestCode;
}

std::optional<LineMessage> UnitLine::next(Clock::time_point deadline) {
    for (;;) {
        // Whatever comes before a message's start is no message.
        const auto start = std::find(pending_.begin(), pending_.end(), kSysexStart);
        pending_.erase(pending_.begin(), start);
        const auto end = std::find(pending_.begin(), pending_.end(), kSysexEnd);
        if (end != pending_.end()) {
            // No read happens while a whole message waits here, so its
            // last byte came with the latest read.
            LineMessage message{{pending_.begin(), end + 1}, lastRead_};
            // Bytes after the end byte stay for the next call, so two messages read together come
            // out one by one with the same time.
            pending_.erase(pending_.begin(), end + 1);
            return message;
        }
        // Rounded up, so 0.4 ms left still polls for 1 ms and the loop gives up only once the
        // deadline is reached.
        const auto left = std::chrono::ceil<std::chrono::milliseconds>(deadline - Clock::now());
        if (left.count() <= 0) {
            return std::nullopt;
        }
        pollfd master{pty_.masterFd(), POLLIN, 0};
        if (::poll(&master, 1, static_cast<int>(left.count())) <= 0) {
            continue;
        }
        std::uint8_t buffer[512];
        const ssize_t got = ::read(pty_.masterFd(), buffer, sizeof buffer);
        if (got > 0) {
            lastRead_ = Clock::now();
            pending_.insert(pending_.end(), buffer, buffer + got);
        }
    }
}

std::optional<LineMessage> UnitLine::nextKey(Clock::time_point deadline) {
    while (auto message = next(deadline)) {
        const sim::UnitReply reply = unit_.feed(message->bytes);
        // The unit has been fed the key by now, but its reply to it is not sent.
        if (message->isKey()) {
            return message;
        }
        if (!reply.bytes.empty()) {
            send(reply.bytes);
        }
    }
    return std::nullopt;
}

bool UnitLine::answerScreenRequest(Clock::time_point deadline) {
    while (auto message = next(deadline)) {
        const sim::UnitReply reply = unit_.feed(message->bytes);
        // Other messages are fed to the unit too, but their replies are dropped.
        if (message->isScreenRequest()) {
            send(reply.bytes);
            return true;
        }
    }
    return false;
}

void UnitLine::send(const std::vector<std::uint8_t>& bytes) {
    try {
        pty_.send(bytes, std::chrono::seconds(5));
    } catch (const std::exception& error) {
        throw ToolFailure(std::string("writing to the program's serial port: ") + error.what());
    }
}

}  // namespace tessivane::bench
