// The program file's icon resource and the window's icon: the same 32 x 32
// image, drawn from the same pixels.
#include <gtest/gtest.h>

#include <cstdint>
#include <fstream>
#include <iterator>
#include <string>

#include "app/app_icon.h"
#include "app/win32/window_icon.h"
#include "window_fixture.h"

namespace morvel::testing {
namespace {

// Reads a little-endian number of up to four bytes, starting from its highest byte: the bytes 20
// 03 give 0x03 << 8 | 0x20 = 0x320. The cast to uint8_t keeps a byte of 0x80 or more from being
// sign-extended. Nothing checks the range, so the caller must know that at + size lies within
// bytes.
std::uint32_t le(const std::string& bytes, std::size_t at, int size) {
    std::uint32_t v = 0;
    for (int i = size - 1; i >= 0; --i) v = v << 8 | static_cast<std::uint8_t>(bytes[at + static_cast<std::size_t>(i)]);
    return v;
}

TEST(IconTest, IconFileHoldsThe256ColourImage) {
    std::ifstream in(MORVEL_ICO_FILE, std::ios::binary);
    const std::string ico{std::istreambuf_iterator<char>(in), {}};
    // 22 bytes are the 6-byte file header and one 16-byte directory entry; the fields read below
    // all lie within them.
    ASSERT_GT(ico.size(), 22u);
    EXPECT_EQ(le(ico, 0, 2), 0u);
    EXPECT_EQ(le(ico, 2, 2), 1u);  // an icon
    EXPECT_EQ(le(ico, 4, 2), 1u);  // one image
    EXPECT_EQ(le(ico, 6, 1), 32u);
    EXPECT_EQ(le(ico, 7, 1), 32u);
    EXPECT_EQ(le(ico, 12, 2), 8u);  // 8 bits a pixel
    const std::size_t image = le(ico, 18, 4);
    // The entry gives the image's offset at 18 and its length at 14. Their sum must be the file's
    // size, so nothing follows the image.
    ASSERT_EQ(ico.size(), image + le(ico, 14, 4));
    // The image opens with a bitmap header whose first field is its own length, and the palette
    // follows it. With the image at 22 and a header of 40 bytes, the palette starts at 62 and the
    // pixels at 62 + 1024 = 1086.
    const std::size_t palette = image + le(ico, image, 4);
    const std::size_t pixels = palette + 256 * 4;
    for (int y = 0; y < kAppIconSize; ++y) {
        for (int x = 0; x < kAppIconSize; ++x) {
            // Bitmap rows are stored from the bottom up, so y = 0 is read from row 31, at 992
            // bytes into the pixels. A row of 32 one-byte pixels is a multiple of four and needs
            // no padding.
            const std::size_t slot =
                static_cast<std::uint8_t>(ico[pixels + static_cast<std::size_t>((31 - y) * 32 + x)]);
            const std::uint32_t bgr = le(ico, palette + slot * 4, 3);
            const std::uint32_t rgb = (bgr & 0xFF) << 16 | (bgr & 0xFF00) | bgr >> 16;
            ASSERT_EQ(rgb, appIconPixel(x, y)) << x << "," << y;
        }
    }
    // The mask is all clear: fully opaque.
    for (std::size_t i = pixels + 32 * 32; i < ico.size(); ++i) ASSERT_EQ(ico[i], 0);
}

TEST(IconTest, WindowIconHasTheSamePixels) {
    HICON icon = win32::createAppIcon();
    ASSERT_NE(icon, nullptr);
    ICONINFO info{};
    // GetIconInfo hands over new bitmaps for the colours and the mask, which the caller has to
    // delete apart from the icon.
    ASSERT_TRUE(GetIconInfo(icon, &info));
    BITMAPINFO header{};
    header.bmiHeader.biSize = sizeof header.bmiHeader;
    header.bmiHeader.biWidth = 32;
    // A negative height asks for the rows from the top down, so that pixels[y * 32 + x] is the
    // point (x, y) without turning the image over.
    header.bmiHeader.biHeight = -32;
    header.bmiHeader.biPlanes = 1;
    header.bmiHeader.biBitCount = 32;
    header.bmiHeader.biCompression = BI_RGB;
    std::uint32_t pixels[32 * 32] = {};
    HDC screen = GetDC(nullptr);
    // The return value is the number of rows copied, so anything but 32 means the array was not
    // filled.
    EXPECT_EQ(GetDIBits(screen, info.hbmColor, 0, 32, pixels, &header, DIB_RGB_COLORS), 32);
    ReleaseDC(nullptr, screen);
    for (int y = 0; y < 32; ++y) {
        // The top byte of a 32-bit pixel is no part of its colour and is masked off.
        for (int x = 0; x < 32; ++x) ASSERT_EQ(pixels[y * 32 + x] & 0xFFFFFF, appIconPixel(x, y)) << x << "," << y;
    }
    DeleteObject(info.hbmColor);
    DeleteObject(info.hbmMask);
    DestroyIcon(icon);
}

}  // namespace
}  // namespace morvel::testing

namespace morvel::testing {
namespace {

// The program file carries the icon as its first icon group, which the
// shell shows for the file.
TEST(IconTest, ProgramFileCarriesTheIcon) {
    char full[MAX_PATH] = {};
    // Made absolute so that the loader opens this very file and does not search its own folders
    // for a relative name.
    ASSERT_GT(GetFullPathNameA(MORVEL_EXE, MAX_PATH, full, nullptr), 0u);
    // Mapped as data only: the resources can be found, but none of the program's code runs.
    HMODULE program = LoadLibraryExA(full, nullptr, LOAD_LIBRARY_AS_DATAFILE | LOAD_LIBRARY_AS_IMAGE_RESOURCE);
    ASSERT_NE(program, nullptr) << full;
    HRSRC group = FindResourceW(program, MAKEINTRESOURCEW(1), RT_GROUP_ICON);
    ASSERT_NE(group, nullptr);
    // The pointer leads into the mapped file and is not freed by itself. It is valid until
    // FreeLibrary, so all comparisons come before that call.
    const auto* dir = static_cast<const std::uint8_t*>(LockResource(LoadResource(program, group)));
    ASSERT_NE(dir, nullptr);
    EXPECT_EQ(dir[4] | dir[5] << 8, 1);  // one image
    EXPECT_EQ(dir[6], 32);
    EXPECT_EQ(dir[7], 32);
    EXPECT_EQ(dir[12] | dir[13] << 8, 8);  // 256 colours
    // An entry in a group resource ends in a two-byte resource id, where the entry in an icon file
    // has a four-byte offset. It is found at 6 + 12 = 18 and leads to the image, which is a
    // resource of its own.
    const int id = dir[18] | dir[19] << 8;
    HRSRC image = FindResourceW(program, MAKEINTRESOURCEW(id), RT_ICON);
    ASSERT_NE(image, nullptr);
    std::ifstream in(MORVEL_ICO_FILE, std::ios::binary);
    const std::string ico{std::istreambuf_iterator<char>(in), {}};
    const auto* bytes = static_cast<const char*>(LockResource(LoadResource(program, image)));
    // The resource holds the image alone, so the file is longer by its 22 bytes of headers, and
    // the two must agree byte for byte from there on.
    ASSERT_EQ(SizeofResource(program, image) + 22, ico.size());
    EXPECT_EQ(std::string(bytes, SizeofResource(program, image)), ico.substr(22));
    FreeLibrary(program);
}

}  // namespace
}  // namespace morvel::testing

namespace morvel::testing {
namespace {

// The PNG beside the program (the portable archive carries it): RGB, its
// data in one stored deflate block, the same pixels.
TEST(IconTest, PngBesideTheProgramHasTheSamePixels) {
    std::ifstream in(MORVEL_PNG_FILE, std::ios::binary);
    const std::string png{std::istreambuf_iterator<char>(in), {}};
    // The signature takes 8 bytes and the IHDR chunk 25: length 4, type 4, data 13 and checksum 4.
    ASSERT_GT(png.size(), 8u + 25u);
    EXPECT_EQ(png.substr(0, 8), std::string("\x89PNG\r\n\x1a\n", 8));
    EXPECT_EQ(png.substr(12, 4), "IHDR");
    // Width and height, both 32, highest byte first. The length is given because the text starts
    // with a NUL, which would otherwise end it at once.
    EXPECT_EQ(png.substr(16, 8), std::string("\0\0\0\x20\0\0\0\x20", 8));
    EXPECT_EQ(png[24], 8);  // bits a channel
    EXPECT_EQ(png[25], 2);  // RGB
    const std::size_t idat = png.find("IDAT");
    ASSERT_NE(idat, std::string::npos);
    // In a stored block the bytes stand uncompressed, so the rows can be read in place. They take
    // 32 * 97 = 3104 bytes, well within the 65535 one such block can hold.
    const std::size_t raw = idat + 4 + 2 + 5;  // zlib header, stored block header
    for (int y = 0; y < kAppIconSize; ++y) {
        // Each row is one filter byte and 96 bytes of colour, so row 2 starts 194 bytes after raw.
        const std::size_t row = raw + static_cast<std::size_t>(y) * (1 + 3 * 32);
        // Filter 0 leaves the row's bytes as they are; with another filter they would be
        // differences from their neighbours and not colours.
        ASSERT_EQ(png[row], 0);
        for (int x = 0; x < kAppIconSize; ++x) {
            const std::size_t at = row + 1 + static_cast<std::size_t>(x) * 3;
            const std::uint32_t rgb = static_cast<std::uint32_t>(static_cast<std::uint8_t>(png[at])) << 16 |
                                      static_cast<std::uint32_t>(static_cast<std::uint8_t>(png[at + 1])) << 8 |
                                      static_cast<std::uint8_t>(png[at + 2]);
            ASSERT_EQ(rgb, appIconPixel(x, y)) << x << "," << y;
        }
    }
}

}  // namespace
}  // namespace morvel::testing
