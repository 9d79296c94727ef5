// Pictures decoded from their resource number whenever they are asked for:
// a control holds a picture only while it draws it, and keeps what it needs
// between draws itself (see IBitmapControl). Any thread.
#pragma once

#include <functional>
#include <optional>

#include "platform/bitmap.h"
#include "platform/plug/shared_bitmap.h"

namespace tessivane {

class PictureDecoder {
  public:
    using Decode = std::function<std::optional<Bitmap>(int id)>;

    explicit PictureDecoder(Decode decode);

    // Never null: an empty bitmap when the picture does not decode.
    SharedBitmap decode(int id) const;

  private:
    Decode decode_;
};

}  // namespace tessivane
