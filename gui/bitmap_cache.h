// Decoded pictures by resource number, each decoded at most once and then
// shared by every control that shows it. Any thread.
#pragma once

#include <functional>
#include <map>
#include <mutex>
#include <optional>

#include "platform/bitmap.h"
#include "platform/plug/shared_bitmap.h"

namespace tessivane {

class BitmapCache {
  public:
    using Decode = std::function<std::optional<Bitmap>(int id)>;

    explicit BitmapCache(Decode decode);
    BitmapCache(const BitmapCache&) = delete;
    BitmapCache& operator=(const BitmapCache&) = delete;

    // Decoded on the first call for `id`; every later call gives the same
    // pixels. Never null: an empty bitmap when the picture does not decode,
    // which is not tried again.
    SharedBitmap get(int id);
    // Decoded anew and not kept: for a picture held only while it is drawn.
    SharedBitmap decodeUncached(int id);

  private:
    Decode decode_;
    std::mutex mutex_;
    std::map<int, SharedBitmap> pictures_;  // guarded by mutex_
};

}  // namespace tessivane
