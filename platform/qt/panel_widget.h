// A Qt widget that shows a graphics object's back buffer and feeds it the
// mouse. The widget owns nothing of the GUI; the graphics object must outlive it.
#pragma once

#include <QTimer>
#include <QWidget>

#include "platform/plug/igraphics.h"

namespace tessivane {

inline constexpr int kFrameTickIntervalMs = 8;

class PanelWidget : public QWidget {
  public:
    explicit PanelWidget(IGraphics& graphics, QWidget* parent = nullptr);
    ~PanelWidget() override;

    QSize sizeHint() const override;
    IGraphics& graphics() const { return graphics_; }

    // One frame tick: redraws the dirty controls and repaints what changed.
    void frameTick();

  protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;

  private:
    void followGuiSize(int width, int height);

    IGraphics& graphics_;
    QTimer frameTimer_;
};

}  // namespace tessivane
