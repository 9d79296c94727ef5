// From a received dump to the image on the mirrored LCD.
#include <exception>

#include "controller/tessivane_controller.h"
#include "controller/user_messages.h"
#include "platform/debug_trace.h"
#include "protocol/screen_dump.h"

namespace tessivane {

namespace {
ScreenImage toScreenImage(const MonoBitmap& mono) {
    const int width = static_cast<int>(mono.width);
    const int height = static_cast<int>(mono.height);
    ScreenImage image{Bitmap(width, height, kOpaqueBlack), width, height, 1};
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            if (mono.isWhite(static_cast<std::uint32_t>(x), static_cast<std::uint32_t>(y))) {
                image.bitmap.at(x, y) = kOpaqueWhite;
            }
        }
    }
    return image;
}
}  // namespace

void TessivaneController::decodeScreenDump(const std::uint8_t* payload) {
    {
        // Even a dump that cannot be used is an answer; its box says what is wrong.
        std::lock_guard lock(pollMutex_);
        schedule_.answerReceived();
        planLookAfterDump();
    }
    wake_.notify_all();  // the poll thread waits for the next look
    if (!isUsableHeader(decodeDumpHeader(payload))) {
        showMessage(kUnexpectedScreenData);
        return;
    }
    try {
        const auto mono = decodeDumpPayload(payload);
        ScreenImageTarget* display = targets_.screen;
        if (display) {
            display->exchangeBusy(true);
        }
        ScreenImage image = toScreenImage(*mono);
        if (display) {
            display->installImage(std::move(image));
        }
        setProgress(0);
    } catch (const std::exception& error) {
        debugTrace(std::string("Decoding a screen dump: ") + error.what());
        showMessage(kUnexpectedDataError);
    }
}

}  // namespace tessivane
