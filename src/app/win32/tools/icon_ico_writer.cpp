// Writes the program's icon as a .ico file for the resource compiler, and as
// a PNG for the portable archive, which carries the icon beside the program.
// Built for and run on the build machine, so that a cross build needs no
// target program to run; draws from the same pixels as the window.
#include <cstdint>
#include <cstdio>
#include <map>
#include <vector>

#include "app/app_icon.h"

namespace {

void put16(std::vector<std::uint8_t>& out, unsigned v) {
    out.push_back(static_cast<std::uint8_t>(v & 0xFF));
    out.push_back(static_cast<std::uint8_t>((v >> 8) & 0xFF));
}

void put32(std::vector<std::uint8_t>& out, std::uint32_t v) {
    put16(out, v & 0xFFFF);
    put16(out, v >> 16);
}

void put32be(std::vector<std::uint8_t>& out, std::uint32_t v) {
    for (int shift = 24; shift >= 0; shift -= 8) out.push_back(static_cast<std::uint8_t>((v >> shift) & 0xFF));
}

std::uint32_t crc32(const std::uint8_t* data, std::size_t size) {
    std::uint32_t crc = 0xFFFFFFFFu;
    for (std::size_t i = 0; i < size; ++i) {
        crc ^= data[i];
        for (int k = 0; k < 8; ++k) crc = (crc >> 1) ^ (0xEDB88320u & (0u - (crc & 1u)));
    }
    return ~crc;
}

void chunk(std::vector<std::uint8_t>& out, const char* type, const std::vector<std::uint8_t>& data) {
    put32be(out, static_cast<std::uint32_t>(data.size()));
    const std::size_t start = out.size();
    out.insert(out.end(), type, type + 4);
    out.insert(out.end(), data.begin(), data.end());
    put32be(out, crc32(out.data() + start, out.size() - start));
}

// RGB, 8 bits a channel, the image data in one stored (uncompressed)
// deflate block: the image is small enough for one.
std::vector<std::uint8_t> png() {
    constexpr int size = morvel::kAppIconSize;
    std::vector<std::uint8_t> raw;
    for (int y = 0; y < size; ++y) {
        raw.push_back(0);  // no filter
        for (int x = 0; x < size; ++x) {
            const std::uint32_t rgb = morvel::appIconPixel(x, y);
            raw.push_back(static_cast<std::uint8_t>(rgb >> 16));
            raw.push_back(static_cast<std::uint8_t>(rgb >> 8));
            raw.push_back(static_cast<std::uint8_t>(rgb));
        }
    }
    std::vector<std::uint8_t> z = {0x78, 0x01, 0x01};
    put16(z, static_cast<unsigned>(raw.size()));
    put16(z, static_cast<unsigned>(~raw.size() & 0xFFFF));
    z.insert(z.end(), raw.begin(), raw.end());
    std::uint32_t a = 1, b = 0;
    for (std::uint8_t byte : raw) {
        a = (a + byte) % 65521;
        b = (b + a) % 65521;
    }
    put32be(z, b << 16 | a);

    std::vector<std::uint8_t> out = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
    std::vector<std::uint8_t> header;
    put32be(header, size);
    put32be(header, size);
    header.insert(header.end(), {8, 2, 0, 0, 0});  // 8 bits, RGB, deflate, no filter set, not interlaced
    chunk(out, "IHDR", header);
    chunk(out, "IDAT", z);
    chunk(out, "IEND", {});
    return out;
}

bool writeFile(const char* path, const std::vector<std::uint8_t>& bytes) {
    std::FILE* file = std::fopen(path, "wb");
    if (!file) {
        std::perror(path);
        return false;
    }
    const bool written = std::fwrite(bytes.data(), 1, bytes.size(), file) == bytes.size();
    if (std::fclose(file) != 0 || !written) {
        std::perror(path);
        return false;
    }
    return true;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 3) {
        std::fprintf(stderr, "usage: %s OUTPUT.ico OUTPUT.png\n", argv[0]);
        return 2;
    }
    constexpr int size = morvel::kAppIconSize;
    // 256 colours: a palette of the few the image uses, then unused slots.
    std::map<std::uint32_t, std::uint8_t> slots;
    std::vector<std::uint32_t> palette;
    for (int y = 0; y < size; ++y) {
        for (int x = 0; x < size; ++x) {
            const std::uint32_t rgb = morvel::appIconPixel(x, y);
            if (slots.emplace(rgb, static_cast<std::uint8_t>(palette.size())).second) palette.push_back(rgb);
        }
    }
    palette.resize(256, 0);

    const std::uint32_t pixelBytes = size * size;       // 8 bits, rows already 4-aligned
    const std::uint32_t maskBytes = size * (size / 8);  // 1 bit, 4 bytes a row
    const std::uint32_t imageBytes = 40 + 256 * 4 + pixelBytes + maskBytes;

    std::vector<std::uint8_t> out;
    put16(out, 0);  // reserved
    put16(out, 1);  // icon
    put16(out, 1);  // one image
    out.push_back(size);
    out.push_back(size);
    out.push_back(0);  // 256 colours
    out.push_back(0);
    put16(out, 1);  // planes
    put16(out, 8);  // bits per pixel
    put32(out, imageBytes);
    put32(out, 6 + 16);

    put32(out, 40);
    put32(out, size);
    put32(out, size * 2);  // colour rows and mask rows
    put16(out, 1);
    put16(out, 8);
    put32(out, 0);  // uncompressed
    put32(out, pixelBytes + maskBytes);
    put32(out, 0);
    put32(out, 0);
    put32(out, 0);
    put32(out, 0);
    for (std::uint32_t rgb : palette) {
        out.push_back(static_cast<std::uint8_t>(rgb & 0xFF));  // blue
        out.push_back(static_cast<std::uint8_t>((rgb >> 8) & 0xFF));
        out.push_back(static_cast<std::uint8_t>((rgb >> 16) & 0xFF));
        out.push_back(0);
    }
    for (int y = size - 1; y >= 0; --y) {  // bottom row first
        for (int x = 0; x < size; ++x) out.push_back(slots[morvel::appIconPixel(x, y)]);
    }
    out.insert(out.end(), maskBytes, 0);  // fully opaque

    return writeFile(argv[1], out) && writeFile(argv[2], png()) ? 0 : 1;
}
