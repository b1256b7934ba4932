/*
 * Builds the window's icon in memory from the shared pixel function, as a 32-bit colour bitmap and
 * a mask. The result is null on failure; otherwise the caller owns the icon.
 */
#include "app/win32/window_icon.h"

#include <cstdint>
#include <vector>

#include "app/app_icon.h"

namespace morvel::win32 {

HICON createAppIcon() {
    constexpr int size = kAppIconSize;
    BITMAPV5HEADER header{};
    header.bV5Size = sizeof header;
    header.bV5Width = size;
    header.bV5Height = -size;  // top row first
    header.bV5Planes = 1;
    header.bV5BitCount = 32;
    header.bV5Compression = BI_RGB;
    HDC screen = GetDC(nullptr);
    void* bits = nullptr;
    HBITMAP colour =
        CreateDIBSection(screen, reinterpret_cast<BITMAPINFO*>(&header), DIB_RGB_COLORS, &bits, nullptr, 0);
    ReleaseDC(nullptr, screen);
    if (!colour || !bits) return nullptr;
    auto* pixels = static_cast<std::uint32_t*>(bits);
    for (int y = 0; y < size; ++y) {
        // The top byte is alpha, set to full; a pixel 0x123456 is stored as 0xFF123456.
        for (int x = 0; x < size; ++x) pixels[y * size + x] = 0xFF000000u | appIconPixel(x, y);  // BGRA = 0xAARRGGBB
    }
    // An all-zero mask: every pixel is opaque.
    const std::vector<std::uint8_t> maskBits(size * size / 8, 0);
    HBITMAP mask = CreateBitmap(size, size, 1, 1, maskBits.data());
    ICONINFO info{};
    info.fIcon = TRUE;
    info.hbmColor = colour;
    info.hbmMask = mask;
    HICON icon = CreateIconIndirect(&info);
    // CreateIconIndirect copies both bitmaps, so they are deleted here whether or not it
    // succeeded.
    DeleteObject(colour);
    DeleteObject(mask);
    return icon;
}

}  // namespace morvel::win32
