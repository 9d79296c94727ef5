#include "platform/plug/igraphics.h"

#include <algorithm>
#include <utility>

#include "platform/plug/background_controls.h"
#include "platform/plug/draw_context.h"
#include "platform/plug/igui_resize.h"

namespace tessivane {

namespace {

// Rectangles that overlap become their union, until none do: a control lying
// in two of them would otherwise be drawn twice, while far-apart controls
// keep a rectangle each and the picture between them is not redrawn.
void mergeOverlapping(std::vector<IRect>& rects) {
    for (bool merged = true; merged;) {
        merged = false;
        for (std::size_t i = 0; i < rects.size() && !merged; ++i) {
            for (std::size_t j = i + 1; j < rects.size() && !merged; ++j) {
                if (rects[i].intersects(rects[j])) {
                    rects[i] = rects[i].united(rects[j]);
                    rects.erase(rects.begin() + static_cast<std::ptrdiff_t>(j));
                    merged = true;
                }
            }
        }
    }
}

}  // namespace

IGraphics::IGraphics(int width, int height, int framesPerSecond)
    : width_(width), height_(height), framesPerSecond_(framesPerSecond) {}

IGraphics::~IGraphics() = default;

int IGraphics::attachControl(std::unique_ptr<IControl> control) {
    control->setGraphics(this);
    if (scale_ != 1.0) {
        control->applyScale(scale_);
        control->onScale(scale_);
    }
    controls_.push_back(std::move(control));
    return controlCount() - 1;
}

void IGraphics::attachBackground(int width, int height, BitmapSource picture,
                                 BitmapSource doubleSize) {
    auto control = std::make_unique<IBitmapControl>(IRect{0, 0, width, height}, std::move(picture),
                                                    std::move(doubleSize));
    control->setGraphics(this);
    controls_.insert(controls_.begin(), std::move(control));
}

void IGraphics::attachPanelBackground(std::uint32_t argb) {
    auto control = std::make_unique<IPanelControl>(IRect{0, 0, width_, height_}, argb);
    control->setGraphics(this);
    controls_.insert(controls_.begin(), std::move(control));
}

void IGraphics::attachResizeAddOn(std::unique_ptr<IPlugGUIResize> addOn) {
    attachControl(addOn->takeVerticalHandle());
    attachControl(addOn->takeHorisontalHandle());
    guiResize_ = addOn.get();
    attachControl(std::move(addOn));
}

IControl* IGraphics::controlAt(int index) const {
    if (index < 0 || index >= controlCount()) {
        return nullptr;
    }
    return controls_[index].get();
}

void IGraphics::showParameter(int index, double value) {
    for (const auto& control : controls_) {
        if (control->paramIndex() != index || control->value() == value) {
            continue;
        }
        control->setValue(value);
        control->markDirty();
        control->requestRedraw();
    }
}

IControl* IGraphics::controlUnder(int x, int y) const {
    for (auto it = controls_.rbegin(); it != controls_.rend(); ++it) {
        if (!(*it)->isHidden() && (*it)->hitRect().contains(x, y)) {
            return it->get();
        }
    }
    return nullptr;
}

void IGraphics::onMouseDown(int x, int y, MouseButton button) {
    captured_ = controlUnder(x, y);
    if (captured_ != nullptr) {
        captured_->onPress(x, y, button);
    }
}

void IGraphics::onMouseUp(int x, int y) {
    IControl* control = std::exchange(captured_, nullptr);
    if (control != nullptr) {
        control->onRelease(x, y);
    }
}

void IGraphics::onMouseDoubleClick(int x, int y) {
    IControl* control = controlUnder(x, y);
    if (control == nullptr) {
        return;
    }
    // The button is down on the control either way, so its release is the
    // control's too: a key area that acts on releases sees both clicks end.
    captured_ = control;
    if (control->doubleClickAsPress()) {
        control->onPress(x, y, MouseButton::Left);
    } else {
        control->onDoubleClick(x, y);
    }
}

void IGraphics::onMouseMove(int x, int y) {
    if (captured_ != nullptr) {
        captured_->onMouseDrag(x, y);
        return;
    }
    const IControl* control = controlUnder(x, y);
    const ICursor wanted = control != nullptr ? control->cursor() : ICursor::Arrow;
    if (wanted != std::exchange(cursor_, wanted) && hostCursor_) {
        hostCursor_(wanted);
    }
}

void IGraphics::setHostCursorCallback(std::function<void(ICursor)> callback) {
    hostCursor_ = std::move(callback);
}

IRect IGraphics::paintResizingFill() {
    if (!hasDirtyControls()) {
        return {};
    }
    for (const auto& control : controls_) {
        control->clean();
        control->settleRedrawRequest();
    }
    const IRect all{0, 0, width_, height_};
    dirtyRects_ = {all};
    paintOwnPixels();
    return all;
}

IRect IGraphics::onFrameTick() {
    if (resizing_) {
        return paintResizingFill();
    }
    const IRect bounds{0, 0, width_, height_};
    IRect repaint;
    dirtyRects_.clear();
    for (const auto& control : controls_) {
        if (control->isHidden() || !control->isDirty()) {
            continue;
        }
        if (control->rect().intersects(bounds)) {
            const IRect seen = control->rect().intersected(bounds);
            repaint = repaint.united(seen);
            // Painting directly, the control stays dirty until the host's
            // paint draws it, so the ticks go on while it waits.
            dirtyRects_.push_back(seen);
        } else {
            // Nothing of it can be seen (an empty rectangle, or off the GUI
            // after a shrink): settled here, so that the next tick is idle.
            control->clean();
        }
    }
    mergeOverlapping(dirtyRects_);
    paintOwnPixels();
    return repaint;
}

IRect IGraphics::onPaintNow() {
    IRect repaint;
    dirtyRects_.clear();
    const IRect bounds{0, 0, width_, height_};
    for (const auto& control : controls_) {
        if (control->takePaintNow() && !control->isHidden() && control->isDirty()) {
            repaint = repaint.united(control->rect());
            if (control->rect().intersects(bounds)) {
                dirtyRects_.push_back(control->rect().intersected(bounds));
            }
        }
    }
    // While resizing the ticks show the fill, and nothing is drawn over it.
    if (resizing_) {
        return {};
    }
    repaint = repaint.intersected(bounds);
    if (repaint.isEmpty()) {
        return {};
    }
    mergeOverlapping(dirtyRects_);
    paintOwnPixels();
    return repaint;
}

// A window host says it keeps the pixels before the first paint, so the
// pixels of our own are made only when a paint needs them.
void IGraphics::paintOwnPixels() {
    if (direct_) {
        return;
    }
    if (backBuffer_.isEmpty()) {
        allocateBackBuffer();
    }
    paintInto(
        {backBuffer_.pixels.data(), backBuffer_.width, backBuffer_.height, backBuffer_.width * 4},
        dirtyRects_);
}

// A control is clean afterwards only when all of it that can be seen was
// drawn; each dirty control's own rectangle is one of the areas.
void IGraphics::drawControlsWith(IDrawContext& context, const IRect& area) {
    const IRect bounds{0, 0, width_, height_};
    for (const auto& control : controls_) {
        if (control->isHidden() || !control->rect().intersects(area)) {
            continue;
        }
        const IRect seen = control->rect().intersected(bounds);
        if (seen.intersected(area) == seen) {
            control->clean();
        }
        control->draw(context);
        control->settleRedrawRequest();
    }
}

void IGraphics::paintDirectly() {
    direct_ = true;
    backBuffer_ = Bitmap();
}

void IGraphics::paintInto(const PixelTarget& target, const std::vector<IRect>& areas) {
    for (std::size_t i = 0; i < areas.size(); ++i) {
        const IRect& area = areas[i];
        // An area inside another is drawn with it: no control is drawn twice.
        const auto holds = [&](std::size_t j) {
            return j != i && area.intersected(areas[j]) == area && (areas[j] != area || j < i);
        };
        bool inside = false;
        for (std::size_t j = 0; j < areas.size() && !inside; ++j) {
            inside = holds(j);
        }
        if (area.isEmpty() || inside) {
            continue;
        }
        IDrawContext context(target, area, deviceScale_);
        if (resizing_) {
            context.fillRect(area, kResizingFillArgb, 1.0);
        } else {
            drawControlsWith(context, area);
        }
    }
    releasePictures();
}

std::vector<IBitmapControl*> IGraphics::pictures() const {
    std::vector<IBitmapControl*> found;
    for (const auto& control : controls_) {
        if (auto* picture = dynamic_cast<IBitmapControl*>(control.get())) {
            found.push_back(picture);
        }
    }
    return found;
}

void IGraphics::releasePictures() {
    for (IBitmapControl* picture : pictures()) {
        picture->releasePicture();
    }
}

bool IGraphics::hasUnpackedPictures() const {
    const std::vector<IBitmapControl*> found = pictures();
    return std::any_of(found.begin(), found.end(),
                       [](const IBitmapControl* picture) { return picture->hasUnpackedPatches(); });
}

void IGraphics::packPictures() {
    for (IBitmapControl* picture : pictures()) {
        picture->packPatches();
    }
}

// The picture's own control and anything covering the whole GUI (the colour
// behind it) never need the picture restored under them.
std::vector<IRect> IGraphics::areasOverPicture() const {
    const IRect bounds{0, 0, width_, height_};
    std::vector<IRect> areas;
    bool abovePicture = false;
    for (const auto& control : controls_) {
        if (dynamic_cast<const IBitmapControl*>(control.get()) != nullptr) {
            abovePicture = true;
            continue;
        }
        if (!abovePicture || control->isHidden()) {
            continue;
        }
        const IRect seen = control->rect().intersected(bounds);
        if (!seen.isEmpty() && seen != bounds) {
            areas.push_back(seen);
        }
    }
    return areas;
}

bool IGraphics::hasDirtyControls() const {
    for (const auto& control : controls_) {
        if (!control->isHidden() && control->isDirty()) {
            return true;
        }
    }
    return false;
}

void IGraphics::markAllDirty() {
    for (const auto& control : controls_) {
        control->markDirty();
    }
}

void IGraphics::setDirtyListener(std::function<void(IRepaint)> listener) {
    std::lock_guard lock(dirtyListenerMutex_);
    dirtyListener_ = std::move(listener);
}

void IGraphics::controlMarkedDirty(IRepaint when) {
    std::lock_guard lock(dirtyListenerMutex_);
    if (dirtyListener_) {
        dirtyListener_(when);
    }
}

void IGraphics::resizeWindow(int width, int height) {
    width_ = width;
    height_ = height;
    allocateBackBuffer();
    markAllDirty();
    if (hostResize_) {
        hostResize_(width, height);
    }
}

void IGraphics::allocateBackBuffer() {
    if (direct_) {
        return;
    }
    backBuffer_ = Bitmap(static_cast<int>(width_ * deviceScale_),
                         static_cast<int>(height_ * deviceScale_), kOpaqueBlack);
}

// The pictures are resampled for the new density, and everything is drawn again.
void IGraphics::setDeviceScale(double deviceScale) {
    if (deviceScale <= 0.0 || deviceScale == deviceScale_) {
        return;
    }
    deviceScale_ = deviceScale;
    allocateBackBuffer();
    rescale(scale_);
}

void IGraphics::setResizing(bool resizing) {
    resizing_ = resizing;
    markAllDirty();
}

void IGraphics::setHostResizeCallback(std::function<void(int, int)> callback) {
    hostResize_ = std::move(callback);
}

void IGraphics::rescale(double scale) {
    scale_ = scale;
    for (const auto& control : controls_) {
        control->applyScale(scale);
        control->onScale(scale);
    }
    markAllDirty();
}

}  // namespace tessivane
