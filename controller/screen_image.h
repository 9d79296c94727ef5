// A decoded LCD image on its way from the dump decoder to whoever shows it.
#pragma once

#include "platform/bitmap.h"

namespace tessivane {

struct ScreenImage {
    Bitmap bitmap;  // opaque: white where the dump's bit is 1, black where it is 0
    int width = 0;
    int height = 0;
    int frames = 1;
};

}  // namespace tessivane
