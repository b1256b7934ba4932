/*
 * Picks a focus colour that stands out from the view's background and paints it as four strips
 * round the viewport. The same strips are painted in the background colour when the focus is
 * elsewhere.
 */
#include "app/qt/focus_frame.h"

#include <QPainter>
#include <QAbstractScrollArea>
#include <algorithm>
#include <cmath>

namespace morvel::qt {
namespace {

// Undoes the sRGB curve for each channel, then weights them; the weights add up to 1, so black
// gives 0 and white 1.
double luminance(const QColor& c) {
    auto linear = [](double channel) {
        return channel <= 0.04045 ? channel / 12.92 : std::pow((channel + 0.055) / 1.055, 2.4);
    };
    return 0.2126 * linear(c.redF()) + 0.7152 * linear(c.greenF()) + 0.0722 * linear(c.blueF());
}

}  // namespace

// The order of the colours doesn't matter. Black and white give 1.05 / 0.05 = 21, equal colours 1.
double contrastRatio(const QColor& a, const QColor& b) {
    const double la = luminance(a), lb = luminance(b);
    return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

QColor focusFrameColour(const QPalette& palette) {
    const QColor base = palette.color(QPalette::Active, QPalette::Base);
    const QColor highlight = palette.color(QPalette::Active, QPalette::Highlight);
    return contrastRatio(highlight, base) >= 3.0 ? highlight : palette.color(QPalette::Active, QPalette::Text);
}

void paintFocusBand(QAbstractScrollArea& area) {
    QPainter p(&area);
    const QColor colour = area.hasFocus() ? focusFrameColour(area.palette())
                                          : area.palette().color(QPalette::Active, QPalette::Base);
    // For a 100 by 50 viewport at (2, 2), the outer rectangle is 104 by 54 at (0, 0).
    const QRect inner = area.viewport()->geometry();
    const QRect r = inner.adjusted(-kFocusFrameWidth, -kFocusFrameWidth, kFocusFrameWidth, kFocusFrameWidth);
    p.fillRect(QRect(r.left(), r.top(), r.width(), kFocusFrameWidth), colour);
    // QRect's bottom() and right() are the last pixels inside, hence the + 1.
    p.fillRect(QRect(r.left(), inner.bottom() + 1, r.width(), kFocusFrameWidth), colour);
    p.fillRect(QRect(r.left(), inner.top(), kFocusFrameWidth, inner.height()), colour);
    p.fillRect(QRect(inner.right() + 1, inner.top(), kFocusFrameWidth, inner.height()), colour);
}

}  // namespace morvel::qt
