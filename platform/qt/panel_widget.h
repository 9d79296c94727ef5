// A Qt widget that has a graphics object draw its controls straight into the
// window's backing store and feeds it the mouse. The widget owns nothing of
// the GUI; the graphics object must outlive it.
#pragma once

#include <atomic>
#include <functional>

#include <QTimer>
#include <QWidget>

#include "platform/plug/igraphics.h"
#include "platform/qt/gui_thread_mailbox.h"

namespace tessivane {

inline constexpr int kFrameTickIntervalMs = 8;

class PanelWidget : public QWidget {
  public:
    // `frameTickIntervalMs` is the time between frame ticks while they run.
    explicit PanelWidget(IGraphics& graphics, QWidget* parent = nullptr,
                         int frameTickIntervalMs = kFrameTickIntervalMs);
    ~PanelWidget() override;

    QSize sizeHint() const override;
    IGraphics& graphics() const { return graphics_; }

    // One frame tick: redraws the dirty controls and repaints what changed.
    // The ticks run only while some control is dirty (a held key area keeps
    // itself dirty, counting its frames); an idle panel costs nothing.
    void frameTick();
    bool isTicking() const { return frameTimer_.isActive(); }

  protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;

  private:
    void followGuiSize(int width, int height);
    void showCursor(ICursor cursor);
    // Any thread: a control became dirty.
    void controlBecameDirty(IRepaint when);
    // Any thread: the work runs on the GUI thread, later.
    void postToGuiThread(std::function<void()> work);
    void startTicking();
    // Draws and shows what is marked to be painted now, between ticks.
    void paintNow();
    void keepTickingForRedraws();

    IGraphics& graphics_;
    QTimer frameTimer_;
    // Set while ticks run or a start is on its way to the GUI thread, so a
    // stream of dirty marks posts one start.
    std::atomic<bool> tickingOrStarting_{false};
    // Set while a paint-now is on its way, so a burst of marks posts one.
    std::atomic<bool> paintNowPosted_{false};
    // Last, so it goes first: no start runs on a half-destroyed widget.
    GuiThreadMailbox mailbox_;
};

}  // namespace tessivane
