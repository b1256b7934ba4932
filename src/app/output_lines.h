#pragma once
// Splitting packer output into lines and choosing their colours.
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "platform/conventions.h"

namespace morvel {

// The lines of a chunk, in order: the pieces between line breaks. With CR LF
// only the exact pair ends a line; with LF a CR directly before the LF goes
// with it, and a lone CR stays inside its line. n breaks give n + 1 lines
// (the last one empty when the chunk ends in a break); an empty chunk has no
// lines.
std::vector<std::u16string> splitOutputLines(std::u16string_view chunk, platform::LineBreak lineBreak);

// Replaces every lone surrogate of line by U+FFFD. A byte of packer
// output that is not valid in the code page comes out of the decoding as
// one (so that bytes decoded and encoded again stay themselves); the log
// only shows the text, and shows such a byte as the replacement character.
void replaceInvalidText(std::u16string& line);

// The colour of the line at position k of the packer's output: the first
// four lines green, then white, but a seventh line that starts with "upx"
// red. The packer's error lines start with "upx:" and are red wherever they
// stand, also before its banner, which never starts that way.
std::uint32_t outputLineColour(std::size_t k, std::u16string_view line);

// The output of one packer run, as it arrives in chunks, turned into
// coloured lines. A line cut between two chunks is joined before it is
// shown, and positions count from the start of the run, so the colours do
// not depend on where the reads happened to fall. One object per run.
class OutputLineBuffer {
public:
    struct Line {
        std::u16string text;
        std::uint32_t colour = 0;
        friend bool operator==(const Line&, const Line&) = default;
    };

    // A line grows no longer than this: the rest goes on as the next line,
    // so output that never ends a line cannot grow one without bound.
    static constexpr std::size_t kLongestLine = 4096;

    explicit OutputLineBuffer(platform::LineBreak lineBreak) : lineBreak_(lineBreak) {}

    // The lines this chunk completes, in order; an unfinished last line
    // waits for the next chunk.
    std::vector<Line> add(std::u16string_view chunk);

    // At the run's end: the unfinished last line, if any (nothing when the
    // output ended in a line break or there was none).
    std::vector<Line> finish();

private:
    Line next(std::u16string text);

    platform::LineBreak lineBreak_;
    std::u16string pending_;
    std::size_t position_ = 0;
};

}  // namespace morvel
