// The two plain controls the graphics object puts behind everything else: a
// colour over the whole GUI and a picture drawn at its own size.
#pragma once

#include <cstdint>
#include <utility>
#include <vector>

#include "platform/bitmap.h"
#include "platform/plug/icontrol.h"
#include "platform/plug/shared_bitmap.h"

namespace tessivane {

class IPanelControl : public IControl {
  public:
    IPanelControl(const IRect& rect, std::uint32_t argb) : IControl(rect), argb_(argb) {}
    std::uint32_t colour() const { return argb_; }
    void draw(IDrawContext& context) override;

  private:
    std::uint32_t argb_;
};

// The panel's picture, held only while a paint needs more of it than the
// patches kept under the controls that redraw. The first whole paint at a
// scale decodes it and keeps those patches; after every paint the decoded
// pictures go (releasePicture), so between paints only the patches stay.
// Above scale 1 (or on a denser screen) the picture is drawn resampled to its
// scaled rectangle in screen pixels, from the double-size picture when there
// is one. The double-size picture is asked for only then: a GUI that never
// goes above scale 1 on a plain screen never decodes it.
class IBitmapControl : public IControl {
  public:
    IBitmapControl(const IRect& rect, BitmapSource picture, BitmapSource doubleSize = {});
    // What the paint going on copies: the picture, the double-size picture
    // when the scale wants exactly its size, or a resampling of one of them.
    // Null between paints.
    const SharedBitmap& shownBitmap() const { return shown_; }
    void draw(IDrawContext& context) override;
    void onScale(double scale) override;
    // After a paint: the decoded pictures go.
    void releasePicture();
    // The bytes kept between paints, for the benchmarks' and tests' sake.
    std::size_t patchBytes() const;
    // Packs the patches taken by the last whole paint. Packing takes a few
    // milliseconds at scale 2, so the host does it after the frame is shown.
    void packPatches();
    bool hasUnpackedPatches() const;

  private:
    // Packed as PNG bytes: the picture under the keys is smooth metal and
    // lettering, which packs to a tenth of its pixels or less; a patch is
    // unpacked only for the draw that needs it.
    struct Patch {
        IRect rect;     // GUI pixels at the current scale
        Bitmap pixels;  // until packed
        std::vector<std::uint8_t> png;
    };
    void makeShown();
    bool patchesCover(const IRect& area) const;
    void keepPatches();

    BitmapSource loadPicture_;
    std::vector<Patch> patches_;
    bool patchesTaken_ = false;

    BitmapSource loadDoubleSize_;
    SharedBitmap shown_;
    double screenScale_ = 1.0;
    double pixelRatio_ = 1.0;
};

}  // namespace tessivane
