#include "platform/qr_code.h"

#include <qrencode.h>

#include <memory>

namespace tessivane {

std::optional<QrCode> qrCodeOf(std::string_view text) {
    if (text.empty()) {
        return std::nullopt;
    }
    // Byte mode, not the library's guess at a mode from the text: a link's
    // letters must come back in the case they were written in.
    const std::unique_ptr<QRcode, decltype(&QRcode_free)> code(
        QRcode_encodeData(static_cast<int>(text.size()),
                          reinterpret_cast<const unsigned char*>(text.data()), 0, QR_ECLEVEL_M),
        &QRcode_free);
    if (!code || code->width <= 0) {
        return std::nullopt;
    }
    const int size = code->width;
    std::vector<std::uint8_t> dark(static_cast<std::size_t>(size) * static_cast<std::size_t>(size));
    // The library's lowest bit of each module's byte is its colour; the others
    // say which part of the symbol it belongs to.
    for (std::size_t i = 0; i < dark.size(); ++i) {
        dark[i] = code->data[i] & 1;
    }
    return QrCode(size, std::move(dark));
}

}  // namespace tessivane
