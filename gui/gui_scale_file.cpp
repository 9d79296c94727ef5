#include "gui/gui_scale_file.h"

#include "platform/ini_profile.h"

namespace tessivane {

std::optional<std::string> GuiScaleFile::loadScaleText() {
    const std::optional<IniProfile> profile = IniProfile::load(path_);
    if (!profile) {
        return std::nullopt;
    }
    return profile->find(kGuiScaleSection, kGuiScaleKey);
}

void GuiScaleFile::saveScale(double scale) {
    IniProfile profile = IniProfile::load(path_).value_or(IniProfile{});
    profile.setString(kGuiScaleSection, kGuiScaleKey, formatGuiScale(scale));
    profile.save(path_);
}

}  // namespace tessivane
