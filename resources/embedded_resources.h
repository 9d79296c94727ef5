// The files built into the program.
#pragma once

#include <cstdint>
#include <span>

namespace tessivane {

// The panel picture as the framework's resource: its number, and the file it
// is made from, which is also the name it is loaded by.
inline constexpr int kPanelPictureResourceId = 101;
inline constexpr const char* kPanelPictureResourceName = "resources/img/H8000.png";

// The same picture drawn at twice the size: what the GUI scales
// from above scale 1, so that its lettering stays sharp.
inline constexpr int kPanelPicture2xResourceId = 102;
inline constexpr const char* kPanelPicture2xResourceName = "resources/img/H8000@2x.png";

// The mirrored LCD's hint lettered as the display draws it at scale 1 on a
// plain screen (392 x 98, white on transparent), so that the first frame
// needs no font.
inline constexpr int kScreenHintResourceId = 103;
inline constexpr const char* kScreenHintResourceName = "resources/img/ScreenHint.png";

// The same hint lettered at scale 2 on a plain screen (784 x 196).
inline constexpr int kScreenHint2xResourceId = 104;
inline constexpr const char* kScreenHint2xResourceName = "resources/img/ScreenHint@2x.png";

// The PNG bytes of the panel picture (the size of kPanelPictureRect), resource 101.
std::span<const std::uint8_t> panelPicturePng();

// The PNG resource of that number; empty for an unknown number.
std::span<const std::uint8_t> pngResource(int id);

}  // namespace tessivane
