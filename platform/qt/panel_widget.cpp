#include "platform/qt/panel_widget.h"

#include <utility>
#include <vector>

#include <QImage>
#include <QLayout>
#include <QMouseEvent>
#include <QPaintEngine>
#include <QPainter>
#include <QRegion>
#include <QThread>
#include <QWindow>

#include "platform/freed_memory.h"

namespace tessivane {

namespace {

MouseButton panelButton(Qt::MouseButton button) {
    switch (button) {
        case Qt::RightButton:
            return MouseButton::Right;
        case Qt::MiddleButton:
            return MouseButton::Middle;
        default:
            return MouseButton::Left;
    }
}

QPoint eventPoint(const QMouseEvent* event) {
    return event->position().toPoint();
}

QRegion regionOf(const std::vector<IRect>& rects) {
    QRegion region;
    for (const IRect& rect : rects) {
        region += QRect(rect.left, rect.top, rect.width(), rect.height());
    }
    return region;
}

// The raster backing store's own image, when the painter draws straight into
// it; cairo then draws there too, and no copy of the panel is kept.
QImage* backingStoreImage(QPainter& painter) {
    QPaintEngine* engine = painter.paintEngine();
    if (engine == nullptr || engine->paintDevice() == nullptr ||
        engine->paintDevice()->devType() != QInternal::Image) {
        return nullptr;
    }
    auto* image = static_cast<QImage*>(engine->paintDevice());
    const QImage::Format format = image->format();
    if (format != QImage::Format_ARGB32_Premultiplied && format != QImage::Format_RGB32) {
        return nullptr;
    }
    return image;
}

}  // namespace

PanelWidget::PanelWidget(IGraphics& graphics, QWidget* parent, int frameTickIntervalMs)
    : QWidget(parent), graphics_(graphics) {
    // Qt keeps the window's pixels between paints, so the panel keeps none.
    graphics_.paintDirectly();
    // The controls cover every pixel: Qt need not clear anything first.
    setAttribute(Qt::WA_OpaquePaintEvent);
    setFixedSize(graphics_.width(), graphics_.height());
    // The controls draw as many pixels as the screen shows, so a screen of
    // twice the density draws the panel sharp, not enlarged.
    graphics_.setDeviceScale(devicePixelRatioF());
    graphics_.setHostResizeCallback(
        [this](int width, int height) { followGuiSize(width, height); });
    // Moves without a button pressed too: the resize handle shows its cursor.
    setMouseTracking(true);
    graphics_.setHostCursorCallback([this](ICursor cursor) { showCursor(cursor); });
    frameTimer_.setInterval(frameTickIntervalMs);
    connect(&frameTimer_, &QTimer::timeout, this, [this] { frameTick(); });
    graphics_.setDirtyListener([this](IRepaint when) { controlBecameDirty(when); });
    // Everything is dirty before the first frame.
    controlBecameDirty(IRepaint::AtNextTick);
}

PanelWidget::~PanelWidget() {
    graphics_.setDirtyListener({});
    graphics_.setHostResizeCallback({});
    graphics_.setHostCursorCallback({});
}

// A mark to be painted now does not wait for the ticks, which may be running
// already (a held key, a download's progress) and would show it only at the
// next one. It starts them too, as any mark does, for what else is dirty.
void PanelWidget::controlBecameDirty(IRepaint when) {
    if (when == IRepaint::AtOnce && !paintNowPosted_.exchange(true)) {
        postToGuiThread([this] { paintNow(); });
    }
    if (!tickingOrStarting_.exchange(true)) {
        postToGuiThread([this] { startTicking(); });
    }
}

// Posted, not called: a mark can come from inside a frame tick. A worker's
// mark goes through the mailbox, whose hand-over the thread checker sees.
void PanelWidget::postToGuiThread(std::function<void()> work) {
    if (QThread::currentThread() == thread()) {
        QMetaObject::invokeMethod(this, std::move(work), Qt::QueuedConnection);
    } else {
        mailbox_.post(std::move(work));
    }
}

// Cleared before drawing: a mark made from here on posts again, and one made
// before is drawn now. Repainted, not updated: an update waits for another
// turn of the event loop before the pixels go to the screen. This runs from
// the loop, never from inside a paint.
void PanelWidget::paintNow() {
    paintNowPosted_.store(false);
    const IRect painted = graphics_.onPaintNow();
    if (!painted.isEmpty()) {
        repaint(regionOf(graphics_.dirtyRects()));
    }
}

// The first frame is drawn at once, so a pressed key shows without waiting
// for a timer.
void PanelWidget::startTicking() {
    frameTick();
    if (tickingOrStarting_.load() && !frameTimer_.isActive()) {
        frameTimer_.start();
    }
}

QSize PanelWidget::sizeHint() const {
    return {graphics_.width(), graphics_.height()};
}

void PanelWidget::frameTick() {
    const IRect dirty = graphics_.onFrameTick();
    if (!dirty.isEmpty()) {
        update(regionOf(graphics_.dirtyRects()));
    }
    // A window that is not on the screen gets no paint, so its dirty
    // controls would keep the ticks going for nothing; its next expose
    // paints it all and starts them again.
    const QWindow* shownIn = window()->windowHandle();
    const bool exposed = shownIn != nullptr && shownIn->isExposed();
    if (graphics_.hasDirtyControls() && exposed) {
        return;
    }
    frameTimer_.stop();
    tickingOrStarting_.store(false);
    // A mark made between the look above and the reset found ticks running
    // and posted nothing: look once more.
    if (graphics_.hasDirtyControls() && exposed) {
        controlBecameDirty(IRepaint::AtNextTick);
    }
}

void PanelWidget::paintEvent(QPaintEvent* event) {
    // A move to a screen of another density: drawn at the new one.
    if (devicePixelRatioF() != graphics_.deviceScale()) {
        graphics_.setDeviceScale(devicePixelRatioF());
    }
    std::vector<IRect> areas;
    for (const QRect& rect : event->region()) {
        areas.push_back({rect.left(), rect.top(), rect.right() + 1, rect.bottom() + 1});
    }
    QPainter painter(this);
    if (QImage* image = backingStoreImage(painter)) {
        const QTransform toDevice = painter.deviceTransform();
        painter.end();
        // constBits: bits() would detach a shared image and draw into a copy.
        graphics_.paintInto(
            PixelTarget{reinterpret_cast<std::uint32_t*>(const_cast<uchar*>(image->constBits())),
                        image->width(), image->height(), static_cast<int>(image->bytesPerLine()),
                        toDevice.dx(), toDevice.dy()},
            areas);
        keepTickingForRedraws();
        return;
    }
    // Another backing store: each area drawn into pixels of its own size and copied.
    const double density = graphics_.deviceScale();
    for (const IRect& area : areas) {
        QImage piece(static_cast<int>(area.width() * density),
                     static_cast<int>(area.height() * density),
                     QImage::Format_ARGB32_Premultiplied);
        piece.fill(Qt::black);
        graphics_.paintInto(
            PixelTarget{reinterpret_cast<std::uint32_t*>(piece.bits()), piece.width(),
                        piece.height(), static_cast<int>(piece.bytesPerLine()),
                        -area.left * density, -area.top * density},
            {area});
        piece.setDevicePixelRatio(density);
        painter.drawImage(QPointF(area.left, area.top), piece);
    }
    keepTickingForRedraws();
}

// A control that asked, while drawn, to be drawn again (a held key counting
// its frames) is dirty only now, after the tick that stopped for want of
// dirty controls; the ticks go on at their pace rather than at once.
void PanelWidget::keepTickingForRedraws() {
    if (graphics_.hasDirtyControls() && !tickingOrStarting_.exchange(true)) {
        frameTimer_.start();
    }
    // Posted: the frame reaches the screen first, the packing comes after.
    if (graphics_.hasUnpackedPictures()) {
        QMetaObject::invokeMethod(
            this,
            [this] {
                graphics_.packPictures();
                giveBackFreedMemory();
            },
            Qt::QueuedConnection);
    }
}

// Qt grabs the mouse from a press until the last button is released, so the
// control under the press receives its release even outside the widget.
void PanelWidget::mousePressEvent(QMouseEvent* event) {
    const QPoint at = eventPoint(event);
    graphics_.onMouseDown(at.x(), at.y(), panelButton(event->button()));
}

void PanelWidget::mouseReleaseEvent(QMouseEvent* event) {
    const QPoint at = eventPoint(event);
    graphics_.onMouseUp(at.x(), at.y());
}

void PanelWidget::mouseDoubleClickEvent(QMouseEvent* event) {
    const QPoint at = eventPoint(event);
    graphics_.onMouseDoubleClick(at.x(), at.y());
}

void PanelWidget::mouseMoveEvent(QMouseEvent* event) {
    const QPoint at = eventPoint(event);
    graphics_.onMouseMove(at.x(), at.y());
}

void PanelWidget::showCursor(ICursor cursor) {
    if (cursor == ICursor::ResizeDiagonal) {
        setCursor(Qt::SizeFDiagCursor);
    } else {
        unsetCursor();
    }
}

void PanelWidget::followGuiSize(int width, int height) {
    setFixedSize(width, height);
    updateGeometry();
    update();
    QWidget* top = window();
    if (top != this) {
        if (QLayout* layout = top->layout()) {
            layout->activate();
        }
        top->adjustSize();
    }
}

}  // namespace tessivane
