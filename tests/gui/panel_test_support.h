// Small stand-ins for the panel tests: a plug that records its parameter
// changes, and helpers on back-buffer pixels.
#pragma once

#include <cstdint>
#include <mutex>
#include <utility>
#include <vector>

#include "platform/bitmap.h"
#include "platform/plug/geometry.h"
#include "platform/plug/iplug_base.h"

namespace tessivane::testing {

class RecordingPlug : public IPlugBase {
  public:
    explicit RecordingPlug(int parameterCount = 40, SysexOut* sysexOut = nullptr)
        : IPlugBase(parameterCount, sysexOut) {}

    void parameterChanged(int index) override {
        std::lock_guard lock(mutex_);
        changes_.emplace_back(index, parameter(index));
    }
    std::vector<std::pair<int, double>> changes() const {
        std::lock_guard lock(mutex_);
        return changes_;
    }

  private:
    mutable std::mutex mutex_;
    std::vector<std::pair<int, double>> changes_;
};

// Every pixel of `rect` in `bitmap` equals `argb`.
inline bool allPixelsAre(const Bitmap& bitmap, const IRect& rect, std::uint32_t argb) {
    for (int y = rect.top; y < rect.bottom; ++y) {
        for (int x = rect.left; x < rect.right; ++x) {
            if (bitmap.at(x, y) != argb) {
                return false;
            }
        }
    }
    return true;
}

// The smallest rectangle holding every pixel of `bitmap` that differs from `argb`.
inline IRect boundsOfPixelsOtherThan(const Bitmap& bitmap, std::uint32_t argb) {
    IRect bounds;
    for (int y = 0; y < bitmap.height; ++y) {
        for (int x = 0; x < bitmap.width; ++x) {
            if (bitmap.at(x, y) != argb) {
                bounds = bounds.united({x, y, x + 1, y + 1});
            }
        }
    }
    return bounds;
}

inline int channelOf(std::uint32_t argb, int shift) {
    return (argb >> shift) & 0xFF;
}

}  // namespace tessivane::testing
