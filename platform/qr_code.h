// A QR code of a text, as libqrencode makes it: the square of modules a
// picture is drawn from. The picture itself, and its quiet zone, are the
// caller's.
#pragma once

#include <cstdint>
#include <optional>
#include <string_view>
#include <utility>
#include <vector>

namespace tessivane {

class QrCode {
  public:
    QrCode(int size, std::vector<std::uint8_t> dark) : size_(size), dark_(std::move(dark)) {}

    // Modules along each side (21 for version 1, 4 more for each version up).
    int size() const { return size_; }
    // Column x, row y from the top left; true for a dark module.
    bool isDark(int x, int y) const { return dark_[static_cast<std::size_t>(y * size_ + x)] != 0; }

  private:
    int size_;
    std::vector<std::uint8_t> dark_;
};

// The text's bytes as they are, at error correction level M (a scratched or
// glossy screen still reads), in the smallest version that holds them.
// Nothing when the text is empty or too long for any version.
std::optional<QrCode> qrCodeOf(std::string_view text);

}  // namespace tessivane
