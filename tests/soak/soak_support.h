// What the serial and MIDI fault soaks share: the plan of faults, a panel
// user pressing keys throughout, lean stand-ins that keep nothing per event
// (so that memory measures the program, not the test), and the tally.
#pragma once

#include <array>
#include <atomic>
#include <condition_variable>
#include <cstdio>
#include <functional>
#include <map>
#include <mutex>
#include <random>
#include <string>
#include <thread>

#include "platform/message_box.h"
#include "protocol/key_table.h"
#include "sim/misbehaviour.h"
#include "tests/support/resident_memory.h"

namespace tessivane::testing {

inline constexpr int kSoakCycles = 1000;
// Memory is compared from here on: what the first cycles allocate for good
// (caches, buffers reaching their working size) is not growth.
inline constexpr int kSoakSettledCycle = 100;
inline constexpr long kSoakGrowthLimitKiB = 2 * 1024;

// What the 2 MiB limit holds: the resident set, except under a sanitizer.
// There the resident set also carries the checker's shadow memory and
// records, which grow with every address a run touches, and the checker
// keeps freed memory back to catch its reuse; so there it is the program's
// heap in use as the checker's allocator counts it.
long heldMemoryKiB();
bool underSanitizer();

struct SoakFault {
    sim::Misbehaviour mode;
    std::size_t length;  // short replies and garbage; 0 = the mode's default
    int weight;          // chances in the plan's total
};

// Half the answers good, the other half spread over every way the unit can
// answer badly. A 35-byte short reply is the one the program asks again for.
inline constexpr std::array<SoakFault, 9> kSoakFaults{{
    {sim::Misbehaviour::Normal, 0, 50},
    {sim::Misbehaviour::ShortReply, 35, 4},
    {sim::Misbehaviour::ShortReply, 20, 6},
    {sim::Misbehaviour::GarbageBeforeDump, 0, 7},
    {sim::Misbehaviour::GarbageBeforeDump, 700, 3},
    {sim::Misbehaviour::WrongSizeField, 0, 7},
    {sim::Misbehaviour::Silent, 0, 8},
    {sim::Misbehaviour::CloseMidDump, 0, 7},
    {sim::Misbehaviour::TwoDumps, 0, 8},
}};

// The faults of one run, drawn from a seed that the run prints, so that a
// failing run can be repeated with TESSIVANE_SOAK_SEED.
class FaultPlan {
  public:
    FaultPlan();
    unsigned seed() const { return seed_; }
    const SoakFault& next();

  private:
    unsigned seed_;
    std::mt19937 random_;
    std::discrete_distribution<int> pick_;
};

// Counts the boxes by text; a soak opens hundreds while the line is down.
class CountingMessageBox : public MessageBox {
  public:
    void show(const std::string& caption, const std::string& text) override;
    // Boxes whose first line is `text` (a second line may say where and why).
    int count(const std::string& text) const;
    int total() const;

  private:
    mutable std::mutex mutex_;
    std::map<std::string, int> counts_;
};

// A user clicking keys of the panel for as long as it lives: runs of quick
// presses, each once the program has sent the last, with rests between.
// The keys are those that ask for no screen while the screen-update groups
// are off, so that every screen request of the soak is its own.
class PanelPresser {
  public:
    using Press = std::function<void(int paramIndex)>;
    using QueueLength = std::function<std::size_t()>;
    PanelPresser(Press press, QueueLength queueLength);
    ~PanelPresser();
    PanelPresser(const PanelPresser&) = delete;
    PanelPresser& operator=(const PanelPresser&) = delete;

    int pressesMade() const { return presses_.load(); }

  private:
    void run();

    Press press_;
    QueueLength queueLength_;
    std::atomic<int> presses_{0};
    std::mutex mutex_;
    std::condition_variable stopped_;
    bool stopping_ = false;  // guarded by mutex_
    std::thread thread_;
};

struct SoakTally {
    int cycles = 0;
    int faults = 0;
    int dumpsSent = 0;     // whole dumps of the real screen the unit sent
    int dumpsDecoded = 0;  // of those, shown on the mirror
    long rssSettledKiB = 0;
    long rssEndKiB = 0;
    long heldSettledKiB = 0;
    long heldEndKiB = 0;

    void noteCycle(int cycle);
    std::string summary(const char* link, unsigned seed, int presses) const;
};

}  // namespace tessivane::testing
