// The GUI-resize add-on: a handle at the GUI's bottom-right corner that
// scales the whole GUI (both directions together) while it is dragged, and
// the two hidden one-side handles the framework keeps beside it. Where the
// scale persists is the system's business, behind GuiScaleStore.
#pragma once

#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "platform/plug/icontrol.h"

namespace tessivane {

inline constexpr std::uint32_t kResizeHandleArgb = 0xFF969696;
inline constexpr std::uint32_t kResizingFillArgb = 0xFF191919;

// Where the scale is kept between runs.
class GuiScaleStore {
  public:
    virtual ~GuiScaleStore() = default;
    // The stored text of the scale; nullopt when nothing is stored.
    virtual std::optional<std::string> loadScaleText() = 0;
    virtual void saveScale(double scale) = 0;
};

// Keeps the scale for the run only (the demo, and tests that must not touch
// the user's files).
class MemoryGuiScaleStore : public GuiScaleStore {
  public:
    std::optional<std::string> loadScaleText() override { return text_; }
    void saveScale(double scale) override;

  private:
    std::optional<std::string> text_;
};

// The scale as a default floating-point stream in the C locale writes it:
// 1, 1.5, 1.23457. The same text under every locale.
std::string formatGuiScale(double scale);
// The number at the start of the text, like atof in the C locale (the decimal
// point is always '.'); nullopt when there is none or it is not finite.
std::optional<double> parseGuiScale(std::string_view text);

// One-side handles of no thickness: hidden, so they never receive the pointer.
class VerticalResizing : public IControl {
  public:
    explicit VerticalResizing(const IRect& rect) : IControl(rect) { setHidden(true); }
};
class HorisontalResizing : public IControl {
  public:
    explicit HorisontalResizing(const IRect& rect) : IControl(rect) { setHidden(true); }
};

class IPlugGUIResize : public IControl {
  public:
    struct Options {
        int handleSize = 16;
        int minHandleSize = 16;
        double minScale = 1.0;
        double maxScale = 2.0;
    };

    // Reads the stored scale: missing or below 0 stores 1 and uses 1, not a
    // number uses 1, anything else is clamped to the limits.
    IPlugGUIResize(std::unique_ptr<GuiScaleStore> store, int baseWidth, int baseHeight,
                   Options options);

    double currentScale() const { return scale_; }
    int baseWidth() const { return baseWidth_; }
    int baseHeight() const { return baseHeight_; }
    bool isResizing() const { return resizing_; }
    // The one-side handles; attached by IGraphics::attachResizeAddOn.
    std::unique_ptr<VerticalResizing> takeVerticalHandle() { return std::move(vertical_); }
    std::unique_ptr<HorisontalResizing> takeHorisontalHandle() { return std::move(horisontal_); }

    // The unscaled GUI size; the handle moves to its bottom-right corner.
    void setBaseSize(int width, int height);
    // Reads the stored scale again, rescales every control and, when the
    // window's size no longer fits, resizes it.
    void applyScaleAgain();
    // The scale a drag to window position (x, y) gives, within the limits.
    double scaleForPosition(int x, int y) const;

    void onPress(int x, int y, MouseButton button) override;
    void onMouseDrag(int x, int y) override;
    void onRelease(int x, int y) override;
    void onDoubleClick(int x, int y) override;
    void draw(IDrawContext& context) override;
    void onScale(double scale) override;
    ICursor cursor() const override { return ICursor::ResizeDiagonal; }

  private:
    double clampScale(double scale) const;
    double storedScale();
    void storeIfChanged(double scale);
    void rescaleTo(double scale);
    IRect scaledSize(double scale) const;
    void placeHandles();

    std::unique_ptr<GuiScaleStore> store_;
    Options options_;
    int baseWidth_;
    int baseHeight_;
    double scale_ = 1.0;
    bool resizing_ = false;
    VerticalResizing* verticalHandle_ = nullptr;
    HorisontalResizing* horisontalHandle_ = nullptr;
    std::unique_ptr<VerticalResizing> vertical_;
    std::unique_ptr<HorisontalResizing> horisontal_;
};

}  // namespace tessivane
