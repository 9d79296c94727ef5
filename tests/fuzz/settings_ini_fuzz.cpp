// settings.ini as the program reads it at start-up, from a real file. What
// was read and is written back must read the same again: writing keeps a
// value the user wrote as long as it still reads as what the program holds.
#include <cstdint>

#include "controller/app_settings.h"
#include "settings/settings_store.h"
#include "tests/fuzz/fuzz_support.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* input, std::size_t size) {
    using namespace tessivane;
    const auto path = fuzz::writeTempFile(kSettingsFileName, input, size);

    AppSettings read;
    bool modeReadOnce = false;
    const std::error_code error =
        readSettingsFile(read, path, [&](const AppSettings&) { modeReadOnce = !modeReadOnce; });
    fuzz::check(!error, "a readable settings.ini was reported unreadable");
    fuzz::check(modeReadOnce, "the mode callback did not run exactly once");

    fuzz::check(writeSettingsFile(read, path), "settings.ini could not be written back");
    AppSettings readAgain;
    fuzz::check(!readSettingsFile(readAgain, path), "the written settings.ini is unreadable");
    fuzz::check(readAgain == read,
                "settings.ini reads differently after writing back what it held");
    return 0;
}
