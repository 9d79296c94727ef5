/*
 * Adapts a decode function returning an optional bitmap into one returning a shared, read-only
 * bitmap, empty on failure.
 */
#include "gui/picture_decoder.h"

#include <memory>
#include <utility>

namespace tessivane {

PictureDecoder::PictureDecoder(Decode decode) : decode_(std::move(decode)) {}

SharedBitmap PictureDecoder::decode(int id) const {
    std::optional<Bitmap> decoded = decode_(id);
    return std::make_shared<const Bitmap>(decoded ? std::move(*decoded) : Bitmap{});
}

}  // namespace tessivane
