/*
 * Formats the report of a run and keeps the counts behind its summary and exit code. outcome
 * counts a file before it looks at the quiet level, so leaving lines out does not change the exit
 * code. summary reads those counts and so belongs after the last outcome.
 */
#include "report.h"

#include <cstdio>
#include <string_view>

namespace fakeupx {
namespace {

std::string sizesLine(const Outcome& o, std::string_view arrow, const std::string& name) {
    // The packed size as a share of the original: 1000 bytes packed to 250 give 25.0%. An empty
    // original shows 0.0% instead of dividing by zero.
    const double ratio =
        o.originalSize == 0 ? 0.0 : 100.0 * static_cast<double>(o.packedSize) / static_cast<double>(o.originalSize);
    char buffer[128];
    std::snprintf(buffer, sizeof buffer, "%12llu %2.2s %12llu  %6.1f%%  %-14s  ",
                  static_cast<unsigned long long>(o.originalSize), arrow.data(),
                  static_cast<unsigned long long>(o.packedSize), ratio, o.format.c_str());
    // The name is added outside the buffer, so a long one is not cut at 128 bytes.
    return buffer + name;
}

const char* summaryVerb(Operation operation) {
    switch (operation) {
        case Operation::Compress: return "Packed";
        case Operation::Decompress: return "Unpacked";
        case Operation::Test: return "Tested";
        case Operation::List: return "Listed";
    }
    return "Handled";
}

}  // namespace

void Report::banner() {
    if (quiet_ >= 1) return;
    out_.line("Morvel test stand-in packer 1.0 - NOT the real UPX");
    out_.line("For Morvel's tests only; packs with a simple LZ scheme");
    out_.line("");
    out_.line("Usage: upx [-1..-9|--best|--brute|-d|-t|-l] [-q|-qq] files (see tests/fakeupx)");
}

void Report::tableHeader() {
    if (quiet_ >= 2) return;
    if (operation_ == Operation::Test) {
        out_.line("Check       File");
        out_.line("----------  --------------------------------");
    } else {
        char titles[128];
        std::snprintf(titles, sizeof titles, "%12s %2s %12s  %7s  %-14s  %s", "Original", "",
                      "Packed", "Ratio", "Format", "File");
        out_.line(titles);
        // Four blanks span the untitled arrow column, two characters with a space on either side.
        // The 7 dashes match a ratio of six places plus its percent sign.
        out_.line(std::string(12, '-') + "    " + std::string(12, '-') + "  " + std::string(7, '-') +
                  "  " + std::string(14, '-') + "  " + std::string(16, '-'));
    }
}

void Report::outcome(const std::string& name, const Outcome& o) {
    if (o.kind != Outcome::Kind::Done) {
        // Any kind other than Done and Error counts as a warning.
        ++(o.kind == Outcome::Kind::Error ? errors_ : warnings_);
        // Counted in addition to the line above: the exit code rests on errors_ and warnings_, the
        // wording of the summary on failedTests_.
        if (o.tested) ++failedTests_;
        out_.errorLine("upx: " + name + ": " + o.reason);
        return;
    }
    ++done_;
    if (quiet_ >= 2) return;
    switch (operation_) {
        case Operation::Compress: out_.line(sizesLine(o, "->", name)); break;
        case Operation::Decompress: out_.line(sizesLine(o, "<-", name)); break;
        case Operation::List: out_.line(sizesLine(o, "", name)); break;
        case Operation::Test: out_.line("tested ok   " + name); break;
    }
}

void Report::summary() {
    if (quiet_ >= 2) return;
    out_.line("");
    const auto files = [](int n) { return std::to_string(n) + (n == 1 ? " file" : " files"); };
    // With 2 files done and 1 failed test this reads "Tested 3 files: 2 ok, 1 error." Failures
    // without the tested mark are not in that total.
    if (failedTests_ > 0) {
        // "Tested 1 file: 0 ok, 1 error."
        out_.line("Tested " + files(done_ + failedTests_) + ": " + std::to_string(done_) + " ok, " +
                  std::to_string(failedTests_) + (failedTests_ == 1 ? " error." : " errors."));
        return;
    }
    out_.line(std::string(summaryVerb(operation_)) + " " + files(done_) + ".");
}

void Report::error(const std::string& reason) {
    // Counted like a file's error, so the exit code becomes 1 even if no file was handled.
    ++errors_;
    out_.errorLine("upx: " + reason);
}

}  // namespace fakeupx
