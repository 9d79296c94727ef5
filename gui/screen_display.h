// The mirrored LCD under the panel picture: the latest screen image stretched
// to the display, a hint before the first one, click zones on the soft-key
// labels and the processor corner, and a double click that asks for a fresh
// screen. While the link cannot vouch for the picture, it is dimmed under a
// one-line note that says why.
#pragma once

#include <array>
#include <atomic>
#include <functional>
#include <mutex>
#include <optional>
#include <string>

#include "controller/controller_targets.h"
#include "controller/screen_image.h"
#include "platform/plug/draw_context.h"
#include "platform/plug/icontrol.h"
#include "platform/plug/shared_bitmap.h"

namespace tessivane {

inline constexpr const char* kScreenDisplayHint = "DOUBLE CLICK TO REFRESH SCREEN";

// How the hint is lettered at a GUI scale.
ITextStyle screenHintStyle(double scale);

class ScreenBitmapDisplay : public IControl, public ScreenImageTarget, public StaleNoteTarget {
  public:
    // Soft keys 1 to 4, then the processor key.
    static constexpr int kZoneCount = 5;
    using ClickZones = std::array<IRect, kZoneCount>;

    // `requestScreen` runs on a double click, `pressKey` on a click in a zone;
    // both hand their work on and return at once, so the GUI never waits.
    // `predrawnHint` and `predrawnHint2x` give the hint already lettered at
    // scale 1 and 2 on a plain screen, the usual first frames: drawing them
    // needs no font to be found, opened and rasterised while the user waits
    // for the window. Each is decoded for the draw that needs it and let go.
    ScreenBitmapDisplay(std::function<void()> requestScreen, std::function<void(int)> pressKey,
                        BitmapSource predrawnHint = {}, BitmapSource predrawnHint2x = {});

    bool exchangeBusy(bool busy) override { return busy_.exchange(busy); }
    void installImage(ScreenImage image) override;
    void showStaleNote(const std::string& note) override;

    // Copies taken under the display's lock, for any thread.
    std::optional<ScreenImage> currentImage() const;
    ClickZones clickZones() const;
    // Screens installed so far: tells a new dump of an unchanged screen from
    // no dump at all.
    std::uint64_t imagesInstalled() const;
    // The note over the mirror; empty when the mirror is the unit's screen.
    std::string staleNote() const;

    void onPress(int x, int y, MouseButton button) override;
    void onDoubleClick(int x, int y) override;
    void draw(IDrawContext& context) override;
    void onScale(double scale) override;

  private:
    void rescaleLocked(double scale);
    void rebuildScaledImageLocked();
    void computeClickZonesLocked();
    void drawStaleNoteLocked(IDrawContext& context);
    void drawHintLocked(IDrawContext& context);
    std::optional<int> zoneParameterAt(int x, int y) const;

    std::function<void()> requestScreen_;
    std::function<void(int)> pressKey_;
    BitmapSource predrawnHint_;
    BitmapSource predrawnHint2x_;
    std::atomic<bool> busy_{false};
    // Keeps installImage, onScale and draw apart, so that no draw uses a
    // scaled image that is being replaced.
    mutable std::mutex mutex_;
    double scale_ = 1.0;
    ITextStyle textStyle_;
    ITextStyle noteStyle_;
    std::string staleNote_;
    std::optional<ScreenImage> image_;
    std::uint64_t imagesInstalled_ = 0;
    std::optional<Bitmap> scaledImage_;
    ClickZones zones_{};
};

}  // namespace tessivane
