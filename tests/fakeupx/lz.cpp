/*
 * Packs bytes into flag-ruled literals and matches, and expands them again. lzCompress walks the
 * input, asks MatchFinder for an earlier copy of what comes next and hands the choice to
 * TokenWriter. The finder must hold the positions before the one searched, so insertUpTo comes
 * before find. lzExpand reads the same layout back and treats its input as possibly damaged.
 */
#include "lz.h"

#include <algorithm>

namespace fakeupx {
namespace {

constexpr std::size_t kMinMatch = 3;
// The length byte holds length - 3, so 255 + 3 is the longest match it can express.
constexpr std::size_t kMaxMatch = 258;
// Distance - 1 must fit two bytes, and the size must be a power of two for kWindowMask to work as
// a remainder.
constexpr std::size_t kWindow = 65536;
constexpr std::size_t kWindowMask = kWindow - 1;
constexpr unsigned kHashBits = 16;

struct Match {
    std::size_t length = 0;
    std::size_t distance = 0;
};

// Hash chains over three-byte prefixes. Every position is inserted exactly
// once, in order; a search at pos sees only positions before it.
class MatchFinder {
public:
    explicit MatchFinder(std::span<const std::uint8_t> input)
        : input_(input), head_(std::size_t{1} << kHashBits, -1), prev_(kWindow, -1) {}

    void insertUpTo(std::size_t end) {
        for (; inserted_ < end; ++inserted_) {
            // The last two positions have no three-byte prefix to hash; they are counted as
            // inserted but enter no chain.
            if (inserted_ + kMinMatch > input_.size()) continue;
            const unsigned h = hashAt(inserted_);
            // prev_ is a ring: position 65536 reuses the slot of position 0, which is why find
            // checks the distance and the direction of each link.
            prev_[inserted_ & kWindowMask] = head_[h];
            head_[h] = static_cast<std::int32_t>(inserted_);
        }
    }

    Match find(std::size_t pos, int depth) const {
        Match best;
        if (pos + kMinMatch > input_.size()) return best;
        const std::size_t limit = std::min(kMaxMatch, input_.size() - pos);
        std::int32_t candidate = head_[hashAt(pos)];
        while (candidate >= 0 && depth-- > 0) {
            const auto from = static_cast<std::size_t>(candidate);
            const std::size_t distance = pos - from;
            if (distance > kWindow) break;
            std::size_t length = 0;
            while (length < limit && input_[from + length] == input_[pos + length]) ++length;
            // Chains run from the nearest position back, so of equally long matches the nearest is
            // kept.
            if (length > best.length) {
                best = {length, distance};
                if (length == limit) break;
            }
            const std::int32_t next = prev_[from & kWindowMask];
            // A slot overwritten by a newer position would lead forward.
            if (next >= candidate) break;
            candidate = next;
        }
        // Different prefixes can share a hash, so a candidate may agree in fewer than three bytes;
        // that is no match the stream can hold.
        if (best.length < kMinMatch) best = {};
        return best;
    }

private:
    unsigned hashAt(std::size_t pos) const {
        const std::uint32_t v = (std::uint32_t{input_[pos]} << 16) |
                                (std::uint32_t{input_[pos + 1]} << 8) | input_[pos + 2];
        return (v * 2654435761u) >> (32 - kHashBits);
    }

    std::span<const std::uint8_t> input_;
    std::vector<std::int32_t> head_;
    std::vector<std::int32_t> prev_;
    std::size_t inserted_ = 0;
};

class TokenWriter {
public:
    void literal(std::uint8_t byte) {
        startItem(false);
        out_.push_back(byte);
    }
    void match(const Match& m) {
        startItem(true);
        // Distance 300 and length 10 become the bytes 43, 1 and 7, as 299 is 1 * 256 + 43.
        const std::size_t d = m.distance - 1;
        out_.push_back(static_cast<std::uint8_t>(d & 0xff));
        out_.push_back(static_cast<std::uint8_t>(d >> 8));
        out_.push_back(static_cast<std::uint8_t>(m.length - kMinMatch));
    }
    std::vector<std::uint8_t> take() { return std::move(out_); }

private:
    // Reserves the flag byte ahead of its eight items and sets its bits as they come. It is kept
    // as an index because growing out_ may move the bytes.
    void startItem(bool isMatch) {
        if (bits_ == 8) {
            flagAt_ = out_.size();
            out_.push_back(0);
            bits_ = 0;
        }
        if (isMatch) out_[flagAt_] |= static_cast<std::uint8_t>(1u << bits_);
        ++bits_;
    }

    std::vector<std::uint8_t> out_;
    std::size_t flagAt_ = 0;
    // Starts as if a group were full, so the first item opens a flag byte.
    int bits_ = 8;
};

}  // namespace

std::vector<std::uint8_t> lzCompress(std::span<const std::uint8_t> input, LzEffort effort) {
    MatchFinder finder(input);
    TokenWriter writer;
    std::optional<Match> carried;  // a match already found for pos by the lazy look-ahead
    std::size_t pos = 0;
    while (pos < input.size()) {
        finder.insertUpTo(pos);
        Match m = carried ? *carried : finder.find(pos, effort.chainDepth);
        carried.reset();
        if (effort.lazy && m.length != 0 && m.length < kMaxMatch && pos + 1 < input.size()) {
            // Position pos must be in the chains before pos + 1 is searched, or a match at
            // distance 1 would be missed.
            finder.insertUpTo(pos + 1);
            const Match next = finder.find(pos + 1, effort.chainDepth);
            // Only a strictly longer match justifies the extra literal. It is carried to the next
            // round, which may in turn find a better one a byte later.
            if (next.length > m.length) {
                writer.literal(input[pos]);
                ++pos;
                carried = next;
                continue;
            }
        }
        if (m.length != 0) {
            writer.match(m);
            // The positions jumped over are not lost: the next insertUpTo adds them. For "aaaa"
            // the result is one literal and a match of distance 1 and length 3, the bytes 2, 97,
            // 0, 0, 0.
            pos += m.length;
        } else {
            writer.literal(input[pos]);
            ++pos;
        }
    }
    return writer.take();
}

std::optional<std::vector<std::uint8_t>> lzExpand(std::span<const std::uint8_t> stream,
                                                  std::size_t expectedSize) {
    std::vector<std::uint8_t> out;
    // A damaged header may claim any size; grow as the data really arrives.
    out.reserve(std::min<std::size_t>(expectedSize, std::size_t{64} << 20));
    std::size_t i = 0;
    while (i < stream.size()) {
        const std::uint8_t flags = stream[i++];
        // The last group may have fewer than eight items; its spare flag bits are ignored.
        for (int bit = 0; bit < 8 && i < stream.size(); ++bit) {
            if (flags & (1u << bit)) {
                if (stream.size() - i < 3) return std::nullopt;
                const std::size_t distance =
                    (std::size_t{stream[i]} | (std::size_t{stream[i + 1]} << 8)) + 1;
                const std::size_t length = std::size_t{stream[i + 2]} + kMinMatch;
                i += 3;
                // out never outgrows expectedSize, so the subtraction cannot wrap around.
                if (distance > out.size() || length > expectedSize - out.size()) {
                    return std::nullopt;
                }
                // Byte by byte: a match may overlap the bytes it produces.
                for (std::size_t k = 0; k < length; ++k) {
                    // Counted from the growing end, so the source moves along with each byte:
                    // distance 1 repeats the last byte length times.
                    const std::uint8_t byte = out[out.size() - distance];
                    out.push_back(byte);
                }
            } else {
                if (out.size() >= expectedSize) return std::nullopt;
                out.push_back(stream[i++]);
            }
        }
    }
    if (out.size() != expectedSize) return std::nullopt;
    return out;
}

}  // namespace fakeupx
