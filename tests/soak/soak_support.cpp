/*
 * Draws the faults a soak injects, presses panel keys beside it on a separate thread, and measures
 * memory as the cycles pass. One seed fixes the whole sequence of faults, while the presses follow
 * real time and are not tied to the seed. PanelPresser starts pressing when constructed and stops
 * in its destructor, so its lifetime brackets the cycles. SoakTally takes its samples from the
 * thread that runs the cycles and turns them into the line printed at the end.
 */
#include "tests/soak/soak_support.h"

#include <chrono>
#include <cstdlib>
#include <sstream>

#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
#define TESSIVANE_UNDER_SANITIZER 1
// The sanitizers' allocator statistics; GCC ships no header that declares it.
extern "C" std::size_t __sanitizer_get_current_allocated_bytes();
#else
#define TESSIVANE_UNDER_SANITIZER 0
#endif

namespace tessivane::testing {

namespace {

// Keys that change the unit's screen but ask for no refresh with the groups off.
constexpr std::array<const char*, 14> kPressedKeys{
    "Up",   "Down", "Left", "Right", "One",      "Two",      "Three",
    "Four", "Five", "Dot",  "Minus", "Increase", "Decrease", "Cancel",
};
// Quick runs of a few keys with a rest between, as a hand plays: a screen
// request the program plans (its retry after a short reply waits 500 ms)
// goes out in a rest, since every key of a run restarts its wait.
constexpr int kPressesInARun = 4;
constexpr std::chrono::milliseconds kPressInterval{15};
constexpr std::chrono::milliseconds kRestBetweenRuns{700};

// Text that does not begin with a number gives seed 0, which is used like any other; only an unset
// variable gives a random seed.
unsigned soakSeed() {
    if (const char* text = std::getenv("TESSIVANE_SOAK_SEED")) {
        return static_cast<unsigned>(std::strtoul(text, nullptr, 10));
    }
    return std::random_device{}();
}

// Keeps the order of kSoakFaults, because the position drawn is used directly as an index into
// that table. The weights add up to 100, so a weight of 4 means 4 cycles in 100 on average.
std::vector<double> faultWeights() {
    std::vector<double> weights;
    for (const SoakFault& fault : kSoakFaults) {
        weights.push_back(fault.weight);
    }
    return weights;
}

}  // namespace

bool underSanitizer() {
    return TESSIVANE_UNDER_SANITIZER != 0;
}

long heldMemoryKiB() {
#if TESSIVANE_UNDER_SANITIZER
    return static_cast<long>(__sanitizer_get_current_allocated_bytes() / 1024);
#else
    return residentKiB();
#endif
}

// seed_ must stay declared before random_: members are initialised in declaration order, and the
// generator is built from the seed.
FaultPlan::FaultPlan() : seed_(soakSeed()), random_(seed_) {
    const std::vector<double> weights = faultWeights();
    pick_ = std::discrete_distribution<int>(weights.begin(), weights.end());
}

const SoakFault& FaultPlan::next() {
    return kSoakFaults[static_cast<std::size_t>(pick_(random_))];
}

void CountingMessageBox::show(const std::string&, const std::string& text) {
    std::lock_guard lock(mutex_);
    ++counts_[text];
}

int CountingMessageBox::count(const std::string& text) const {
    std::lock_guard lock(mutex_);
    int boxes = 0;
    for (const auto& [shown, count] : counts_) {
        // Without a line break find() gives npos and substr() keeps the whole text. "A\nB" and
        // "A\nC" are separate entries in the map, yet both count for "A".
        if (shown.substr(0, shown.find('\n')) == text) {
            boxes += count;
        }
    }
    return boxes;
}

int CountingMessageBox::total() const {
    std::lock_guard lock(mutex_);
    int total = 0;
    for (const auto& [text, count] : counts_) {
        total += count;
    }
    return total;
}

// The thread starts inside the initialiser list and uses the other members at once, so thread_ has
// to remain the last one declared.
PanelPresser::PanelPresser(Press press, QueueLength queueLength)
    : press_(std::move(press)), queueLength_(std::move(queueLength)), thread_([this] { run(); }) {}

PanelPresser::~PanelPresser() {
    {
        // Setting the flag under the lock keeps run() from missing the notification between
        // testing the flag and going to sleep.
        std::lock_guard lock(mutex_);
        stopping_ = true;
    }
    stopped_.notify_all();
    thread_.join();
}

void PanelPresser::run() {
    std::size_t next = 0;
    std::unique_lock lock(mutex_);
    // The lock is released only during the waits, so both callbacks run with mutex_ held and the
    // destructor waits for a press under way to finish.
    while (!stopped_.wait_for(lock, kPressInterval, [this] { return stopping_; })) {
        // A busy queue costs one more interval but no key: next moves on only when a key is really
        // pressed.
        if (queueLength_() > 0) {
            continue;
        }
        const auto index = keyIndexByName(kPressedKeys[next++ % kPressedKeys.size()]);
        press_(*index);
        // The 14 keys do not divide into runs of 4, so the runs shift: the fourth is Decrease,
        // Cancel, Up, Down.
        if (++presses_ % kPressesInARun == 0 &&
            stopped_.wait_for(lock, kRestBetweenRuns, [this] { return stopping_; })) {
            return;
        }
    }
}

void SoakTally::noteCycle(int cycle) {
    cycles = cycle;
    if (cycle == kSoakSettledCycle) {
        rssSettledKiB = residentKiB();
        heldSettledKiB = heldMemoryKiB();
    }
    // Overwritten each cycle, so a run that stops early still reports its last finished cycle.
    // Before the settled cycle the settled figures stay 0.
    rssEndKiB = residentKiB();
    heldEndKiB = heldMemoryKiB();
}

std::string SoakTally::summary(const char* link, unsigned seed, int presses) const {
    std::ostringstream line;
    line << link << " soak: " << cycles << " cycles, " << faults << " faults injected, "
         << dumpsDecoded << " of " << dumpsSent << " good dumps decoded, " << presses
         << " panel presses, RSS " << rssSettledKiB << " KiB after " << kSoakSettledCycle
         << " cycles and " << rssEndKiB << " KiB at the end";
    if (underSanitizer()) {
        line << ", heap in use " << heldSettledKiB << " KiB and " << heldEndKiB << " KiB";
    }
    line << " (seed " << seed << ")";
    return line.str();
}

}  // namespace tessivane::testing
