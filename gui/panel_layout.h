// Where the panel's own controls sit, in unscaled GUI pixels, and their colours.
#pragma once

#include <cstdint>

#include "platform/plug/geometry.h"

namespace tessivane {

inline constexpr std::uint32_t kPanelBackgroundArgb = 0xFF000000;
inline constexpr IRect kPanelPictureRect{0, 0, 397, 334};

inline constexpr IRect kScreenDisplayRect{3, 337, 395, 435};
inline constexpr int kScreenImageWidth = 392;
inline constexpr int kScreenImageHeight = 98;

inline constexpr IRect kCheckboxRect{11, 312, 21, 322};
inline constexpr int kCheckboxSize = 10;
inline constexpr std::uint32_t kCheckboxFrameArgb = 0xFF000000;
inline constexpr std::uint32_t kCheckboxFaceArgb = 0xFFC8C8C8;
inline constexpr std::uint32_t kCheckboxMarkArgb = 0xFF7F7F7F;

inline constexpr IRect kProgressBarRect{290, 315, 390, 320};
inline constexpr std::uint32_t kProgressTroughArgb = 0x64FFFFFF;
inline constexpr std::uint32_t kProgressFillArgb = 0xFF1A415F;

}  // namespace tessivane
