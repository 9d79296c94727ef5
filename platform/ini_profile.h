// An INI document read and edited the way the Windows private-profile
// functions treat a file, so that settings.ini, hotkeys.ini and GuiScale.ini
// keep the layout users and older versions expect:
// - "[name]" opens a section, "key=value" is an entry; names and values are
//   trimmed of blanks and tabs; lines starting with ";" and any other line
//   are kept untouched but never match;
// - section and key names match without regard to ASCII case and keep the
//   spelling they were first written with;
// - an edit replaces a value in its line, appends a new key after the last
//   non-blank line of its section, and appends a new section (after one blank
//   line) at the end of the document.
// Values are single lines; quotes around a value are part of the value.
// A UTF-8 byte-order mark at the very start (Notepad and other editors write
// one) is no part of the first line and is written back where it was.
#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <system_error>
#include <vector>

namespace tessivane {

inline constexpr std::size_t kLongestProfileBytes = std::size_t{16} << 20;

class IniProfile {
  public:
    IniProfile() = default;

    // Lines end in LF, CR LF, or LF after several CRs (line ends converted
    // twice over).
    static IniProfile parse(std::string_view text);
    // A missing file is an empty document; nullopt when the file exists but
    // cannot be read, with the reason in `error` when given. A file larger
    // than kLongestProfileBytes counts as unreadable (EFBIG): no profile of
    // ours comes near it, and the whole file is held in memory.
    static std::optional<IniProfile> load(const std::filesystem::path& path,
                                          std::error_code* error = nullptr);

    std::optional<std::string> find(std::string_view section, std::string_view key) const;
    std::string getString(std::string_view section, std::string_view key,
                          std::string_view defaultValue) const;
    // Like GetPrivateProfileInt: the default only for a missing key; a present
    // value is read by parseProfileInt.
    std::int32_t getInt(std::string_view section, std::string_view key,
                        std::int32_t defaultValue) const;
    // A line break in the value ends it: an entry cannot span lines.
    void setString(std::string_view section, std::string_view key, std::string_view value);

    // The document as written to disk: every line ends in LF, after the
    // byte-order mark when the parsed text began with one.
    std::string text() const;
    // Replaces the file as a whole (temporary file in the same folder, synced,
    // renamed over the old one, folder synced), so that a crash at any moment
    // leaves either the old or the new file. False when any step fails; the
    // old file is then untouched.
    bool save(const std::filesystem::path& path) const;

  private:
    enum class Kind { Other, Section, Entry };
    struct Line {
        Kind kind = Kind::Other;
        std::string raw;
        std::string name;  // section name or key
        std::string value;
    };

    static Line parseLine(std::string_view raw);
    static Line entryLine(std::string_view key, std::string_view value);
    std::optional<std::size_t> findEntry(std::string_view section, std::string_view key) const;
    std::optional<std::size_t> findSection(std::string_view section) const;
    std::size_t endOfSection(std::size_t header) const;

    std::vector<Line> lines_;
    bool byteOrderMark_ = false;
};

// The integer at the start of a profile value: blanks, an optional sign, then
// decimal digits or "0x" and hexadecimal digits, up to the first other
// character. No digits reads 0. Wider values wrap to their low 32 bits, so
// "4294967291" reads -5 (the form in which negative numbers are written).
std::int32_t parseProfileInt(std::string_view text);

}  // namespace tessivane
