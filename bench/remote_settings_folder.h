// A configuration home of the tool's own for one start of a program, found
// through XDG_CONFIG_HOME as on a user's desktop: the user's own settings are
// never read or written, and every start finds the same files.
#pragma once

#include <filesystem>
#include <functional>
#include <string>

#include "controller/app_settings.h"

namespace tessivane::bench {

class RemoteSettingsFolder {
  public:
    // An empty home; throws ToolFailure when no folder can be made.
    RemoteSettingsFolder();
    ~RemoteSettingsFolder();
    RemoteSettingsFolder(const RemoteSettingsFolder&) = delete;
    RemoteSettingsFolder& operator=(const RemoteSettingsFolder&) = delete;

    // The files of a program that has run before: a whole settings.ini for
    // the serial link on `port`, as the program writes it (audio output off,
    // then whatever `adjust` changes), and the default hotkeys.ini. A start
    // then writes nothing, as a user's start does.
    void writeSerialSettings(const std::string& port,
                             const std::function<void(AppSettings&)>& adjust = {});
    // GuiScale.ini holding `scale`.
    void writeGuiScale(double scale);

    // The assignment to hand to the program.
    std::string environment() const { return "XDG_CONFIG_HOME=" + home_.string(); }

  private:
    std::filesystem::path remoteFolder() const;
    void write(const std::string& fileName, const std::string& text) const;

    std::filesystem::path home_;
};

}  // namespace tessivane::bench
