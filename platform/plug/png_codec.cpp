#include "platform/plug/png_codec.h"

#include <png.h>

#include <algorithm>
#include <bit>
#include <cstdio>
#include <cstring>
#include <new>
#include <utility>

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

// The pixel layout of the bytes libpng reads: BGRA lands as 0xAARRGGBB in a
// 32-bit word on a little-endian machine, ARGB on a big-endian one.
constexpr png_uint_32 kNativeArgbFormat =
    std::endian::native == std::endian::little ? PNG_FORMAT_BGRA : PNG_FORMAT_ARGB;

std::uint32_t nativeToPremultiplied(std::uint32_t pixel) {
    const std::uint32_t a = pixel >> 24;
    if (a == 0xFF) {
        return pixel;
    }
    const auto channel = [&](int shift) {
        return std::uint32_t{premultiply(static_cast<std::uint8_t>(pixel >> shift),
                                         static_cast<std::uint8_t>(a))}
               << shift;
    };
    return a << 24 | channel(16) | channel(8) | channel(0);
}

// libpng hands the encoded bytes over piece by piece.
struct EncodedBytes {
    std::vector<std::uint8_t> bytes;
    bool failed = false;
};

void appendEncoded(png_structp png, png_bytep data, png_size_t length) {
    auto* out = static_cast<EncodedBytes*>(png_get_io_ptr(png));
    try {
        out->bytes.insert(out->bytes.end(), data, data + length);
    } catch (const std::bad_alloc&) {
        out->failed = true;
    }
}

void flushNothing(png_structp) {}

// libpng reports a failure by jumping back to the setjmp; nothing between
// here and there has a destructor for the jump to skip.
bool writeRows(png_structp png, png_infop info, const Bitmap& bitmap, bool opaque, png_bytepp rows,
               int level) {
    if (setjmp(png_jmpbuf(png))) {
        return false;
    }
    png_set_IHDR(png, info, static_cast<png_uint_32>(bitmap.width),
                 static_cast<png_uint_32>(bitmap.height), 8,
                 opaque ? PNG_COLOR_TYPE_RGB : PNG_COLOR_TYPE_RGB_ALPHA, PNG_INTERLACE_NONE,
                 PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    png_set_filter(png, PNG_FILTER_TYPE_BASE, PNG_FILTER_NONE);
    png_set_compression_level(png, level);
    png_write_info(png, info);
    png_write_image(png, rows);
    png_write_end(png, nullptr);
    return true;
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
    // Read straight into the bitmap: BGRA bytes are one ARGB pixel each on a
    // little-endian machine, and only pixels that are not opaque need
    // premultiplying. The panel's pictures are opaque, so they skip it.
    image.format = kNativeArgbFormat;
    if (PNG_IMAGE_SIZE(image) > kMaxDecodedBytes) {
        png_image_free(&image);
        return std::nullopt;
    }
    Bitmap bitmap(static_cast<int>(image.width), static_cast<int>(image.height));
    if (!png_image_finish_read(&image, nullptr, bitmap.pixels.data(), 0, nullptr)) {
        png_image_free(&image);
        return std::nullopt;
    }
    for (std::uint32_t& pixel : bitmap.pixels) {
        pixel = nativeToPremultiplied(pixel);
    }
    return bitmap;
}

std::optional<Bitmap> decodePng(const std::vector<std::uint8_t>& bytes) {
    return decodePng(bytes.data(), bytes.size());
}

std::vector<std::uint8_t> encodePng(const Bitmap& bitmap, PngEffort effort) {
    if (bitmap.isEmpty()) {
        return {};
    }
    const bool opaque = isOpaque(bitmap);
    std::vector<std::uint8_t> pixels = toRows(bitmap, opaque);
    const std::size_t stride = pixels.size() / static_cast<std::size_t>(bitmap.height);
    std::vector<png_bytep> rows(static_cast<std::size_t>(bitmap.height));
    for (std::size_t y = 0; y < rows.size(); ++y) {
        rows[y] = &pixels[y * stride];
    }
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png != nullptr ? png_create_info_struct(png) : nullptr;
    if (info == nullptr) {
        png_destroy_write_struct(&png, nullptr);
        return {};
    }
    EncodedBytes out;
    out.bytes.reserve(pixels.size() / 4);
    png_set_write_fn(png, &out, appendEncoded, flushNothing);
    const int level = effort == PngEffort::Smallest ? 9 : 1;
    const bool written = writeRows(png, info, bitmap, opaque, rows.data(), level);
    png_destroy_write_struct(&png, &info);
    if (!written || out.failed) {
        return {};
    }
    return std::move(out.bytes);
}

bool writePngFile(const Bitmap& bitmap, const std::string& path, PngEffort effort) {
    const std::vector<std::uint8_t> bytes = encodePng(bitmap, effort);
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
