/*
 * Turns bytes into a packed file and back. pack compresses, keeps the plain bytes when that gains
 * nothing, and puts the header in front. unpack goes through readHeader, reverses the method
 * recorded there and hands the bytes out after size and checksum agree. Damage found on the way
 * comes back as text beside an empty result. Neither readHeader nor unpack looks at the magic, so
 * a caller has to ask startsWithMagic first.
 */
#include "packed_format.h"

#include <array>
#include <cstring>

#include "lz.h"

namespace fakeupx {
namespace {

// Higher levels search deeper chains, so they really spend more effort.
LzEffort effortForLevel(int level) {
    // From 1 to 9 the first number doubles with each level, 1, 2, 4 up to 256; --best takes four
    // times that, and the default, where --brute lands, four times more.
    switch (level) {
        case 1: return {1, false};
        case 2: return {2, false};
        case 3: return {4, false};
        case 4: return {8, false};
        case 5: return {16, true};
        case 6: return {32, true};
        case 7: return {64, true};
        case 8: return {128, true};
        case 9: return {256, true};
        case kLevelBest: return {1024, true};
        default: return {4096, true};
    }
}

void putLittle(std::vector<std::uint8_t>& out, std::uint64_t value, int bytes) {
    // Lowest byte first, whatever the host's byte order: 300 in 4 bytes becomes 2C 01 00 00.
    for (int i = 0; i < bytes; ++i) out.push_back(static_cast<std::uint8_t>(value >> (8 * i)));
}

std::uint64_t getLittle(std::span<const std::uint8_t> in, std::size_t at, int bytes) {
    std::uint64_t value = 0;
    // The byte is widened to 64 bits before the shift, as shifts go up to 56. There is no bounds
    // check here: readHeader has made sure of 19 bytes.
    for (int i = 0; i < bytes; ++i) value |= std::uint64_t{in[at + i]} << (8 * i);
    return value;
}

}  // namespace

std::uint32_t crc32(std::span<const std::uint8_t> bytes) {
    static const std::array<std::uint32_t, 256> table = [] {
        std::array<std::uint32_t, 256> t{};
        for (std::uint32_t i = 0; i < 256; ++i) {
            std::uint32_t c = i;
            // Eight steps of the reflected CRC-32 polynomial, so that the loop below needs one
            // lookup per byte instead of eight shifts.
            for (int k = 0; k < 8; ++k) c = (c & 1) ? 0xEDB88320u ^ (c >> 1) : c >> 1;
            t[i] = c;
        }
        return t;
    }();
    std::uint32_t crc = 0xFFFFFFFFu;
    for (std::uint8_t b : bytes) crc = table[(crc ^ b) & 0xff] ^ (crc >> 8);
    return crc ^ 0xFFFFFFFFu;
}

std::string levelName(int level) {
    if (level == kLevelBest) return "--best";
    if (level == kLevelBrute) return "--brute";
    return "-" + std::to_string(level);
}

bool startsWithMagic(std::span<const std::uint8_t> file) {
    return file.size() >= kMagic.size() && std::memcmp(file.data(), kMagic.data(), kMagic.size()) == 0;
}

std::vector<std::uint8_t> pack(std::span<const std::uint8_t> original, int level) {
    std::vector<std::uint8_t> payload = lzCompress(original, effortForLevel(level));
    Method method = Method::Lz;
    // Equal size counts as no gain. An empty original is therefore stored too, giving a file of
    // just the 19 header bytes.
    if (payload.size() >= original.size()) {
        payload.assign(original.begin(), original.end());
        method = Method::Stored;
    }
    std::vector<std::uint8_t> out(kMagic.begin(), kMagic.end());
    out.reserve(kHeaderSize + payload.size());
    // The order of these writes makes the offsets readHeader relies on: size at 5, CRC at 5 + 8 =
    // 13, level at 17, method at 18.
    putLittle(out, original.size(), 8);
    putLittle(out, crc32(original), 4);
    out.push_back(static_cast<std::uint8_t>(level));
    out.push_back(static_cast<std::uint8_t>(method));
    out.insert(out.end(), payload.begin(), payload.end());
    return out;
}

HeaderRead readHeader(std::span<const std::uint8_t> file) {
    if (file.size() < kHeaderSize) return {std::nullopt, "header cut short"};
    PackedHeader h;
    h.originalSize = getLittle(file, 5, 8);
    h.crc = static_cast<std::uint32_t>(getLittle(file, 13, 4));
    h.level = file[17];
    const std::uint8_t method = file[18];
    // Unpacking does not depend on the level, yet a code such as 0 or 12 counts as damage.
    if (h.level < 1 || h.level > kLevelBrute) return {std::nullopt, "unknown level code"};
    // Compared as a raw byte before the cast, so h.method holds one of the two named values.
    if (method > static_cast<std::uint8_t>(Method::Lz)) return {std::nullopt, "unknown method"};
    h.method = static_cast<Method>(method);
    return {h, {}};
}

Unpacked unpack(std::span<const std::uint8_t> file) {
    const HeaderRead read = readHeader(file);
    if (!read.header) return {{}, read.damage};
    const PackedHeader& h = *read.header;
    const auto payload = file.subspan(kHeaderSize);
    Unpacked result;
    if (h.method == Method::Stored) {
        if (payload.size() != h.originalSize) return {{}, "stored data has the wrong size"};
        result.bytes.assign(payload.begin(), payload.end());
    } else {
        auto expanded = lzExpand(payload, static_cast<std::size_t>(h.originalSize));
        if (!expanded) return {{}, "packed data does not expand to the recorded size"};
        result.bytes = std::move(*expanded);
    }
    // The CRC covers the original bytes, so it also catches a changed payload that still has the
    // right size.
    if (crc32(result.bytes) != h.crc) return {{}, "checksum mismatch"};
    return result;
}

std::string formatName(const PackedHeader& header) {
    return (header.method == Method::Lz ? "lz " : "stored ") + levelName(header.level);
}

}  // namespace fakeupx
