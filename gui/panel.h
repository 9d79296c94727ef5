// The window's panel: the framework's graphics object with the panel picture,
// the mirrored LCD, the screen-update switch, the progress bar and a key area
// over every key. It turns clicks, holds and LCD zones into keys for the
// front end's press, keeps its own highlights, and offers the controller its
// targets. Built and used on the GUI thread; the targets take any thread.
#pragma once

#include <functional>
#include <memory>

#include "controller/controller_targets.h"
#include "gui/display_checkbox.h"
#include "gui/download_progress_bar.h"
#include "gui/gui_scale_file.h"
#include "gui/invisible_switch.h"
#include "gui/picture_decoder.h"
#include "gui/screen_display.h"
#include "platform/plug/igraphics.h"

namespace tessivane {

// What the panel asks of the controller. Each returns at once.
struct PanelActions {
    PressKey press;                        // a key from a key area or an LCD zone
    std::function<void()> requestScreen;   // a double click on the LCD
    std::function<void()> screenSwitched;  // the screen-update switch changed
};

class Panel {
  public:
    // The GUI scale lives in `scaleStore` (GuiScale.ini, or memory). The
    // pictures are decoded by `pictures`, which must outlive the panel, for
    // the paints that need them; the double-size picture only while the panel
    // is above scale 1 on the screen.
    Panel(PanelActions actions, std::unique_ptr<GuiScaleStore> scaleStore,
          const PictureDecoder& pictures);
    Panel(PanelActions actions, std::unique_ptr<GuiScaleStore> scaleStore);
    explicit Panel(PanelActions actions);
    Panel(const Panel&) = delete;
    Panel& operator=(const Panel&) = delete;

    IGraphics& graphics() const { return *graphics_; }
    ScreenBitmapDisplay& screenDisplay() const { return *screen_; }
    DisplayScreenCheckbox& screenSwitch() const { return *switch_; }
    ScreenDownloadProgressBarControl& progressBar() const { return *progress_; }
    // For the controller, which reports to them from its worker threads.
    ControllerTargets targets() const;

    // A press made elsewhere (a hot-key) shows on its key area for a moment.
    void flashKey(int key);

  private:
    void pressFromZone(int key);

    PanelActions actions_;
    std::unique_ptr<IGraphics> graphics_;
    ScreenBitmapDisplay* screen_ = nullptr;
    DisplayScreenCheckbox* switch_ = nullptr;
    ScreenDownloadProgressBarControl* progress_ = nullptr;
};

}  // namespace tessivane
