#pragma once
// The frame a list or the log draws round its view while it has the
// keyboard focus: the style's own focus cue is a dotted row outline, or for
// the log only the caret, and nothing at all on an empty list.
#include <QColor>
#include <QPalette>

class QWidget;

namespace morvel::qt {

// The frame's width in the view's pixels.
inline constexpr int kFocusFrameWidth = 2;

// The contrast ratio of two colours, 1 to 21, as the web's accessibility
// guidelines reckon it from their relative luminance.
double contrastRatio(const QColor& a, const QColor& b);

// The palette's highlight where it stands out at least 3:1 from the view's
// background, else its text colour.
QColor focusFrameColour(const QPalette& palette);

// Draws the frame along the edges of view (a scroll area's viewport), in
// its paint event, when owner has the focus.
void drawFocusFrame(QWidget& view, const QWidget& owner);

}  // namespace morvel::qt
