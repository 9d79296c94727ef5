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

IBitmapControl::IBitmapControl(const IRect& rect, BitmapSource picture, BitmapSource doubleSize)
    : IControl(rect), loadPicture_(std::move(picture)), loadDoubleSize_(std::move(doubleSize)) {
    setBaseRect(rect);
}

void IBitmapControl::draw(IDrawContext& context) {
    const IRect area = context.clip().intersected(rect());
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
    shown_.reset();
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
    SharedBitmap source;
    if (screenScale > 1.0 && loadDoubleSize_) {
        source = loadDoubleSize_();
    }
    if (source == nullptr || source->isEmpty()) {
        source = orEmpty(loadPicture_ ? loadPicture_() : nullptr);
    }
    const int width = static_cast<int>(baseRect().width() * screenScale);
    const int height = static_cast<int>(baseRect().height() * screenScale);
    if (source->width == width && source->height == height) {
        shown_ = std::move(source);
        return;
    }
    shown_ = std::make_shared<const Bitmap>(scaleBitmap(*source, width, height));
}

// A new size: the patches are taken again by the next whole paint.
void IBitmapControl::onScale(double scale) {
    pixelRatio_ = graphics() != nullptr ? graphics()->deviceScale() : 1.0;
    const double screenScale = scale * pixelRatio_;
    if (screenScale == screenScale_) {
        return;
    }
    screenScale_ = screenScale;
    patches_.clear();
    patchesTaken_ = false;
    shown_.reset();
}

}  // namespace tessivane
