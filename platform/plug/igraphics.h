// The graphics object: the ordered control list, the pixels the controls
// draw into with cairo (a back buffer of its own, or the host's when it
// paints directly), frame ticks, mouse routing and resizing. It needs no
// display; a window toolkit shows the pixels and feeds the mouse events.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <vector>

#include "platform/bitmap.h"
#include "platform/plug/draw_context.h"
#include "platform/plug/icontrol.h"
#include "platform/plug/shared_bitmap.h"

namespace tessivane {

class IBitmapControl;
class IPlugGUIResize;

// When a marked control wants its pixels on the screen.
enum class IRepaint { AtNextTick, AtOnce };

class IGraphics {
  public:
    IGraphics(int width, int height, int framesPerSecond = 120);
    ~IGraphics();
    IGraphics(const IGraphics&) = delete;
    IGraphics& operator=(const IGraphics&) = delete;

    int width() const { return width_; }
    int height() const { return height_; }
    int framesPerSecond() const { return framesPerSecond_; }
    double scale() const { return scale_; }
    // Back-buffer pixels per GUI pixel: the screen's density, which the host
    // gives. Sizes, rectangles and mouse positions stay in GUI pixels.
    double deviceScale() const { return deviceScale_; }
    void setDeviceScale(double deviceScale);

    // Appends and returns the control index.
    int attachControl(std::unique_ptr<IControl> control);
    // Both put their control at the front of the list. The picture is
    // decoded only while a paint needs more of it than the patches kept under
    // the controls that redraw; see IBitmapControl. `doubleSize`, when given,
    // gives the same picture drawn at twice the size: the source of every
    // scale above 1, so that scaling up stays sharp.
    void attachBackground(int width, int height, BitmapSource picture,
                          BitmapSource doubleSize = {});
    void attachPanelBackground(std::uint32_t argb);
    // Appends the add-on's two one-side handles and the add-on itself, last.
    void attachResizeAddOn(std::unique_ptr<IPlugGUIResize> addOn);
    IPlugGUIResize* guiResize() const { return guiResize_; }
    IControl* controlAt(int index) const;
    int controlCount() const { return static_cast<int>(controls_.size()); }
    template <class T>
    T* controlAs(int index) const {
        return dynamic_cast<T*>(controlAt(index));
    }

    // Each control bound to `index` takes `value`; a change redraws it.
    void showParameter(int index, double value);

    // Mouse routing, in GUI pixels at the current scale.
    void onMouseDown(int x, int y, MouseButton button);
    void onMouseUp(int x, int y);
    void onMouseDoubleClick(int x, int y);
    // A move: the captured control's drag, else the cursor of the control under it.
    void onMouseMove(int x, int y);
    // The host shows the cursor the controls ask for.
    void setHostCursorCallback(std::function<void(ICursor)> callback);

    // Names the dirty controls' rectangles (dirtyRects) and, unless the host
    // paints directly, draws them; returns their union, empty when nothing
    // was dirty.
    IRect onFrameTick();
    // The same for the controls marked to be painted now, between frame
    // ticks. Every control meeting their areas is drawn, as on a tick; a
    // dirty one reaching outside them stays dirty for the next tick.
    IRect onPaintNow();
    bool hasDirtyControls() const;
    void markAllDirty();
    // The host learns that a control became dirty, so that it ticks frames
    // only while there is something to draw, and paints at once what is
    // marked to be painted now. Called on whichever thread marked the control
    // (worker threads install images and progress); the listener must hand
    // over to its own thread.
    void setDirtyListener(std::function<void(IRepaint)> listener);
    void controlMarkedDirty(IRepaint when);
    // Every draw goes through paintInto, into pixels that live from one paint
    // to the next. A window's backing store keeps them (paintDirectly); until
    // a host says so, the graphics keeps pixels of its own and draws into them
    // on each tick and paint-now, which is all a headless GUI needs.
    // Empty once the host paints directly.
    const Bitmap& backBuffer() const { return backBuffer_; }
    // From now on ticks only settle the dirty controls and name their
    // rectangles, and the host's paint draws them with paintInto.
    void paintDirectly();
    bool paintsDirectly() const { return direct_; }
    // The rectangles of the controls the last tick or paint-now found dirty,
    // one each (overlapping ones as their union), so that two far-apart
    // controls do not repaint the picture between them.
    const std::vector<IRect>& dirtyRects() const { return dirtyRects_; }
    // Draws every control meeting each area into `target`, then lets the
    // decoded picture go.
    void paintInto(const PixelTarget& target, const std::vector<IRect>& areas);
    // Where the picture must stay at hand for redraws: the controls above it
    // that draw, at the current scale.
    std::vector<IRect> areasOverPicture() const;
    // Whether the picture's patches wait to be packed; packs them.
    bool hasUnpackedPictures() const;
    void packPictures();

    // Resizes the GUI (and, through the host callback, its windows) and repaints it all.
    void resizeWindow(int width, int height);
    void setHostResizeCallback(std::function<void(int, int)> callback);
    // Scales every control's rectangle, calls onScale on each and marks them dirty.
    void rescale(double scale);
    // While resizing, every repaint fills the whole GUI with kResizingFillArgb
    // instead of drawing the controls.
    void setResizing(bool resizing);
    bool isResizing() const { return resizing_; }

  private:
    IControl* controlUnder(int x, int y) const;
    IRect paintResizingFill();
    void paintOwnPixels();
    void drawControlsWith(IDrawContext& context, const IRect& area);
    // The controls that show a picture (in practice the one panel picture).
    std::vector<IBitmapControl*> pictures() const;
    void releasePictures();
    void allocateBackBuffer();

    int width_;
    int height_;
    int framesPerSecond_;
    double scale_ = 1.0;
    double deviceScale_ = 1.0;
    std::vector<std::unique_ptr<IControl>> controls_;
    IControl* captured_ = nullptr;
    Bitmap backBuffer_;
    std::function<void(int, int)> hostResize_;
    std::function<void(ICursor)> hostCursor_;
    ICursor cursor_ = ICursor::Arrow;
    bool resizing_ = false;
    bool direct_ = false;
    std::vector<IRect> dirtyRects_;
    IPlugGUIResize* guiResize_ = nullptr;
    std::mutex dirtyListenerMutex_;  // the host sets it; any thread calls it
    std::function<void(IRepaint)> dirtyListener_;
};

}  // namespace tessivane
