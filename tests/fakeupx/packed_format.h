#pragma once
// The stand-in's packed file: a fixed header, then the payload.
//
//   offset  size  field
//   0       5     magic "MVPK\x01"
//   5       8     original size, little-endian
//   13      4     CRC-32 of the original bytes, little-endian
//   17      1     level code (1..9, 10 = --best, 11 = --brute)
//   18      1     method (0 = stored, 1 = LZ, see lz.h)
//   19      ...   payload
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace fakeupx {

inline constexpr std::string_view kMagic{"MVPK\x01", 5};
inline constexpr std::size_t kHeaderSize = 19;

inline constexpr int kLevelBest = 10;
inline constexpr int kLevelBrute = 11;
// Also what -0 stands for: the level box held typed text.
inline constexpr int kDefaultLevel = 7;

enum class Method : std::uint8_t { Stored = 0, Lz = 1 };

struct PackedHeader {
    std::uint64_t originalSize = 0;
    std::uint32_t crc = 0;
    int level = 0;
    Method method = Method::Stored;
};

std::uint32_t crc32(std::span<const std::uint8_t> bytes);

// "-7", "--best", "--brute".
std::string levelName(int level);

bool startsWithMagic(std::span<const std::uint8_t> file);

// Falls back to storing when the LZ stream would not be smaller.
std::vector<std::uint8_t> pack(std::span<const std::uint8_t> original, int level);

struct HeaderRead {
    std::optional<PackedHeader> header;
    std::string damage;  // why the header cannot be used, when it cannot
};
// Only for files that start with the magic.
HeaderRead readHeader(std::span<const std::uint8_t> file);

struct Unpacked {
    std::vector<std::uint8_t> bytes;
    std::string damage;  // empty when bytes hold the verified original
};
// Only for files that start with the magic; checks size and CRC.
Unpacked unpack(std::span<const std::uint8_t> file);

// "lz -7", "stored --best": the method and level of a packed file.
std::string formatName(const PackedHeader& header);

}  // namespace fakeupx
