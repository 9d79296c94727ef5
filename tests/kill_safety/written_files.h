// The three files the program keeps in its settings folder, as the kill
// rounds write them: through the program's own writers, or in place the way
// a writer that is not kill-safe would, and what a complete file holds.
#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace tessivane::testing {

enum class WrittenFile { Settings, HotKeys, GuiScale };

// The child's argument: "settings", "hotkeys", "gui-scale".
std::string_view argumentOf(WrittenFile file);
std::optional<WrittenFile> writtenFileNamed(std::string_view argument);
std::filesystem::path pathIn(WrittenFile file, const std::filesystem::path& folder);

// Puts what the file holds before the first write (GuiScale.ini: lines of
// the user's that every save keeps).
void seed(WrittenFile file, const std::filesystem::path& path);

// The texts a complete file may hold, as the program's writers make them;
// worked out in `scratch`, a folder that is removed again.
std::vector<std::string> completeTexts(WrittenFile file, const std::filesystem::path& scratch);

// Write number `round` through the program's writer: settings.ini and
// GuiScale.ini alternate between two versions; hotkeys.ini is removed and
// the default file created.
void writeThroughProgram(WrittenFile file, const std::filesystem::path& path, unsigned round);

// The same alternation written in place: truncated, then a few bytes at a
// time.
void writeInPlace(WrittenFile file, const std::filesystem::path& path,
                  const std::vector<std::string>& texts, unsigned round);

// Empty when the file holds one of `texts` whole (or, for hotkeys.ini, is
// absent); else what is wrong with it.
std::string damageIn(WrittenFile file, const std::filesystem::path& path,
                     const std::vector<std::string>& texts);

// Temporaries of the program's writers left beside the file.
std::size_t temporariesBeside(const std::filesystem::path& path);

}  // namespace tessivane::testing
