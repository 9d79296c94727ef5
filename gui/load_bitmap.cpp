/*
 * Turns built-in PNG resources into bitmaps and keeps none of them, so each request decodes again.
 */
#include "gui/load_bitmap.h"

#include "platform/plug/png_codec.h"
#include "resources/embedded_resources.h"

namespace tessivane {

std::optional<Bitmap> decodePngResource(int id) {
    const auto bytes = pngResource(id);
    return decodePng(bytes.data(), bytes.size());
}

const PictureDecoder& builtInPictures() {
    // Made on the first call, which the language keeps thread-safe.
    static const PictureDecoder pictures(decodePngResource);
    return pictures;
}

SharedBitmap loadBitmap(int id, std::string_view) {
    return builtInPictures().decode(id);
}

}  // namespace tessivane
