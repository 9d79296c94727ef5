#include "gui/bitmap_cache.h"

#include <memory>
#include <utility>

namespace tessivane {

BitmapCache::BitmapCache(Decode decode) : decode_(std::move(decode)) {}

// Decoded under the lock: two threads asking for the same picture at once
// must not decode it twice.
SharedBitmap BitmapCache::get(int id) {
    std::lock_guard lock(mutex_);
    auto found = pictures_.find(id);
    if (found == pictures_.end()) {
        std::optional<Bitmap> decoded = decode_(id);
        found = pictures_
                    .emplace(id, std::make_shared<const Bitmap>(decoded ? std::move(*decoded)
                                                                        : Bitmap{}))
                    .first;
    }
    return found->second;
}

SharedBitmap BitmapCache::decodeUncached(int id) {
    std::optional<Bitmap> decoded = decode_(id);
    return std::make_shared<const Bitmap>(decoded ? std::move(*decoded) : Bitmap{});
}

}  // namespace tessivane
