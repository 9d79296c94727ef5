/*
 * Turns a host name into an IPv4 address without letting the system's lookup hold the caller. A
 * detached thread does the lookup and leaves its answer in a shared Lookup object, whose eventfd
 * wakes the caller; the caller polls that descriptor together with its deadline and stop.
 */
#include "update/ipv4_resolve.h"

#include <arpa/inet.h>
#include <netdb.h>
#include <poll.h>
#include <sys/eventfd.h>
#include <unistd.h>

#include <cstdint>
#include <memory>
#include <mutex>
#include <system_error>
#include <thread>

namespace tessivane {

namespace {

std::optional<in_addr> lookUpFirstIpv4(const std::string& name) {
    addrinfo hints{};
    hints.ai_family = AF_INET;
    hints.ai_socktype = SOCK_STREAM;
    addrinfo* found = nullptr;
    if (::getaddrinfo(name.c_str(), nullptr, &hints, &found) != 0 || found == nullptr) {
        return std::nullopt;
    }
    // Copied out first, because the list that holds it is freed next.
    const in_addr address = reinterpret_cast<const sockaddr_in*>(found->ai_addr)->sin_addr;
    ::freeaddrinfo(found);
    return address;
}

// Shared by the caller and the lookup thread; the last one to let go frees it.
class Lookup {
  public:
    Lookup() : doneFd_(eventfd(0, EFD_NONBLOCK | EFD_CLOEXEC)) {
        if (doneFd_ < 0) {
            throw std::system_error(errno, std::generic_category());
        }
    }
    ~Lookup() { ::close(doneFd_); }
    Lookup(const Lookup&) = delete;
    Lookup& operator=(const Lookup&) = delete;

    // Also called with an empty address when the lookup fails, so the caller wakes at once instead
    // of waiting for its deadline.
    void finish(std::optional<in_addr> address) {
        {
            std::lock_guard<std::mutex> lock(mutex_);
            address_ = address;
        }
        // The address is stored before this write makes the descriptor readable, so a caller that
        // wakes finds the answer in place.
        const std::uint64_t one = 1;
        [[maybe_unused]] const ssize_t written = ::write(doneFd_, &one, sizeof one);
    }
    std::optional<in_addr> result() const {
        std::lock_guard<std::mutex> lock(mutex_);
        return address_;
    }
    int doneFd() const { return doneFd_; }

  private:
    int doneFd_;
    mutable std::mutex mutex_;
    std::optional<in_addr> address_;  // guarded by mutex_
};

}  // namespace

std::optional<in_addr> resolveIpv4(const std::string& name, const WaitLimits& limits) {
    in_addr literal{};
    if (::inet_pton(AF_INET, name.c_str(), &literal) == 1) {
        return literal;
    }
    try {
        auto lookup = std::make_shared<Lookup>();
        // Captures copies, not references: the thread may outlive this call and its arguments, and
        // its share of the Lookup keeps the descriptor open until finish() is done.
        std::thread([lookup, name] { lookup->finish(lookUpFirstIpv4(name)); }).detach();
        if (!waitUntilReady(lookup->doneFd(), POLLIN, limits)) {
            return std::nullopt;
        }
        return lookup->result();
    } catch (const std::exception&) {
        // No descriptor or no thread: the check ends as if the name were unknown.
        return std::nullopt;
    }
}

}  // namespace tessivane
