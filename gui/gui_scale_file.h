// GuiScale.ini: the GUI scale between runs, section "gui", key "guiscale",
// in the same folder as settings.ini.
#pragma once

#include <filesystem>
#include <optional>
#include <string>

#include "platform/plug/igui_resize.h"

namespace tessivane {

inline constexpr const char* kGuiScaleFileName = "GuiScale.ini";
inline constexpr const char* kGuiScaleSection = "gui";
inline constexpr const char* kGuiScaleKey = "guiscale";

class GuiScaleFile : public GuiScaleStore {
  public:
    explicit GuiScaleFile(std::filesystem::path path) : path_(std::move(path)) {}

    const std::filesystem::path& path() const { return path_; }
    // An unreadable file reads like a missing one.
    std::optional<std::string> loadScaleText() override;
    // Keeps the file's other lines; a failed write leaves the old file, and
    // a file that cannot be read is never written over.
    void saveScale(double scale) override;

  private:
    std::filesystem::path path_;
};

}  // namespace tessivane
