/*
 * Writes, seeds and judges the three settings files for the kill rounds. completeTexts runs the
 * program's own writers to get the reference texts, and damageIn later compares a file's bytes
 * with them. Both ways of writing choose the version from the round number, so a test and its
 * forked writers agree on the possible contents without exchanging any.
 */
#include "tests/kill_safety/written_files.h"

#include <fcntl.h>
#include <unistd.h>

#include <array>
#include <fstream>
#include <sstream>

#include "gui/gui_scale_file.h"
#include "hotkeys/hot_key_file.h"
#include "platform/atomic_file.h"
#include "platform/write_all.h"
#include "settings/settings_store.h"

namespace tessivane::testing {

namespace {

struct FileInfo {
    WrittenFile file;
    std::string_view argument;
    const char* fileName;
};

// Entries must stay in the order of the WrittenFile enumerators, because infoOf uses the enum
// value as an index and does not compare the file member.
constexpr std::array<FileInfo, 3> kFiles{{
    {WrittenFile::Settings, "settings", "settings.ini"},
    {WrittenFile::HotKeys, "hotkeys", kHotKeysFileName},
    {WrittenFile::GuiScale, "gui-scale", kGuiScaleFileName},
}};

const FileInfo& infoOf(WrittenFile file) {
    return kFiles[static_cast<std::size_t>(file)];
}

// The two versions differ in short and long values, so a file cut anywhere
// or mixed from both matches neither.
AppSettings settingsVersion(unsigned round) {
    AppSettings settings;
    // Even rounds keep the defaults of AppSettings; odd rounds set the longer values.
    if (round % 2 != 0) {
        settings.mode = "SERIAL";
        settings.serialPort = "/dev/serial/by-id/usb-FTDI_FT232R_USB_UART_A50285BI-if00-port0";
        settings.alwaysOnTop = 1;
        settings.screenRequestDelay = 250;
        settings.midiInDevice = "H8000 In";
        settings.midiOutDevice = "H8000 Out";
    }
    return settings;
}

constexpr std::array<double, 2> kScales{1.25, 1.75};

// Pieces this small keep the file short of its full text for most of each
// write.
constexpr std::size_t kInPlacePieceBytes = 8;

// A file that cannot be opened gives nullopt and an empty one gives "", so damageIn can tell a
// missing file from one truncated to 0 bytes.
std::optional<std::string> readBytes(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        return std::nullopt;
    }
    std::ostringstream bytes;
    bytes << in.rdbuf();
    return bytes.str();
}

}  // namespace

std::string_view argumentOf(WrittenFile file) {
    return infoOf(file).argument;
}

std::optional<WrittenFile> writtenFileNamed(std::string_view argument) {
    for (const FileInfo& info : kFiles) {
        if (info.argument == argument) {
            return info.file;
        }
    }
    return std::nullopt;
}

std::filesystem::path pathIn(WrittenFile file, const std::filesystem::path& folder) {
    return folder / infoOf(file).fileName;
}

void seed(WrittenFile file, const std::filesystem::path& path) {
    // Removing a path that does not exist is no error, so this also works in a new folder.
    std::filesystem::remove(path);
    if (file == WrittenFile::GuiScale) {
        std::ofstream(path, std::ios::binary) << "; the user's note\n[window]\nkept=1\n";
    }
}

std::vector<std::string> completeTexts(WrittenFile file, const std::filesystem::path& scratch) {
    // Only one version exists here, so the caller gets a single text and the scratch folder is
    // never created.
    if (file == WrittenFile::HotKeys) {
        return {defaultHotKeyFileText()};
    }
    std::filesystem::create_directories(scratch);
    const std::filesystem::path path = pathIn(file, scratch);
    seed(file, path);
    // Both versions are read after each has once been written over the
    // other, as in the rounds.
    std::vector<std::string> texts(2);
    // Round 0 writes over the seed, 1 over 0, 2 over 1 and 3 over 2. Rounds 2 and 3 replace the
    // texts read earlier, so those are the ones returned.
    for (unsigned round = 0; round < 4; ++round) {
        writeThroughProgram(file, path, round);
        texts[round % 2] = readBytes(path).value_or("");
    }
    // Deletes the whole folder, so scratch must hold nothing the caller wants to keep.
    std::filesystem::remove_all(scratch);
    return texts;
}

void writeThroughProgram(WrittenFile file, const std::filesystem::path& path, unsigned round) {
    switch (file) {
        case WrittenFile::Settings:
            writeSettingsFile(settingsVersion(round), path);
            break;
        // Unlinking first means each round creates the file anew. A kill between the two steps
        // leaves no file, which damageIn accepts for this one.
        case WrittenFile::HotKeys:
            ::unlink(path.c_str());
            createDefaultHotKeyFile(path);
            break;
        case WrittenFile::GuiScale:
            GuiScaleFile(path).saveScale(kScales[round % 2]);
            break;
    }
}

// Opening truncates the file at once, then the text follows in pieces: 20 bytes go out as 8, 8 and
// 4. A kill in between leaves only the start of the text.
void writeInPlace(WrittenFile file, const std::filesystem::path& path,
                  const std::vector<std::string>& texts, unsigned round) {
    int flags = O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC;
    if (file == WrittenFile::HotKeys) {
        ::unlink(path.c_str());
        // With O_EXCL the open fails if the file exists, so the unlink has to come first.
        flags |= O_EXCL;
    }
    const int fd = ::open(path.c_str(), flags, 0666);
    if (fd < 0) {
        return;
    }
    // The modulo allows for the single hotkeys text, which every round then writes. texts must not
    // be empty, or this divides by zero.
    std::string_view text = texts[round % texts.size()];
    while (!text.empty()) {
        const std::string_view piece = text.substr(0, kInPlacePieceBytes);
        if (!writeAll(fd, piece)) {
            break;
        }
        text.remove_prefix(piece.size());
    }
    ::close(fd);
}

std::string damageIn(WrittenFile file, const std::filesystem::path& path,
                     const std::vector<std::string>& texts) {
    const std::optional<std::string> bytes = readBytes(path);
    if (!bytes) {
        // Only hotkeys.ini may be absent, since its writers remove it before creating it; the
        // other two are replaced or truncated, never unlinked here.
        return file == WrittenFile::HotKeys ? "" : "the file is missing";
    }
    for (const std::string& text : texts) {
        // Only a byte-for-byte match counts, so a cut file or a mix of both versions falls through
        // to the message below.
        if (*bytes == text) {
            return "";
        }
    }
    return std::to_string(bytes->size()) + " bytes that are no complete version";
}

// Looks at names directly in the file's own folder, without descending into subfolders. The folder
// must exist, as the iterator throws otherwise.
std::size_t temporariesBeside(const std::filesystem::path& path) {
    std::size_t count = 0;
    for (const auto& entry : std::filesystem::directory_iterator(path.parent_path())) {
        if (isTemporaryNameOf(entry.path().filename().string(), path)) {
            ++count;
        }
    }
    return count;
}

}  // namespace tessivane::testing
