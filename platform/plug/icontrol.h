// Base of every control on the panel. The GUI thread calls the hooks; worker
// threads may only change a control's own guarded state and raise its dirty
// mark, and the next frame tick draws it (or, for a mark made to be painted
// now, the GUI thread as soon as it can).
#pragma once

#include <atomic>

#include "platform/plug/geometry.h"

namespace tessivane {

class IGraphics;
class IDrawContext;

enum class MouseButton { Left, Right, Middle };

// The pointer's look while it is over a control.
enum class ICursor { Arrow, ResizeDiagonal };

class IControl {
  public:
    explicit IControl(IRect rect, int paramIndex = -1);
    virtual ~IControl() = default;
    IControl(const IControl&) = delete;
    IControl& operator=(const IControl&) = delete;

    const IRect& rect() const { return rect_; }
    const IRect& hitRect() const { return hitRect_; }
    void setRect(const IRect& rect) { rect_ = hitRect_ = rect; }
    void setHitRect(const IRect& rect) { hitRect_ = rect; }
    // The unscaled rectangle the framework scales from.
    const IRect& baseRect() const { return baseRect_; }
    void setBaseRect(const IRect& rect) { baseRect_ = rect; }

    int paramIndex() const { return paramIndex_.load(); }
    void setParamIndex(int index) { paramIndex_.store(index); }
    double value() const { return value_.load(); }
    void setValue(double value) { value_.store(value); }
    bool isHidden() const { return hidden_.load(); }
    void setHidden(bool hidden);
    bool doubleClickAsPress() const { return doubleClickAsPress_; }

    // Marks for redrawing; the next frame tick draws the control.
    void markDirty();
    // Marks for redrawing as soon as the GUI thread can, not at the next
    // frame tick: for news the user is waiting to see.
    void markDirtyNow();
    // Keeps the control dirty for one more frame tick after its next draw.
    void requestRedraw() { redrawRequested_.store(true); }
    bool isDirty() const { return dirty_.load(); }

    virtual void onPress(int x, int y, MouseButton button);
    virtual void onRelease(int x, int y);
    // A move while the control holds the pointer captured.
    virtual void onMouseDrag(int x, int y);
    virtual void onDoubleClick(int x, int y);
    virtual void draw(IDrawContext& context);
    virtual void onScale(double scale);
    virtual ICursor cursor() const { return ICursor::Arrow; }

    // Framework side.
    void setGraphics(IGraphics* graphics) { graphics_ = graphics; }
    IGraphics* graphics() const { return graphics_; }
    // Whether the control was marked to be painted now; the mark is taken.
    bool takePaintNow() { return paintNow_.exchange(false); }
    // Frame tick, before draw: the dirty mark becomes the redraw request, which is cleared.
    void clean() { dirty_.store(redrawRequested_.exchange(false)); }
    // Frame tick, after draw: a redraw requested while drawing keeps the control dirty.
    void settleRedrawRequest() {
        if (redrawRequested_.exchange(false)) {
            dirty_.store(true);
        }
    }
    // Rescale: rect and hit rect become the base rect times the scale.
    void applyScale(double scale);

  protected:
    bool doubleClickAsPress_ = false;

  private:
    IRect baseRect_;
    IRect rect_;
    IRect hitRect_;
    std::atomic<int> paramIndex_;
    std::atomic<double> value_{0.0};
    std::atomic<bool> hidden_{false};
    std::atomic<bool> dirty_{true};
    std::atomic<bool> redrawRequested_{false};
    std::atomic<bool> paintNow_{false};
    IGraphics* graphics_ = nullptr;
};

}  // namespace tessivane
