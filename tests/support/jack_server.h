// A private JACK server on the dummy driver for tests that need MIDI or audio:
// these machines have no sound hardware and no ALSA sequencer. Each server
// gets a name of its own, and JACK_DEFAULT_SERVER points this process's
// clients at it, so tests never meet; test programs running side by side
// take turns, one server at a time, since jackd does not start reliably
// while another one runs.
#pragma once

#include <sys/types.h>

#include <string>

namespace tessivane::testing {

// How the server runs its clients' process callbacks each period.
enum class JackCycles {
    // jackd's own way: a client still busy in its callback misses periods,
    // and the others go on.
    Asynchronous,
    // jackd -S: a period ends when every client has finished it, so a client
    // held up in its callback holds up every other client's cycles, where a
    // test can count them.
    Synchronous,
};

class ScopedJackServer {
  public:
    // Starts `jackd --no-realtime -d dummy -r 48000` (with -S for
    // Synchronous) and waits until it answers. isRunning() is false when jackd is missing or never
    // answered.
    explicit ScopedJackServer(JackCycles cycles = JackCycles::Asynchronous);
    ~ScopedJackServer();
    ScopedJackServer(const ScopedJackServer&) = delete;
    ScopedJackServer& operator=(const ScopedJackServer&) = delete;

    bool isRunning() const { return running_; }
    const std::string& name() const { return name_; }
    // A client name no other client of this process has had.
    static std::string uniqueClientName(const std::string& stem);

  private:
    bool start();
    bool answers() const;

    JackCycles cycles_;
    int turnLock_ = -1;  // held for the server's life: one test server at a time
    std::string name_;
    pid_t pid_ = -1;
    bool running_ = false;
};

// Whether jackd can be found on PATH: a test that needs JACK skips only when
// it cannot, and fails when jackd is there but does not start.
bool jackdInstalled();

// Starts `server` for a test: true when it runs; otherwise the test has been
// skipped (no jackd) or failed, and the caller returns.
#define TESSIVANE_REQUIRE_JACK(server)                        \
    do {                                                      \
        if (!(server).isRunning()) {                          \
            if (!::tessivane::testing::jackdInstalled()) {    \
                GTEST_SKIP() << "jackd is not installed";     \
            }                                                 \
            FAIL() << "jackd is installed but did not start"; \
        }                                                     \
    } while (false)

}  // namespace tessivane::testing
