/*
 * Hands out the PNG images linked into the program as read-only spans, picked by resource id.
 * Nothing is copied, and the arrays have static storage, so a span stays valid for the whole run.
 */
#include "resources/embedded_resources.h"

#include <cstddef>

namespace tessivane {

namespace embedded {
// Defined in the source generated from img/H8000.png.
extern const std::uint8_t kPanelPicturePng[];
// The arrays are declared without a bound, so sizeof cannot measure them here and each needs its
// size constant alongside.
extern const std::size_t kPanelPicturePngSize;
extern const std::uint8_t kPanelPicture2xPng[];
extern const std::size_t kPanelPicture2xPngSize;
extern const std::uint8_t kScreenHintPng[];
extern const std::size_t kScreenHintPngSize;
extern const std::uint8_t kScreenHint2xPng[];
extern const std::size_t kScreenHint2xPngSize;
}  // namespace embedded

std::span<const std::uint8_t> panelPicturePng() {
    return {embedded::kPanelPicturePng, embedded::kPanelPicturePngSize};
}

std::span<const std::uint8_t> pngResource(int id) {
    if (id == kPanelPictureResourceId) {
        return panelPicturePng();
    }
    if (id == kPanelPicture2xResourceId) {
        return {embedded::kPanelPicture2xPng, embedded::kPanelPicture2xPngSize};
    }
    if (id == kScreenHintResourceId) {
        return {embedded::kScreenHintPng, embedded::kScreenHintPngSize};
    }
    if (id == kScreenHint2xResourceId) {
        return {embedded::kScreenHint2xPng, embedded::kScreenHint2xPngSize};
    }
    // An unknown id gives an empty span, not an error.
    return {};
}

}  // namespace tessivane
