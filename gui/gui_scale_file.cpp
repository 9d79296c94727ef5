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
    // A file that is there but cannot be read (no permission, far too large,
    // a folder) may hold what its owner wants kept: the scale then lives for
    // this run only.
    std::optional<IniProfile> profile = IniProfile::load(path_);
    if (!profile) {
        return;
    }
    profile->setString(kGuiScaleSection, kGuiScaleKey, formatGuiScale(scale));
    profile->save(path_);
}

}  // namespace tessivane
