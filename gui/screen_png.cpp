#include "gui/screen_png.h"

#include <string_view>
#include <vector>

#include "platform/atomic_file.h"
#include "platform/plug/enlarge_nearest.h"
#include "platform/plug/png_codec.h"

namespace tessivane {

std::error_code saveScreenPng(const Bitmap& screen, int scale, const std::filesystem::path& path) {
    if (scale < kMinScreenPngScale || scale > kMaxScreenPngScale || screen.isEmpty()) {
        return std::make_error_code(std::errc::invalid_argument);
    }
    // A bitmap this small fails to encode only when memory runs out.
    const std::vector<std::uint8_t> png = encodePng(enlargeNearest(screen, scale));
    if (png.empty()) {
        return std::make_error_code(std::errc::not_enough_memory);
    }
    std::error_code cause;
    replaceFileAtomically(
        path, std::string_view(reinterpret_cast<const char*>(png.data()), png.size()), cause);
    return cause;
}

// "shot." counts as having no extension: its dot ends the name.
std::filesystem::path withPngExtension(std::filesystem::path path) {
    const std::filesystem::path extension = path.extension();
    if (extension.empty() || extension == ".") {
        path.replace_extension(".png");
    }
    return path;
}

}  // namespace tessivane
