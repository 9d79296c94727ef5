#include "gui/screen_display.h"

#include <exception>
#include <utility>

#include "gui/panel_layout.h"
#include "platform/debug_trace.h"
#include "platform/plug/igraphics.h"
#include "protocol/key_table.h"

namespace tessivane {

namespace {

constexpr std::array<int, ScreenBitmapDisplay::kZoneCount> kZoneParameters{
    kSoftKey1, kSoftKey2, kSoftKey3, kSoftKey4, kProcessor};
constexpr int kHintTextPx = 24;
// The last good screen stays readable under the note, yet plainly not live.
constexpr double kStaleDimOpacity = 0.55;
constexpr int kNoteTextPx = 15;
constexpr int kNoteBandHeight = 24;
constexpr std::uint32_t kNoteBandArgb = 0xE0202020;
// Amber: not a colour the one-bit LCD can show, so never taken for the unit's text.
constexpr std::uint32_t kNoteTextArgb = 0xFFFFC04A;

int trunc(double value) {
    return static_cast<int>(value);
}

// A zone whose four coordinates are all 0 has not been computed yet.
bool zoneHolds(const IRect& zone, int x, int y) {
    return zone != IRect{} && zone.contains(x, y);
}

}  // namespace

ITextStyle screenHintStyle(double scale) {
    return ITextStyle{"Calibri", true, trunc(kHintTextPx * scale), kOpaqueWhite};
}

ScreenBitmapDisplay::ScreenBitmapDisplay(std::function<void()> requestScreen,
                                         std::function<void(int)> pressKey,
                                         BitmapSource predrawnHint, BitmapSource predrawnHint2x)
    : IControl(kScreenDisplayRect),
      requestScreen_(std::move(requestScreen)),
      pressKey_(std::move(pressKey)),
      predrawnHint_(std::move(predrawnHint)),
      predrawnHint2x_(std::move(predrawnHint2x)) {
    onScale(1.0);
}

void ScreenBitmapDisplay::installImage(ScreenImage image) {
    {
        std::lock_guard lock(mutex_);
        image_ = std::move(image);
        ++imagesInstalled_;
        staleNote_.clear();
        rescaleLocked(scale_);
    }
    busy_.exchange(false);
    // The user is waiting for this screen: it is not held back for a frame tick.
    markDirtyNow();
}

void ScreenBitmapDisplay::showStaleNote(const std::string& note) {
    {
        std::lock_guard lock(mutex_);
        if (staleNote_ == note) {
            return;
        }
        staleNote_ = note;
    }
    markDirty();
}

std::string ScreenBitmapDisplay::staleNote() const {
    std::lock_guard lock(mutex_);
    return staleNote_;
}

std::optional<ScreenImage> ScreenBitmapDisplay::currentImage() const {
    std::lock_guard lock(mutex_);
    return image_;
}

std::uint64_t ScreenBitmapDisplay::imagesInstalled() const {
    std::lock_guard lock(mutex_);
    return imagesInstalled_;
}

ScreenBitmapDisplay::ClickZones ScreenBitmapDisplay::clickZones() const {
    std::lock_guard lock(mutex_);
    return zones_;
}

void ScreenBitmapDisplay::onScale(double scale) {
    std::lock_guard lock(mutex_);
    rescaleLocked(scale);
}

void ScreenBitmapDisplay::rescaleLocked(double scale) {
    scale_ = scale;
    textStyle_ = screenHintStyle(scale);
    noteStyle_ = ITextStyle{"Calibri", true, trunc(kNoteTextPx * scale), kNoteTextArgb};
    if (!image_) {
        return;
    }
    rebuildScaledImageLocked();
    computeClickZonesLocked();
}

void ScreenBitmapDisplay::rebuildScaledImageLocked() {
    scaledImage_.reset();
    try {
        Bitmap scaled = scaleBitmap(image_->bitmap, trunc(kScreenImageWidth * scale_),
                                    trunc(kScreenImageHeight * scale_));
        if (!scaled.isEmpty()) {
            scaledImage_ = std::move(scaled);
            return;
        }
    } catch (const std::exception&) {
        // Reported below like an empty result: the hint stays up.
    }
    debugTrace("Error Resizing Bitmap");
}

// The zones follow the unit's soft-key labels along the bottom fifth of the
// image. The right and bottom edges are scaled twice, so above scale 1.0 the
// zones reach past the display; clicks outside its rectangle never get here.
void ScreenBitmapDisplay::computeClickZonesLocked() {
    const double s = scale_;
    const IRect& origin = kScreenDisplayRect;
    const int x = trunc(origin.left * s);
    const int y = trunc(origin.top * s);
    const int r = trunc((origin.left + trunc(kScreenImageWidth * s)) * s);
    const int b = trunc((origin.top + trunc(kScreenImageHeight * s)) * s);
    const int t = y + trunc((b - y) / (1.25 * s));
    zones_ = {{
        {x + trunc(7 * s), t, trunc(r / (3.9 * s)), b},
        {x + trunc(100 * s), t, trunc(r / (2 * s)), b},
        {x + trunc(198 * s), t, trunc(r / (1.35 * s)), b},
        {x + trunc(292 * s), t, r, b},
        {x, y, trunc(x + 15 * s), trunc(y + 13 * s)},
    }};
}

std::optional<int> ScreenBitmapDisplay::zoneParameterAt(int x, int y) const {
    std::lock_guard lock(mutex_);
    for (int zone = 0; zone < kZoneCount; ++zone) {
        if (zoneHolds(zones_[zone], x, y)) {
            return kZoneParameters[zone];
        }
    }
    return std::nullopt;
}

void ScreenBitmapDisplay::onPress(int x, int y, MouseButton) {
    const std::optional<int> paramIndex = zoneParameterAt(x, y);
    if (paramIndex && pressKey_) {
        pressKey_(*paramIndex);
    }
}

void ScreenBitmapDisplay::onDoubleClick(int, int) {
    if (requestScreen_) {
        requestScreen_();
    }
}

void ScreenBitmapDisplay::draw(IDrawContext& context) {
    std::lock_guard lock(mutex_);
    if (busy_.load()) {
        return;
    }
    if (scaledImage_) {
        context.drawBitmap(*scaledImage_, rect());
    } else {
        drawHintLocked(context);
    }
    if (!staleNote_.empty()) {
        drawStaleNoteLocked(context);
    }
}

// The pre-drawn hint is asked for once, when first needed, and used only
// where it has exactly the pixels the lettering would have.
void ScreenBitmapDisplay::drawHintLocked(IDrawContext& context) {
    const double density = graphics() != nullptr ? graphics()->deviceScale() : 1.0;
    const IRect& area = rect();
    // A denser screen letters the hint otherwise than a larger scale does.
    const BitmapSource* predrawn = density != 1.0  ? nullptr
                                   : scale_ == 1.0 ? &predrawnHint_
                                   : scale_ == 2.0 ? &predrawnHint2x_
                                                   : nullptr;
    if (predrawn != nullptr && *predrawn) {
        const SharedBitmap hint = (*predrawn)();
        if (hint != nullptr && hint->width == area.width() && hint->height == area.height()) {
            context.drawBitmap(*hint, area);
            return;
        }
    }
    context.drawText(textStyle_, kScreenDisplayHint, area);
}

void ScreenBitmapDisplay::drawStaleNoteLocked(IDrawContext& context) {
    const IRect& area = rect();
    context.fillRect(area, kOpaqueBlack, kStaleDimOpacity);
    const int bandHeight = trunc(kNoteBandHeight * scale_);
    const int top = area.top + (area.height() - bandHeight) / 2;
    const IRect band{area.left, top, area.right, top + bandHeight};
    context.fillRect(band, kNoteBandArgb, 1.0);
    context.drawText(noteStyle_, staleNote_, band);
}

}  // namespace tessivane
