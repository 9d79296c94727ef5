// A QR code drawn for a screen: dark modules on white, with the quiet zone a
// reader needs to find the code (four modules on every side).
#pragma once

#include <QImage>

#include "platform/qr_code.h"

namespace tessivane {

inline constexpr int kQrQuietZoneModules = 4;

// Each module a square of `modulePixels` pixels, sharp at any size.
QImage qrCodeImage(const QrCode& code, int modulePixels);

}  // namespace tessivane
