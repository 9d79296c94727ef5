// The locales the tests of our files run under: "C", and de_DE.UTF-8, whose
// decimal comma and '.' thousands separator show up any number that passes
// through the C library's or a stream's locale on its way to or from a file.
// The German locale is compiled by the tests themselves into the build tree
// (localedef needs no root, only the locales package that scripts/setup.sh
// installs), so that no machine has to have it generated system-wide.
#pragma once

#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <clocale>
#include <cstdlib>
#include <filesystem>
#include <locale>
#include <stdexcept>
#include <string>
#include <string_view>
#include <system_error>

#ifndef TESSIVANE_TEST_LOCALE_FOLDER
#error "link the test with tessivane_test_locale, which names the folder of compiled locales"
#endif

extern char** environ;

namespace tessivane::testing {

inline constexpr const char* kGermanLocale = "de_DE.UTF-8";
inline constexpr const char* kEveryLocale[] = {"C", kGermanLocale};

namespace detail {

inline std::string compileFailure(const std::string& why) {
    return "cannot make the " + std::string(kGermanLocale) + " locale: " + why +
           " (scripts/setup.sh installs the locales package that localedef reads)";
}

// Empty once the compiled locale is in `folder`, else why not. It is compiled
// aside and renamed into place: tests running side by side never see half a
// locale, and the one that loses the race keeps the winner's.
inline std::string compileGermanLocale(const std::filesystem::path& folder) {
    const std::filesystem::path target = folder / kGermanLocale;
    std::error_code error;
    if (std::filesystem::exists(target / "LC_NUMERIC", error)) {
        return {};
    }
    std::filesystem::create_directories(folder, error);
    const std::filesystem::path aside =
        folder / (std::string(kGermanLocale) + ".part-" + std::to_string(::getpid()));
    std::filesystem::remove_all(aside, error);
    std::string output = aside.string();
    std::string program = "localedef";
    std::string input[] = {"-i", "de_DE", "-f", "UTF-8"};
    char* argv[] = {program.data(),  input[0].data(), input[1].data(), input[2].data(),
                    input[3].data(), output.data(),   nullptr};
    pid_t child = 0;
    if (const int failed = ::posix_spawnp(&child, "localedef", nullptr, nullptr, argv, environ);
        failed != 0) {
        return compileFailure("localedef does not run: " + std::generic_category().message(failed));
    }
    int status = 0;
    while (::waitpid(child, &status, 0) < 0 && errno == EINTR) {
    }
    // Exit status 1 means warnings only; the locale is written all the same.
    if (!WIFEXITED(status) || WEXITSTATUS(status) > 1) {
        std::filesystem::remove_all(aside, error);
        return compileFailure("localedef -i de_DE -f UTF-8 failed with status " +
                              std::to_string(WIFEXITED(status) ? WEXITSTATUS(status) : -1));
    }
    std::filesystem::rename(aside, target, error);
    if (error) {
        std::filesystem::remove_all(aside, error);
    }
    if (!std::filesystem::exists(target / "LC_NUMERIC", error)) {
        return compileFailure("localedef left no LC_NUMERIC in " + target.string());
    }
    return {};
}

}  // namespace detail

// While alive, the C library's locale (setlocale) and the C++ global locale
// are both `name`, as in a program started under LANG=name that takes its
// locale from the environment. Both go back to "C" at the end. A locale that
// cannot be made is a failure, never a reason to go on in "C".
class LocaleInUse {
  public:
    explicit LocaleInUse(const char* name) {
        const bool german = std::string_view(name) == kGermanLocale;
        if (german) {
            failure_ = detail::compileGermanLocale(TESSIVANE_TEST_LOCALE_FOLDER);
            if (!failure_.empty()) {
                return;
            }
            ::setenv("LOCPATH", TESSIVANE_TEST_LOCALE_FOLDER, 1);
        }
        try {
            std::locale::global(std::locale(name));
        } catch (const std::runtime_error& error) {
            failure_ = std::string("no C++ locale ") + name + ": " + error.what();
            return;
        }
        if (std::setlocale(LC_ALL, name) == nullptr) {
            failure_ = std::string("setlocale(LC_ALL, \"") + name + "\") failed";
            return;
        }
        // A German locale with a '.' for its decimal point would let every
        // test pass whatever the code does.
        if (german && std::string_view(std::localeconv()->decimal_point) != ",") {
            failure_ = std::string(name) + " is in use but its decimal point is not ','";
        }
    }
    ~LocaleInUse() {
        std::locale::global(std::locale::classic());
        std::setlocale(LC_ALL, "C");
    }
    LocaleInUse(const LocaleInUse&) = delete;
    LocaleInUse& operator=(const LocaleInUse&) = delete;

    // Empty when the locale is in use, else why not.
    const std::string& failure() const { return failure_; }

  private:
    std::string failure_;
};

}  // namespace tessivane::testing
