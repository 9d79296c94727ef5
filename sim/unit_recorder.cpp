/*
 * Turns the unit's message history and its current screen into two files, a little at each poll.
 * Messages past a running count are recognised and logged, while the screen is compared byte for
 * byte with the last one written. The two halves share no state, so either works without the
 * other.
 */
#include "sim/unit_recorder.h"

#include <cstdio>
#include <utility>

#include "platform/plug/png_codec.h"
#include "protocol/key_table.h"
#include "sim/unit_message.h"

namespace tessivane::sim {

namespace {

Bitmap toBitmap(const MonoBitmap& screen) {
    Bitmap bitmap(static_cast<int>(screen.width), static_cast<int>(screen.height));
    for (std::uint32_t y = 0; y < screen.height; ++y) {
        for (std::uint32_t x = 0; x < screen.width; ++x) {
            bitmap.at(static_cast<int>(x), static_cast<int>(y)) =
                screen.isWhite(x, y) ? kOpaqueWhite : kOpaqueBlack;
        }
    }
    return bitmap;
}

}  // namespace

UnitRecorder::UnitRecorder(std::string logPath, std::string screenPngPath)
    : screenPngPath_(std::move(screenPngPath)) {
    if (!logPath.empty()) {
        log_.open(logPath, std::ios::app);
    }
}

void UnitRecorder::poll(const SimulatedUnit& unit) {
    // This is also false when the file could not be opened, and then no messages are logged.
    if (log_.is_open()) {
        logNewMessages(unit);
    }
    if (!screenPngPath_.empty()) {
        writeScreenIfChanged(unit);
    }
}

// In the order the messages came, so a test can tell a request that followed
// a burst from one that came inside it.
void UnitRecorder::logNewMessages(const SimulatedUnit& unit) {
    const auto messages = unit.receivedMessages();
    // The count is a position in the unit's history, so earlier messages must keep their places
    // there. Unrecognised messages advance it too and are not looked at again.
    for (; messagesLogged_ < messages.size(); ++messagesLogged_) {
        const auto recognised = recogniseUnitMessage(messages[messagesLogged_]);
        if (!recognised) {
            continue;
        }
        if (recognised->kind == UnitMessage::Kind::ScreenRequest) {
            // std::endl flushes, so a test reading the file meanwhile sees the line at once.
            log_ << "screen request" << std::endl;
        } else if (const auto key = keyIndexForWord(recognised->keyStateWord)) {
            // The key's index is used as its position in kKeyTable, so the two must agree.
            log_ << "key " << kKeyTable[static_cast<std::size_t>(*key)].name << std::endl;
        }
    }
}

void UnitRecorder::writeScreenIfChanged(const SimulatedUnit& unit) {
    // One snapshot serves the comparison, the picture and lastScreen_, so they cannot disagree.
    const MonoBitmap screen = unit.screen();
    // screenWritten_ makes the first poll write a picture whatever the screen holds.
    if (screenWritten_ && screen.bytes == lastScreen_) {
        return;
    }
    // Written beside the target and renamed, so a reader never sees half a picture.
    const std::string partial = screenPngPath_ + ".partial";
    if (writePngFile(toBitmap(screen), partial) &&
        std::rename(partial.c_str(), screenPngPath_.c_str()) == 0) {
        // Remembered only after the rename succeeds, so a failed write is tried again at the next
        // poll.
        lastScreen_ = screen.bytes;
        screenWritten_ = true;
    }
}

}  // namespace tessivane::sim
