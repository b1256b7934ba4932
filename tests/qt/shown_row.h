#pragma once
// Whether a list row shows a colour in what its window shows (the window's
// own image, not a fresh rendering of the list).
#include <QColor>
#include <QImage>
#include <QListWidget>
#include <QScreen>

namespace morvel::testing {

// The Done mark's green.
inline const QColor kDoneGreen(0, 150, 0);

inline bool rowShowsColour(const QListWidget& list, int row, QColor colour = kDoneGreen) {
    QWidget* window = list.window();
    const QRect rect = list.visualItemRect(list.item(row));
    const QPoint topLeft = list.viewport()->mapTo(window, rect.topLeft());
    const QImage image =
        window->screen()->grabWindow(window->winId(), topLeft.x(), topLeft.y(), rect.width(), rect.height()).toImage();
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            if (QColor(image.pixel(x, y)) == colour) return true;
    return false;
}

}  // namespace morvel::testing
