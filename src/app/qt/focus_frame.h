#pragma once
// The frame a list or the log draws round its view while it has the
// keyboard focus: the style's own focus cue is a dotted row outline, or for
// the log only the caret, and nothing at all on an empty list. The view
// keeps a band of kFocusFrameWidth free on each side (viewport margins),
// where the frame goes, so that it hides no row and no text.
#include <QColor>
#include <QPalette>

class QAbstractScrollArea;

namespace morvel::qt {

// The frame's width in the view's pixels.
inline constexpr int kFocusFrameWidth = 2;

// The contrast ratio of two colours, 1 to 21, as the web's accessibility
// guidelines reckon it from their relative luminance.
double contrastRatio(const QColor& a, const QColor& b);

// The palette's highlight where it stands out at least 3:1 from the view's
// background, else its text colour.
QColor focusFrameColour(const QPalette& palette);

// Paints the band round the area's viewport, in the area's own paint
// event: the frame while the area has the focus, else its background.
void paintFocusBand(QAbstractScrollArea& area);

}  // namespace morvel::qt
