#include "gui/load_bitmap.h"

#include <map>
#include <mutex>
#include <optional>

#include "platform/plug/png_codec.h"
#include "resources/embedded_resources.h"

namespace tessivane {

const Bitmap& loadBitmap(int id, std::string_view) {
    static std::mutex mutex;
    static std::map<int, Bitmap> cache;  // nodes stay put: the references stay valid
    std::lock_guard lock(mutex);
    auto found = cache.find(id);
    if (found == cache.end()) {
        const auto bytes = pngResource(id);
        std::optional<Bitmap> decoded = decodePng(bytes.data(), bytes.size());
        found = cache.emplace(id, decoded ? std::move(*decoded) : Bitmap{}).first;
    }
    return found->second;
}

}  // namespace tessivane
