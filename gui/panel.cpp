/*
 * Assembles the window's controls into one ordered list and routes their events to the actions it
 * was given. The order of the attach calls matters, because flashKey finds the key areas by their
 * positions in that list. Key areas call the press action directly, while LCD zones go through
 * pressFromZone, which also lights the matching area. Plain pointers to the LCD, the switch and
 * the progress bar serve the accessors and the controller's targets.
 */
#include "gui/panel.h"

#include "gui/load_bitmap.h"
#include "gui/panel_layout.h"
#include "platform/plug/igui_resize.h"
#include "resources/embedded_resources.h"

namespace tessivane {

namespace {

// Plain areas have no use for holdIndex, which is -1 in their table rows.
std::unique_ptr<KeyAreaControl> makeKeyArea(const KeyArea& area, PressKey press) {
    if (area.kind == KeyAreaKind::Hold) {
        return std::make_unique<IInvisibleSwitchControlWithHold>(area.pressIndex, area.holdIndex,
                                                                 area.rect, std::move(press));
    }
    return std::make_unique<IInvisibleSwitchControl>(area.pressIndex, area.rect, std::move(press));
}

std::unique_ptr<IPlugGUIResize> makeResizeAddOn(std::unique_ptr<GuiScaleStore> store) {
    return std::make_unique<IPlugGUIResize>(
        std::move(store), kGuiWidth, kGuiHeight,
        IPlugGUIResize::Options{kResizeHandleSize, kResizeHandleSize, kMinGuiScale, kMaxGuiScale});
}

}  // namespace

// Delegates in two steps: this one supplies a store in memory, the next the built-in pictures.
Panel::Panel(PanelActions actions)
    : Panel(std::move(actions), std::make_unique<MemoryGuiScaleStore>()) {}

Panel::Panel(PanelActions actions, std::unique_ptr<GuiScaleStore> scaleStore)
    : Panel(std::move(actions), std::move(scaleStore), builtInPictures()) {}

Panel::Panel(PanelActions actions, std::unique_ptr<GuiScaleStore> scaleStore,
             const PictureDecoder& pictures)
    : actions_(std::move(actions)),
      graphics_(std::make_unique<IGraphics>(kGuiWidth, kGuiHeight, kFramesPerSecond)) {
    // The resize add-on reads the stored scale when it is made, before the
    // controls exist; it joins the list last.
    std::unique_ptr<IPlugGUIResize> resize = makeResizeAddOn(std::move(scaleStore));
    // Both attach calls put their control at the front of the list, so the
    // black background ends first and the picture second.
    graphics_->attachBackground(
        kGuiWidth, kGuiHeightWithoutDisplay,
        [&pictures] { return pictures.decode(kPanelPictureResourceId); },
        [&pictures] { return pictures.decode(kPanelPicture2xResourceId); });
    graphics_->attachPanelBackground(kPanelBackgroundArgb);

    // The callbacks capture `this`, so they depend on the panel staying at one address; copying it
    // is deleted.
    auto screen = std::make_unique<ScreenBitmapDisplay>(
        [this] {
            if (actions_.requestScreen) {
                actions_.requestScreen();
            }
        },
        [this](int key) { pressFromZone(key); },
        [&pictures] { return pictures.decode(kScreenHintResourceId); },
        [&pictures] { return pictures.decode(kScreenHint2xResourceId); });
    // Taken while `screen` still holds the control, as the next line gives it away.
    screen_ = screen.get();
    graphics_->attachControl(std::move(screen));
    auto screenSwitch = std::make_unique<DisplayScreenCheckbox>();
    switch_ = screenSwitch.get();
    switch_->setSwitchedListener([this] {
        if (actions_.screenSwitched) {
            actions_.screenSwitched();
        }
    });
    graphics_->attachControl(std::move(screenSwitch));
    auto progress = std::make_unique<ScreenDownloadProgressBarControl>();
    progress_ = progress.get();
    graphics_->attachControl(std::move(progress));

    // The background, picture, LCD, switch and progress bar hold positions 0 to 4, so the 31 areas
    // take 5 to 35, as kFirstKeyAreaControl expects.
    for (const KeyArea& area : kKeyAreas) {
        graphics_->attachControl(makeKeyArea(area, actions_.press));
    }
    graphics_->attachResizeAddOn(std::move(resize));
}

ControllerTargets Panel::targets() const {
    ControllerTargets targets;
    targets.screen = screen_;
    // The LCD control implements both interfaces, so images and notes reach the same object.
    targets.staleNote = screen_;
    targets.progress = progress_;
    targets.screenSwitch = switch_;
    return targets;
}

void Panel::flashKey(int key) {
    for (int index = kFirstKeyAreaControl; index < kFirstKeyAreaControl + kKeyAreaCount; ++index) {
        auto* area = graphics_->controlAs<KeyAreaControl>(index);
        // Only pressIndex is compared, never holdIndex; a key that matches no area flashes
        // nothing.
        if (area != nullptr && area->pressIndex() == key) {
            area->flash();
        }
    }
}

// A zone on the LCD is a key of the unit: it shows on the key's area too.
void Panel::pressFromZone(int key) {
    // The area flashes even when no press action is set.
    flashKey(key);
    if (actions_.press) {
        actions_.press(key);
    }
}

}  // namespace tessivane
