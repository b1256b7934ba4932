#pragma once
// The program's icon as plain pixels, so that every window toolkit and the
// build's icon writer draw the very same image.
#include <cstdint>

namespace morvel {

inline constexpr int kAppIconSize = 32;

// The colour of pixel (x, y), 0 at the top-left corner, as 0xRRGGBB; fully
// opaque. Outside the 32 x 32 square the result is 0.
std::uint32_t appIconPixel(int x, int y);

}  // namespace morvel
