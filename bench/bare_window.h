// The yardstick for the window's costs: a bare Qt main window of the remote's
// size, with the same one-menu bar and a central widget of the panel's size
// that paints itself in one fill, so it pays for a frame as the panel does.
#pragma once

#include <QColor>
#include <QMainWindow>
#include <QMenuBar>
#include <QPaintEvent>
#include <QPainter>
#include <QWidget>

#include "gui/panel_layout.h"

namespace tessivane::bench {

class FilledPanel : public QWidget {
  public:
    FilledPanel() {
        setAttribute(Qt::WA_OpaquePaintEvent);
        setFixedSize(kGuiWidth, kGuiHeight);
    }

  protected:
    void paintEvent(QPaintEvent* event) override {
        QPainter painter(this);
        painter.fillRect(event->rect(), QColor(0x30, 0x30, 0x30));
    }
};

class BareWindow : public QMainWindow {
  public:
    BareWindow() {
        menuBar()->addMenu("&Eventide");
        panel_ = new FilledPanel;
        setCentralWidget(panel_);
    }
    QWidget& panel() const { return *panel_; }

  private:
    FilledPanel* panel_;
};

}  // namespace tessivane::bench
