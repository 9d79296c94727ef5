#include "platform/qt/panel_widget.h"

#include <utility>

#include <QImage>
#include <QLayout>
#include <QMouseEvent>
#include <QPainter>
#include <QThread>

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

}  // namespace

PanelWidget::PanelWidget(IGraphics& graphics, QWidget* parent, int frameTickIntervalMs)
    : QWidget(parent), graphics_(graphics) {
    // Every pixel comes from the back buffer: Qt need not clear anything first.
    setAttribute(Qt::WA_OpaquePaintEvent);
    setFixedSize(graphics_.width(), graphics_.height());
    // The back buffer holds as many pixels as the screen shows, so a screen
    // of twice the density draws the panel sharp, not enlarged.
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
        repaint(painted.left, painted.top, painted.width(), painted.height());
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
        update(dirty.left, dirty.top, dirty.width(), dirty.height());
    }
    if (graphics_.hasDirtyControls()) {
        return;
    }
    frameTimer_.stop();
    tickingOrStarting_.store(false);
    // A mark made between the look above and the reset found ticks running
    // and posted nothing: look once more.
    if (graphics_.hasDirtyControls()) {
        controlBecameDirty(IRepaint::AtNextTick);
    }
}

void PanelWidget::paintEvent(QPaintEvent* event) {
    const Bitmap& buffer = graphics_.backBuffer();
    if (buffer.isEmpty()) {
        return;
    }
    // The back buffer already has QImage's premultiplied ARGB32 layout: wrapped, not copied.
    QImage image(reinterpret_cast<const uchar*>(buffer.pixels.data()), buffer.width, buffer.height,
                 buffer.width * 4, QImage::Format_ARGB32_Premultiplied);
    const double density = graphics_.deviceScale();
    image.setDevicePixelRatio(density);
    QPainter painter(this);
    const QRectF area = event->rect();
    const QRectF source(area.x() * density, area.y() * density, area.width() * density,
                        area.height() * density);
    painter.drawImage(area, image, source);
    // A move to a screen of another density: drawn again at the new one.
    if (devicePixelRatioF() != density) {
        graphics_.setDeviceScale(devicePixelRatioF());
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
