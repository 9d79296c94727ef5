// hotkeys.ini as the program reads it, from a real file. Every one of its
// values is replaced by what the file says or the value for a missing key,
// so what was in the configuration before never shows through.
#include <cstdint>

#include "hotkeys/hot_key_config.h"
#include "hotkeys/hot_key_file.h"
#include "tests/fuzz/fuzz_support.h"

namespace tessivane::fuzz {
namespace {

constexpr std::int32_t kLeftOver = 0x5A5A5A5A;

void fillWithLeftOvers(HotKeyConfig& config) {
    config.setOnlyWhenForeground(false);
    config.setRequirePrefixes(false);
    for (const HotKeyInfo& info : kHotKeys) {
        config.setKey(info.key, kLeftOver);
    }
    for (std::size_t section = 0; section < kHotKeySectionCount; ++section) {
        for (std::size_t slot = 0; slot < kPrefixesPerSection; ++slot) {
            config.setPrefix(static_cast<HotKeySection>(section), slot, kLeftOver);
        }
    }
}

bool sameValues(const HotKeyConfig& a, const HotKeyConfig& b) {
    if (a.onlyWhenForeground() != b.onlyWhenForeground() ||
        a.requirePrefixes() != b.requirePrefixes()) {
        return false;
    }
    for (const HotKeyInfo& info : kHotKeys) {
        if (a.key(info.key) != b.key(info.key)) {
            return false;
        }
    }
    for (std::size_t section = 0; section < kHotKeySectionCount; ++section) {
        for (std::size_t slot = 0; slot < kPrefixesPerSection; ++slot) {
            const auto s = static_cast<HotKeySection>(section);
            if (a.prefix(s, slot) != b.prefix(s, slot)) {
                return false;
            }
        }
    }
    return true;
}

}  // namespace
}  // namespace tessivane::fuzz

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* input, std::size_t size) {
    using namespace tessivane;
    const auto path = fuzz::writeTempFile(kHotKeysFileName, input, size);

    HotKeyConfig fresh;
    loadHotKeyConfig(path, fresh);
    HotKeyConfig used;
    fuzz::fillWithLeftOvers(used);
    loadHotKeyConfig(path, used);
    fuzz::check(fuzz::sameValues(fresh, used), "a value from before the load survived it");
    return 0;
}
