#include "gui/load_bitmap.h"

#include "platform/plug/png_codec.h"
#include "resources/embedded_resources.h"

namespace tessivane {

std::optional<Bitmap> decodePngResource(int id) {
    const auto bytes = pngResource(id);
    return decodePng(bytes.data(), bytes.size());
}

BitmapCache& builtInPictures() {
    static BitmapCache pictures(decodePngResource);
    return pictures;
}

SharedBitmap loadBitmap(int id, std::string_view) {
    return builtInPictures().get(id);
}

}  // namespace tessivane
