#include "platform/plug/png_codec.h"

#include <png.h>

#include <algorithm>
#include <cstdio>
#include <cstring>

namespace tessivane {

namespace {

constexpr int kChannels = 4;
// Far beyond any picture the panel shows; a damaged header asks for no more.
constexpr png_alloc_size_t kMaxDecodedBytes = png_alloc_size_t{1} << 28;

std::uint8_t premultiply(std::uint8_t colour, std::uint8_t alpha) {
    return static_cast<std::uint8_t>((colour * alpha + 127) / 255);
}

std::uint8_t unpremultiply(std::uint32_t colour, std::uint32_t alpha) {
    if (alpha == 0) {
        return 0;
    }
    return static_cast<std::uint8_t>(
        std::min<std::uint32_t>(255, (colour * 255 + alpha / 2) / alpha));
}

std::uint32_t pixelFromRgba(const std::uint8_t* rgba) {
    const std::uint8_t a = rgba[3];
    return static_cast<std::uint32_t>(a) << 24 | std::uint32_t{premultiply(rgba[0], a)} << 16 |
           std::uint32_t{premultiply(rgba[1], a)} << 8 | premultiply(rgba[2], a);
}

void pixelToRgba(std::uint32_t pixel, std::uint8_t* rgba) {
    const std::uint32_t a = pixel >> 24;
    rgba[0] = unpremultiply((pixel >> 16) & 0xFF, a);
    rgba[1] = unpremultiply((pixel >> 8) & 0xFF, a);
    rgba[2] = unpremultiply(pixel & 0xFF, a);
    rgba[3] = static_cast<std::uint8_t>(a);
}

bool isOpaque(const Bitmap& bitmap) {
    return std::all_of(bitmap.pixels.begin(), bitmap.pixels.end(),
                       [](std::uint32_t pixel) { return (pixel >> 24) == 0xFF; });
}

// The bitmap as 8-bit rows of RGBA, or of RGB when `opaque`, for libpng.
std::vector<std::uint8_t> toRows(const Bitmap& bitmap, bool opaque) {
    const int channels = opaque ? 3 : kChannels;
    std::vector<std::uint8_t> rows(bitmap.pixels.size() * channels);
    std::uint8_t rgba[kChannels];
    for (std::size_t i = 0; i < bitmap.pixels.size(); ++i) {
        pixelToRgba(bitmap.pixels[i], rgba);
        std::memcpy(&rows[i * channels], rgba, channels);
    }
    return rows;
}

png_image imageHeader(const Bitmap& bitmap, bool opaque) {
    png_image image;
    std::memset(&image, 0, sizeof image);
    image.version = PNG_IMAGE_VERSION;
    image.width = static_cast<png_uint_32>(bitmap.width);
    image.height = static_cast<png_uint_32>(bitmap.height);
    image.format = opaque ? PNG_FORMAT_RGB : PNG_FORMAT_RGBA;
    return image;
}

}  // namespace

std::optional<Bitmap> decodePng(const std::uint8_t* data, std::size_t size) {
    if (data == nullptr || size == 0) {
        return std::nullopt;
    }
    png_image image;
    std::memset(&image, 0, sizeof image);
    image.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_memory(&image, data, size)) {
        return std::nullopt;
    }
    image.format = PNG_FORMAT_RGBA;
    if (PNG_IMAGE_SIZE(image) > kMaxDecodedBytes) {
        png_image_free(&image);
        return std::nullopt;
    }
    std::vector<std::uint8_t> rgba(PNG_IMAGE_SIZE(image));
    if (!png_image_finish_read(&image, nullptr, rgba.data(), 0, nullptr)) {
        png_image_free(&image);
        return std::nullopt;
    }
    Bitmap bitmap(static_cast<int>(image.width), static_cast<int>(image.height));
    for (std::size_t i = 0; i < bitmap.pixels.size(); ++i) {
        bitmap.pixels[i] = pixelFromRgba(&rgba[i * kChannels]);
    }
    return bitmap;
}

std::optional<Bitmap> decodePng(const std::vector<std::uint8_t>& bytes) {
    return decodePng(bytes.data(), bytes.size());
}

std::vector<std::uint8_t> encodePng(const Bitmap& bitmap) {
    if (bitmap.isEmpty()) {
        return {};
    }
    const bool opaque = isOpaque(bitmap);
    const std::vector<std::uint8_t> rows = toRows(bitmap, opaque);
    png_image image = imageHeader(bitmap, opaque);
    png_alloc_size_t size = 0;
    if (!png_image_write_get_memory_size(image, size, 0, rows.data(), 0, nullptr)) {
        png_image_free(&image);
        return {};
    }
    std::vector<std::uint8_t> bytes(size);
    if (!png_image_write_to_memory(&image, bytes.data(), &size, 0, rows.data(), 0, nullptr)) {
        png_image_free(&image);
        return {};
    }
    bytes.resize(size);
    return bytes;
}

bool writePngFile(const Bitmap& bitmap, const std::string& path) {
    const std::vector<std::uint8_t> bytes = encodePng(bitmap);
    if (bytes.empty()) {
        return false;
    }
    std::FILE* file = std::fopen(path.c_str(), "wb");
    if (file == nullptr) {
        return false;
    }
    const bool written = std::fwrite(bytes.data(), 1, bytes.size(), file) == bytes.size();
    const bool closed = std::fclose(file) == 0;
    return written && closed;
}

}  // namespace tessivane
