#pragma once
// A small LZSS coder: the packing method of the stand-in packer.
//
// Stream layout: a flag byte rules the next eight items, lowest bit first;
// bit 0 is a literal byte, bit 1 a match of three bytes: distance - 1 as a
// 16-bit little-endian number (1..65536) and length - 3 (3..258).
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <vector>

namespace fakeupx {

struct LzEffort {
    int chainDepth;  // how many earlier positions a match search may visit
    bool lazy;       // try one byte later before taking a match
};

std::vector<std::uint8_t> lzCompress(std::span<const std::uint8_t> input, LzEffort effort);

// Returns nothing when the stream is malformed or does not give exactly
// expectedSize bytes; never reads or writes out of bounds on bad input.
std::optional<std::vector<std::uint8_t>> lzExpand(std::span<const std::uint8_t> stream,
                                                  std::size_t expectedSize);

}  // namespace fakeupx
