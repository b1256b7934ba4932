/*
 * Copies the icon pixel by pixel from appIconPixel, setting the top byte so that each pixel is
 * opaque.
 */
#include "app/qt/window_icon.h"

#include "app/app_icon.h"

namespace morvel::qt {

QImage appIconImage() {
    QImage image(kAppIconSize, kAppIconSize, QImage::Format_RGB32);
    for (int y = 0; y < kAppIconSize; ++y)
        for (int x = 0; x < kAppIconSize; ++x) image.setPixel(x, y, 0xFF000000u | appIconPixel(x, y));
    return image;
}

}  // namespace morvel::qt
