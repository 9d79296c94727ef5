#include "platform/ini_profile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <string>

#include "platform/atomic_file.h"
#include "protocol/ascii_case.h"

namespace tessivane {

namespace {

constexpr std::string_view kUtf8ByteOrderMark = "\xEF\xBB\xBF";

std::string_view trim(std::string_view text) {
    const auto first = text.find_first_not_of(" \t");
    if (first == std::string_view::npos) {
        return {};
    }
    const auto last = text.find_last_not_of(" \t");
    return text.substr(first, last - first + 1);
}

bool sameName(std::string_view a, std::string_view b) {
    return equalsIgnoringAsciiCase(a, b);
}

int digitValue(char c, unsigned base) {
    int value = -1;
    if (c >= '0' && c <= '9') {
        value = c - '0';
    } else if (lowerAscii(c) >= 'a' && lowerAscii(c) <= 'f') {
        value = lowerAscii(c) - 'a' + 10;
    }
    return value < static_cast<int>(base) ? value : -1;
}

std::string_view firstLine(std::string_view text) {
    return text.substr(0, text.find_first_of("\r\n"));
}

// --- files -----------------------------------------------------------------

// 0 when the whole file is in `text`, else the errno of the failure. Only a
// regular file is read: a FIFO in the file's place would block the program's
// start for good, and a device could feed it without end.
int readWholeFile(const std::filesystem::path& path, std::string& text) {
    const int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) {
        return errno;
    }
    struct stat status {};
    if (::fstat(fd, &status) != 0 || !S_ISREG(status.st_mode)) {
        const int error = S_ISDIR(status.st_mode) ? EISDIR : EINVAL;
        ::close(fd);
        return error;
    }
    // Refused before reading: a file far too large for a profile would
    // otherwise be read up to the limit on every load (GuiScale.ini is read at
    // each move of a drag). The bound while reading catches one that grows.
    if (static_cast<std::uintmax_t>(status.st_size) > kLongestProfileBytes) {
        ::close(fd);
        return EFBIG;
    }
    char buffer[4096];
    int error = 0;
    for (;;) {
        const ssize_t count = ::read(fd, buffer, sizeof buffer);
        if (count > 0) {
            if (text.size() + static_cast<std::size_t>(count) > kLongestProfileBytes) {
                error = EFBIG;
                break;
            }
            text.append(buffer, static_cast<std::size_t>(count));
        } else if (count == 0) {
            break;
        } else if (errno != EINTR) {
            error = errno;
            break;
        }
    }
    ::close(fd);
    return error;
}

}  // namespace

// --- parsing and lookup ----------------------------------------------------------

std::int32_t parseProfileInt(std::string_view text) {
    std::size_t at = text.find_first_not_of(" \t");
    if (at == std::string_view::npos) {
        return 0;
    }
    bool negative = false;
    if (text[at] == '+' || text[at] == '-') {
        negative = text[at] == '-';
        ++at;
    }
    unsigned base = 10;
    if (text.substr(at, 2) == "0x" || text.substr(at, 2) == "0X") {
        base = 16;
        at += 2;
    }
    std::uint32_t value = 0;
    for (; at < text.size() && digitValue(text[at], base) >= 0; ++at) {
        value = value * base + static_cast<std::uint32_t>(digitValue(text[at], base));
    }
    if (negative) {
        value = 0u - value;
    }
    return static_cast<std::int32_t>(value);
}

IniProfile::Line IniProfile::parseLine(std::string_view raw) {
    Line line;
    line.raw = std::string(raw);
    const std::string_view content = trim(raw);
    if (content.empty() || content.front() == ';') {
        return line;
    }
    const auto close = content.find(']');
    if (content.front() == '[' && close != std::string_view::npos) {
        line.kind = Kind::Section;
        line.name = std::string(trim(content.substr(1, close - 1)));
        return line;
    }
    const auto equals = content.find('=');
    if (equals != std::string_view::npos && !trim(content.substr(0, equals)).empty()) {
        line.kind = Kind::Entry;
        line.name = std::string(trim(content.substr(0, equals)));
        line.value = std::string(trim(content.substr(equals + 1)));
    }
    return line;
}

IniProfile::Line IniProfile::entryLine(std::string_view key, std::string_view value) {
    Line line;
    line.kind = Kind::Entry;
    line.name = std::string(key);
    line.value = std::string(trim(value));
    line.raw = std::string(key) + "=" + std::string(value);
    return line;
}

IniProfile IniProfile::parse(std::string_view text) {
    IniProfile profile;
    // Left on the first line, the mark would hide the first section: its keys
    // would read as missing and a save would append that section again.
    if (text.starts_with(kUtf8ByteOrderMark)) {
        profile.byteOrderMark_ = true;
        text.remove_prefix(kUtf8ByteOrderMark.size());
    }
    while (!text.empty()) {
        const auto end = text.find('\n');
        std::string_view raw = text.substr(0, end);
        // Every CR before the LF belongs to the line break: a CR kept at the
        // end of a line would be read as its break once the line is written
        // back, and a value would change by being saved unchanged.
        while (!raw.empty() && raw.back() == '\r') {
            raw.remove_suffix(1);
        }
        profile.lines_.push_back(parseLine(raw));
        text.remove_prefix(end == std::string_view::npos ? text.size() : end + 1);
    }
    return profile;
}

std::optional<IniProfile> IniProfile::load(const std::filesystem::path& path,
                                           std::error_code* error) {
    std::string text;
    const int failure = readWholeFile(path, text);
    if (failure == ENOENT || failure == ENOTDIR) {
        return IniProfile{};
    }
    if (failure != 0) {
        if (error != nullptr) {
            *error = std::error_code(failure, std::generic_category());
        }
        return std::nullopt;
    }
    return parse(text);
}

std::optional<std::size_t> IniProfile::findEntry(std::string_view section,
                                                 std::string_view key) const {
    bool inSection = false;
    for (std::size_t i = 0; i < lines_.size(); ++i) {
        const Line& line = lines_[i];
        if (line.kind == Kind::Section) {
            inSection = sameName(line.name, section);
        } else if (inSection && line.kind == Kind::Entry && sameName(line.name, key)) {
            return i;
        }
    }
    return std::nullopt;
}

std::optional<std::size_t> IniProfile::findSection(std::string_view section) const {
    for (std::size_t i = 0; i < lines_.size(); ++i) {
        if (lines_[i].kind == Kind::Section && sameName(lines_[i].name, section)) {
            return i;
        }
    }
    return std::nullopt;
}

// One past the last non-blank line of the section opened at `header`, so a
// blank line that separates it from the next section stays after new keys.
std::size_t IniProfile::endOfSection(std::size_t header) const {
    std::size_t end = header + 1;
    for (std::size_t i = header + 1; i < lines_.size() && lines_[i].kind != Kind::Section; ++i) {
        if (!trim(lines_[i].raw).empty()) {
            end = i + 1;
        }
    }
    return end;
}

std::optional<std::string> IniProfile::find(std::string_view section, std::string_view key) const {
    const auto index = findEntry(section, key);
    if (!index) {
        return std::nullopt;
    }
    return lines_[*index].value;
}

std::string IniProfile::getString(std::string_view section, std::string_view key,
                                  std::string_view defaultValue) const {
    return find(section, key).value_or(std::string(defaultValue));
}

std::int32_t IniProfile::getInt(std::string_view section, std::string_view key,
                                std::int32_t defaultValue) const {
    const auto value = find(section, key);
    return value ? parseProfileInt(*value) : defaultValue;
}

void IniProfile::setString(std::string_view section, std::string_view key, std::string_view value) {
    value = firstLine(value);
    if (const auto entry = findEntry(section, key)) {
        lines_[*entry] = entryLine(lines_[*entry].name, value);
        return;
    }
    if (const auto header = findSection(section)) {
        const auto end = static_cast<std::ptrdiff_t>(endOfSection(*header));
        lines_.insert(lines_.begin() + end, entryLine(key, value));
        return;
    }
    if (!lines_.empty() && !trim(lines_.back().raw).empty()) {
        lines_.push_back(Line{});
    }
    lines_.push_back(parseLine("[" + std::string(section) + "]"));
    lines_.push_back(entryLine(key, value));
}

std::string IniProfile::text() const {
    std::string text(byteOrderMark_ ? kUtf8ByteOrderMark : std::string_view{});
    for (const Line& line : lines_) {
        text += line.raw;
        text += '\n';
    }
    return text;
}

bool IniProfile::save(const std::filesystem::path& path) const {
    return replaceFileAtomically(path, text());
}

}  // namespace tessivane
