/*
 * Fills a grayscale image with white, then paints a black square for each dark module, shifted
 * inward by the margin.
 */
#include "app/dialogs/qr_code_image.h"

#include <QPainter>

namespace tessivane {

QImage qrCodeImage(const QrCode& code, int modulePixels) {
    // The margin counts on both sides: 21 modules at 9 pixels give (21 + 8) * 9 = 261.
    const int side = (code.size() + 2 * kQrQuietZoneModules) * modulePixels;
    QImage image(side, side, QImage::Format_Grayscale8);
    image.fill(Qt::white);
    QPainter painter(&image);
    for (int y = 0; y < code.size(); ++y) {
        for (int x = 0; x < code.size(); ++x) {
            if (code.isDark(x, y)) {
                painter.fillRect((x + kQrQuietZoneModules) * modulePixels,
                                 (y + kQrQuietZoneModules) * modulePixels, modulePixels,
                                 modulePixels, Qt::black);
            }
        }
    }
    return image;
}

}  // namespace tessivane
