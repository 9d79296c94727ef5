#include "platform/plug/background_controls.h"

#include <algorithm>
#include <utility>

#include "platform/plug/draw_context.h"
#include "platform/plug/igraphics.h"
#include "platform/plug/png_codec.h"

namespace tessivane {

namespace {

SharedBitmap orEmpty(SharedBitmap bitmap) {
    return bitmap != nullptr ? std::move(bitmap) : std::make_shared<const Bitmap>();
}

}  // namespace

void IPanelControl::draw(IDrawContext& context) {
    context.fillRect(rect(), argb_, 1.0);
}

IBitmapControl::IBitmapControl(int x, int y, SharedBitmap bitmap, BitmapSource doubleSize)
    : IControl({x, y, x + (bitmap ? bitmap->width : 0), y + (bitmap ? bitmap->height : 0)}),
      bitmap_(orEmpty(std::move(bitmap))),
      loadDoubleSize_(std::move(doubleSize)),
      shown_(bitmap_) {}

IBitmapControl::IBitmapControl(const IRect& rect, BitmapSource picture, BitmapSource doubleSize)
    : IControl(rect), loadPicture_(std::move(picture)), loadDoubleSize_(std::move(doubleSize)) {
    setBaseRect(rect);
}

void IBitmapControl::draw(IDrawContext& context) {
    if (!loadPicture_) {
        context.drawBitmap(*shown_, rect(), pixelRatio_);
        return;
    }
    const IRect area{std::max(context.clip().left, rect().left),
                     std::max(context.clip().top, rect().top),
                     std::min(context.clip().right, rect().right),
                     std::min(context.clip().bottom, rect().bottom)};
    if (area.isEmpty()) {
        return;
    }
    if (patchesTaken_ && patchesCover(area)) {
        for (const Patch& patch : patches_) {
            if (!patch.rect.intersects(area)) {
                continue;
            }
            if (patch.png.empty()) {
                context.drawBitmap(patch.pixels, patch.rect, pixelRatio_);
            } else if (const std::optional<Bitmap> pixels = decodePng(patch.png)) {
                context.drawBitmap(*pixels, patch.rect, pixelRatio_);
            }
        }
        return;
    }
    makeShown();
    context.drawBitmap(*shown_, rect(), pixelRatio_);
    if (!patchesTaken_) {
        keepPatches();
    }
}

// Whether the area is wholly inside the patches: the patches' edges cut it
// into cells, and each cell must lie in some patch. There are a few dozen
// patches, and few of them meet any one area.
bool IBitmapControl::patchesCover(const IRect& area) const {
    std::vector<const Patch*> meeting;
    std::vector<int> xs{area.left, area.right};
    std::vector<int> ys{area.top, area.bottom};
    for (const Patch& patch : patches_) {
        if (!patch.rect.intersects(area)) {
            continue;
        }
        meeting.push_back(&patch);
        for (int x : {patch.rect.left, patch.rect.right}) {
            if (x > area.left && x < area.right) {
                xs.push_back(x);
            }
        }
        for (int y : {patch.rect.top, patch.rect.bottom}) {
            if (y > area.top && y < area.bottom) {
                ys.push_back(y);
            }
        }
    }
    std::sort(xs.begin(), xs.end());
    std::sort(ys.begin(), ys.end());
    for (std::size_t i = 0; i + 1 < xs.size(); ++i) {
        for (std::size_t j = 0; j + 1 < ys.size(); ++j) {
            if (xs[i] == xs[i + 1] || ys[j] == ys[j + 1]) {
                continue;
            }
            const bool inside = std::any_of(meeting.begin(), meeting.end(), [&](const Patch* p) {
                return p->rect.contains(xs[i], ys[j]);
            });
            if (!inside) {
                return false;
            }
        }
    }
    return true;
}

void IBitmapControl::keepPatches() {
    patchesTaken_ = true;
    patches_.clear();
    if (graphics() == nullptr) {
        return;
    }
    const Bitmap& picture = *shown_;
    for (const IRect& area : graphics()->areasOverPicture()) {
        const IRect pixels = IRect{area.left - rect().left, area.top - rect().top,
                                   area.right - rect().left, area.bottom - rect().top}
                                 .scaled(pixelRatio_);
        const int left = std::clamp(pixels.left, 0, picture.width);
        const int top = std::clamp(pixels.top, 0, picture.height);
        const int right = std::clamp(pixels.right, 0, picture.width);
        const int bottom = std::clamp(pixels.bottom, 0, picture.height);
        if (right <= left || bottom <= top) {
            continue;
        }
        Bitmap under(right - left, bottom - top);
        for (int y = top; y < bottom; ++y) {
            std::copy_n(&picture.pixels[static_cast<std::size_t>(y) * picture.width + left],
                        right - left, &under.at(0, y - top));
        }
        patches_.push_back({area, std::move(under), {}});
    }
}

void IBitmapControl::packPatches() {
    for (Patch& patch : patches_) {
        if (patch.png.empty() && !patch.pixels.isEmpty()) {
            patch.png = encodePng(patch.pixels);
            // A patch that does not pack stays as pixels.
            if (!patch.png.empty()) {
                patch.pixels = Bitmap();
            }
        }
    }
}

bool IBitmapControl::hasUnpackedPatches() const {
    return std::any_of(patches_.begin(), patches_.end(),
                       [](const Patch& patch) { return patch.png.empty(); });
}

void IBitmapControl::releasePicture() {
    if (!loadPicture_) {
        return;
    }
    shown_.reset();
    bitmap_.reset();
    doubleSize_.reset();
}

std::size_t IBitmapControl::patchBytes() const {
    std::size_t bytes = 0;
    for (const Patch& patch : patches_) {
        bytes += patch.png.size() + patch.pixels.pixels.size() * 4;
    }
    return bytes;
}

// Decoded (and resampled, when the scale wants a size no picture has) on
// demand, for one paint.
void IBitmapControl::makeShown() {
    if (shown_ != nullptr) {
        return;
    }
    const double screenScale = screenScale_;
    if (screenScale > 1.0 && loadDoubleSize_) {
        doubleSize_ = loadDoubleSize_();
    }
    const bool useDouble = screenScale > 1.0 && doubleSize_ != nullptr && !doubleSize_->isEmpty();
    if (!useDouble) {
        bitmap_ = orEmpty(loadPicture_());
    }
    const SharedBitmap& source = useDouble ? doubleSize_ : bitmap_;
    const int width = static_cast<int>(baseRect().width() * screenScale);
    const int height = static_cast<int>(baseRect().height() * screenScale);
    if (source->width == width && source->height == height) {
        shown_ = source;
        return;
    }
    shown_ = std::make_shared<const Bitmap>(scaleBitmap(*source, width, height));
}

// Resampled once per rescale, never per frame; a size the picture or its
// double-size picture already has is shown as it is, not resampled into a copy.
void IBitmapControl::onScale(double scale) {
    pixelRatio_ = graphics() != nullptr ? graphics()->deviceScale() : 1.0;
    const double screenScale = scale * pixelRatio_;
    if (screenScale == screenScale_) {
        return;
    }
    screenScale_ = screenScale;
    if (loadPicture_) {
        // Taken again by the next whole paint, at the new size.
        patches_.clear();
        patchesTaken_ = false;
        shown_.reset();
        return;
    }
    const SharedBitmap& source = screenScale > 1.0 ? doubleSizeOrPicture() : bitmap_;
    const int width = static_cast<int>(bitmap_->width * screenScale);
    const int height = static_cast<int>(bitmap_->height * screenScale);
    if (source->width == width && source->height == height) {
        shown_ = source;
        return;
    }
    shown_ = std::make_shared<const Bitmap>(scaleBitmap(*source, width, height));
}

// Asked for once; when there is none, the picture itself is enlarged.
const SharedBitmap& IBitmapControl::doubleSizeOrPicture() {
    if (loadDoubleSize_) {
        doubleSize_ = std::exchange(loadDoubleSize_, {})();
    }
    return doubleSize_ != nullptr && !doubleSize_->isEmpty() ? doubleSize_ : bitmap_;
}

}  // namespace tessivane
