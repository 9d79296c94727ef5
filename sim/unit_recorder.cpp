#include "sim/unit_recorder.h"

#include <cstdio>
#include <utility>

#include "platform/plug/png_codec.h"
#include "protocol/key_table.h"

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
    if (log_.is_open()) {
        logNewKeys(unit);
        logNewRequests(unit);
    }
    if (!screenPngPath_.empty()) {
        writeScreenIfChanged(unit);
    }
}

void UnitRecorder::logNewKeys(const SimulatedUnit& unit) {
    const std::vector<int> keys = unit.receivedKeys();
    for (; keysLogged_ < keys.size(); ++keysLogged_) {
        const int index = keys[keysLogged_];
        log_ << "key " << kKeyTable[static_cast<std::size_t>(index)].name << std::endl;
    }
}

void UnitRecorder::logNewRequests(const SimulatedUnit& unit) {
    for (const int count = unit.screenRequestCount(); requestsLogged_ < count; ++requestsLogged_) {
        log_ << "screen request" << std::endl;
    }
}

void UnitRecorder::writeScreenIfChanged(const SimulatedUnit& unit) {
    const MonoBitmap screen = unit.screen();
    if (screenWritten_ && screen.bytes == lastScreen_) {
        return;
    }
    // Written beside the target and renamed, so a reader never sees half a picture.
    const std::string partial = screenPngPath_ + ".partial";
    if (writePngFile(toBitmap(screen), partial) &&
        std::rename(partial.c_str(), screenPngPath_.c_str()) == 0) {
        lastScreen_ = screen.bytes;
        screenWritten_ = true;
    }
}

}  // namespace tessivane::sim
