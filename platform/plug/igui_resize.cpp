#include "platform/plug/igui_resize.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <string>
#include <system_error>
#include <utility>

#include "platform/plug/draw_context.h"
#include "platform/plug/igraphics.h"

namespace tessivane {

namespace {

// A stored scale this close to the new one is left alone: a drag that ends
// where it began writes nothing.
constexpr double kScaleWriteTolerance = 1e-10;

int trunc(double value) {
    return static_cast<int>(value);
}

bool isHexDigit(std::string_view text, std::size_t at) {
    if (at >= text.size()) {
        return false;
    }
    const char c = text[at];
    return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F');
}

}  // namespace

void MemoryGuiScaleStore::saveScale(double scale) {
    text_ = formatGuiScale(scale);
}

// GuiScale.ini goes with the user from machine to machine: a German locale's
// "1,5" would read as 1 everywhere else, so neither the C locale nor the
// stream's plays any part in the text.
std::string formatGuiScale(double scale) {
    char text[32];  // the longest six-digit form, "-1.23457e-308", with room to spare
    const auto written =
        std::to_chars(std::begin(text), std::end(text), scale, std::chars_format::general, 6);
    return std::string(text, written.ptr);
}

std::optional<double> parseGuiScale(std::string_view text) {
    const auto start = text.find_first_not_of(" \t\n\v\f\r");
    if (start == std::string_view::npos) {
        return std::nullopt;
    }
    text.remove_prefix(start);
    // from_chars takes neither a '+' nor the "0x" of a hexadecimal number,
    // both of which atof reads.
    const bool negative = text.starts_with('-');
    if (negative || text.starts_with('+')) {
        text.remove_prefix(1);
    }
    auto format = std::chars_format::general;
    if ((text.starts_with("0x") || text.starts_with("0X")) &&
        (isHexDigit(text, 2) || (text.substr(2).starts_with('.') && isHexDigit(text, 3)))) {
        format = std::chars_format::hex;
        text.remove_prefix(2);
    }
    if (text.starts_with('-')) {
        return std::nullopt;  // a second sign: "--1", "+-1"
    }
    double value = 0.0;
    const auto parsed = std::from_chars(text.data(), text.data() + text.size(), value, format);
    if (parsed.ec != std::errc{} || !std::isfinite(value)) {
        return std::nullopt;
    }
    return negative ? -value : value;
}

IPlugGUIResize::IPlugGUIResize(std::unique_ptr<GuiScaleStore> store, int baseWidth, int baseHeight,
                               Options options)
    : IControl({}),
      store_(std::move(store)),
      options_(options),
      baseWidth_(baseWidth),
      baseHeight_(baseHeight),
      vertical_(std::make_unique<VerticalResizing>(IRect{})),
      horisontal_(std::make_unique<HorisontalResizing>(IRect{})) {
    verticalHandle_ = vertical_.get();
    horisontalHandle_ = horisontal_.get();
    const std::optional<std::string> text = store_->loadScaleText();
    const std::optional<double> stored = text ? parseGuiScale(*text) : std::nullopt;
    if (!text || (stored && *stored < 0.0)) {
        store_->saveScale(1.0);
        scale_ = 1.0;
    } else {
        scale_ = clampScale(stored.value_or(1.0));
    }
    placeHandles();
}

double IPlugGUIResize::clampScale(double scale) const {
    return std::clamp(scale, options_.minScale, options_.maxScale);
}

double IPlugGUIResize::storedScale() {
    const std::optional<std::string> text = store_->loadScaleText();
    const std::optional<double> stored = text ? parseGuiScale(*text) : std::nullopt;
    return clampScale(stored.value_or(1.0));
}

void IPlugGUIResize::storeIfChanged(double scale) {
    const std::optional<std::string> text = store_->loadScaleText();
    const std::optional<double> stored = text ? parseGuiScale(*text) : std::nullopt;
    if (!stored || std::abs(*stored - scale) >= kScaleWriteTolerance) {
        store_->saveScale(scale);
    }
}

IRect IPlugGUIResize::scaledSize(double scale) const {
    return {0, 0, trunc(baseWidth_ * scale), trunc(baseHeight_ * scale)};
}

// The handles' unscaled places follow the base size; the framework scales them
// with every other control.
void IPlugGUIResize::placeHandles() {
    const int size = options_.handleSize;
    setBaseRect({baseWidth_ - size, baseHeight_ - size, baseWidth_, baseHeight_});
    verticalHandle_->setBaseRect({0, baseHeight_, baseWidth_, baseHeight_});
    horisontalHandle_->setBaseRect({baseWidth_, 0, baseWidth_, baseHeight_});
    for (IControl* control : {static_cast<IControl*>(this), static_cast<IControl*>(verticalHandle_),
                              static_cast<IControl*>(horisontalHandle_)}) {
        control->applyScale(scale_);
    }
    onScale(scale_);
}

void IPlugGUIResize::setBaseSize(int width, int height) {
    baseWidth_ = width;
    baseHeight_ = height;
    placeHandles();
}

void IPlugGUIResize::rescaleTo(double scale) {
    scale_ = scale;
    IGraphics* gui = graphics();
    if (gui == nullptr) {
        placeHandles();
        return;
    }
    const IRect size = scaledSize(scale);
    if (size.width() != gui->width() || size.height() != gui->height()) {
        gui->resizeWindow(size.width(), size.height());
    }
    gui->rescale(scale);
}

void IPlugGUIResize::applyScaleAgain() {
    rescaleTo(storedScale());
}

double IPlugGUIResize::scaleForPosition(int x, int y) const {
    const double reach = (x + y) / 2.0;
    const double base = (baseWidth_ + baseHeight_) / 2.0;
    return clampScale(reach / base);
}

void IPlugGUIResize::onPress(int, int, MouseButton button) {
    if (button != MouseButton::Left) {
        return;
    }
    resizing_ = true;
    if (IGraphics* gui = graphics()) {
        gui->setResizing(true);
    }
}

// The window follows at once; the controls are rescaled only at the release,
// and until then the GUI shows a plain fill.
void IPlugGUIResize::onMouseDrag(int x, int y) {
    if (!resizing_) {
        return;
    }
    scale_ = scaleForPosition(x, y);
    storeIfChanged(scale_);
    IGraphics* gui = graphics();
    const IRect size = scaledSize(scale_);
    if (gui != nullptr && (size.width() != gui->width() || size.height() != gui->height())) {
        gui->resizeWindow(size.width(), size.height());
    }
}

void IPlugGUIResize::onRelease(int, int) {
    if (!std::exchange(resizing_, false)) {
        return;
    }
    if (IGraphics* gui = graphics()) {
        gui->setResizing(false);
    }
    rescaleTo(scale_);
}

void IPlugGUIResize::onDoubleClick(int, int) {
    storeIfChanged(1.0);
    rescaleTo(1.0);
}

// A square of at least the minimum size, however small the scale.
void IPlugGUIResize::onScale(double) {
    IRect handle = rect();
    const int minimum = options_.minHandleSize;
    handle.left = std::min(handle.left, handle.right - minimum);
    handle.top = std::min(handle.top, handle.bottom - minimum);
    setRect(handle);
}

// Line i runs from (left + i, bottom) to (right, bottom - (w - i)); the
// corner is solid and the triangle fades towards its long side. Only the
// pixels inside the handle are drawn, so the lines start one step in.
void IPlugGUIResize::draw(IDrawContext& context) {
    const IRect& r = rect();
    const int w = r.width();
    for (int i = 0; i < w - 1; ++i) {
        const double fade = static_cast<double>(w - i) / w;
        const double opacity = 1.0 - fade * fade * fade;
        context.drawLine(r.left + i + 1, r.bottom - 1, r.right - 1, r.bottom - (w - 1 - i),
                         kResizeHandleArgb, opacity);
    }
}

}  // namespace tessivane
