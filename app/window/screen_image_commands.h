// File > Save Screen As... and File > Copy Screen: the mirrored LCD as a PNG
// file or as an image on the clipboard, at the unit's 240x64 or enlarged 2, 3
// or 4 times with its pixels kept sharp. The scale is picked in the save
// dialog, among its file types, so that name and size are chosen in one step
// and each type names the picture's size in pixels; Copy Screen uses the
// scale picked last (1 until then). GUI thread only.
#pragma once

#include <filesystem>
#include <functional>
#include <optional>

#include <QImage>
#include <QString>

#include "controller/screen_image.h"

class QWidget;

namespace tessivane {

inline constexpr const char* kNoScreenYetText =
    "No screen has been mirrored yet: double-click the screen area to fetch it.";
inline constexpr const char* kSaveScreenDialogCaption = "Save Screen As";

struct ScreenSaveChoice {
    std::filesystem::path path;
    int scale = 1;
};

// Asks where to save and at what scale, starting from `proposal`; nothing
// when the user cancels. Replaceable, so tests give a path without a dialog.
using ScreenSaveAsker = std::function<std::optional<ScreenSaveChoice>(
    QWidget& parent, const ScreenSaveChoice& proposal, const ScreenImage& screen)>;

// The file dialog's choice of types: one per scale, naming the picture's size.
QString screenPngFilter(int scale, int width, int height);
std::optional<ScreenSaveChoice> askWithFileDialog(QWidget& parent, const ScreenSaveChoice& proposal,
                                                  const ScreenImage& screen);

// The bitmap as an opaque QImage, pixel for pixel.
QImage toQImage(const Bitmap& bitmap);

class ScreenImageCommands {
  public:
    using ScreenSource = std::function<std::optional<ScreenImage>()>;

    // `owner` owns the message boxes and the dialog; it outlives the commands.
    ScreenImageCommands(QWidget& owner, ScreenSource currentScreen);

    void saveScreenAs();
    void copyScreen();
    int scale() const { return last_.scale; }
    void setAsker(ScreenSaveAsker asker) { asker_ = std::move(asker); }

  private:
    std::optional<ScreenImage> screenOrSay() const;
    void say(const QString& text, bool failure) const;

    QWidget& owner_;
    ScreenSource currentScreen_;
    ScreenSaveAsker asker_;
    // The last choice, proposed again: the folder, the name and the scale.
    ScreenSaveChoice last_;
};

}  // namespace tessivane
