#include "app/qt/focus_frame.h"

#include <QPainter>
#include <QWidget>
#include <algorithm>
#include <cmath>

namespace morvel::qt {
namespace {

double luminance(const QColor& c) {
    auto linear = [](double channel) {
        return channel <= 0.04045 ? channel / 12.92 : std::pow((channel + 0.055) / 1.055, 2.4);
    };
    return 0.2126 * linear(c.redF()) + 0.7152 * linear(c.greenF()) + 0.0722 * linear(c.blueF());
}

}  // namespace

double contrastRatio(const QColor& a, const QColor& b) {
    const double la = luminance(a), lb = luminance(b);
    return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

QColor focusFrameColour(const QPalette& palette) {
    const QColor base = palette.color(QPalette::Active, QPalette::Base);
    const QColor highlight = palette.color(QPalette::Active, QPalette::Highlight);
    return contrastRatio(highlight, base) >= 3.0 ? highlight : palette.color(QPalette::Active, QPalette::Text);
}

void drawFocusFrame(QWidget& view, const QWidget& owner) {
    if (!owner.hasFocus()) return;
    QPainter p(&view);
    const QColor colour = focusFrameColour(owner.palette());
    const QRect r = view.rect();
    const int w = kFocusFrameWidth;
    p.fillRect(QRect(r.left(), r.top(), r.width(), w), colour);
    p.fillRect(QRect(r.left(), r.bottom() - w + 1, r.width(), w), colour);
    p.fillRect(QRect(r.left(), r.top(), w, r.height()), colour);
    p.fillRect(QRect(r.right() - w + 1, r.top(), w, r.height()), colour);
}

}  // namespace morvel::qt
