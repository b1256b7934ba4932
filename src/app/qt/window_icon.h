#pragma once
// The program's icon as a Qt image, drawn from the toolkit-free pixels.
#include <QImage>

namespace morvel::qt {

QImage appIconImage();  // 32 x 32, opaque

}  // namespace morvel::qt
