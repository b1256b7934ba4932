#include "app/app_icon.h"

namespace morvel {
namespace {

constexpr std::uint32_t kBackground = 0xCCCCCC;  // 204, 204, 204
constexpr std::uint32_t kBar = 0x999999;         // 153, 153, 153
constexpr std::uint32_t kCrossing = 0x000000;

// Both bars are 3 pixels thick and cross a little left of and below the
// centre.
constexpr bool inHorizontalBar(int y) { return y >= 15 && y <= 17; }
constexpr bool inVerticalBar(int x) { return x >= 14 && x <= 16; }

}  // namespace

std::uint32_t appIconPixel(int x, int y) {
    if (x < 0 || y < 0 || x >= kAppIconSize || y >= kAppIconSize) return 0;
    const bool h = inHorizontalBar(y);
    const bool v = inVerticalBar(x);
    if (h && v) return kCrossing;
    if (h || v) return kBar;
    return kBackground;
}

}  // namespace morvel
