// The form table's twips as pixels at the DPIs windows are drawn at: every
// edge is within half a pixel of its exact place, so controls whose edges
// meet in twips still meet, and the log still ends at the client area's
// edges.
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "app/form_table.h"

namespace morvel::form {
namespace {

TEST(FormPixels, EdgesRoundToTheNearestPixelAtEveryDpi) {
    for (const int dpi : {96, 120, 144, 168, 192, 240, 288}) {
        SCOPED_TRACE(std::to_string(dpi) + " dpi");
        auto exact = [dpi](int twips) { return twips * dpi / 1440.0; };
        for (const Control& c : kControls) {
            SCOPED_TRACE(std::string(c.name.begin(), c.name.end()));
            const Twips at = inWindow(c);
            const PixelRect r = pixels(at, dpi);
            EXPECT_LE(std::abs(r.left - exact(at.left)), 0.5);
            EXPECT_LE(std::abs(r.top - exact(at.top)), 0.5);
            EXPECT_LE(std::abs(r.left + r.width - exact(at.left + at.width)), 0.5);
            EXPECT_LE(std::abs(r.top + r.height - exact(at.top + at.height)), 0.5);
        }
        const PixelRect log = pixels(inWindow(control(u"rtbLog")), dpi);
        EXPECT_EQ(log.left + log.width, pixels(kClientWidth, dpi));
        EXPECT_EQ(log.top + log.height, pixels(kClientHeight, dpi));
    }
    // At 96 dpi every place is a whole number of pixels, as drawn.
    for (const Control& c : kControls) {
        const PixelRect r = pixels(c.place, 96);
        EXPECT_EQ(r.left * 15, c.place.left);
        EXPECT_EQ(r.top * 15, c.place.top);
        EXPECT_EQ(r.width * 15, c.place.width);
        EXPECT_EQ(r.height * 15, c.place.height);
    }
}

}  // namespace
}  // namespace morvel::form
