/*
 * Turns environment variables into one Knobs value and carries out the knobs that need nothing
 * beyond the standard library: extra output, delays, processor load and waiting for log lines. Bad
 * numbers do not stop readKnobs; their messages gather in the same Knobs, beside the defaults, for
 * the caller to report. awaitRecords polls a log file that other processes may be appending to,
 * and gives up after a fixed time.
 */
#include "knobs.h"

#include <cerrno>
#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <thread>

namespace fakeupx {
namespace {

// Reads a whole decimal number in [0, max]; a bad value is recorded, not
// ignored, so a mistyped knob does not silently test nothing.
std::optional<unsigned long> number(const char* name, unsigned long max, Knobs& knobs) {
    const char* text = std::getenv(name);
    // Unset and empty both count as not given, and neither is an error.
    if (text == nullptr || *text == '\0') return std::nullopt;
    char* end = nullptr;
    // strtoull sets errno on overflow but does not clear it on success, so an old value would look
    // like a failure.
    errno = 0;
    const unsigned long long value = std::strtoull(text, &end, 10);
    // The first character must be a digit because strtoull also takes leading blanks and signs,
    // and would wrap "-1" to a huge value. "12x" fails since end stops at the x.
    if (*text < '0' || *text > '9' || *end != '\0' || errno != 0 || value > max) {
        knobs.errors.push_back(std::string(name) + ": not a number from 0 to " +
                               std::to_string(max) + ": '" + text + "'");
        return std::nullopt;
    }
    return static_cast<unsigned long>(value);
}

}  // namespace

Knobs readKnobs() {
    Knobs k;
    if (const char* log = std::getenv("FAKEUPX_ARGV_LOG")) k.argvLog = log;
    if (const char* log = std::getenv("FAKEUPX_SPAN_LOG")) k.spanLog = log;
    k.sleepNamed = number("FAKEUPX_SLEEP_NAMED", 1, k).value_or(0) != 0;
    const unsigned long day = 24ul * 3600 * 1000;
    k.sleepMs = number("FAKEUPX_SLEEP_MS", day, k).value_or(0);
    k.writeMb = number("FAKEUPX_WRITE_MB", 4096, k).value_or(0);
    k.noNewlines = number("FAKEUPX_NO_NEWLINES", 1ul << 30, k).value_or(0);
    k.grandchildMs = number("FAKEUPX_GRANDCHILD_MS", day, k).value_or(0);
    k.writePauseMs = number("FAKEUPX_WRITE_PAUSE_MS", day, k).value_or(0);
    k.busyMs = number("FAKEUPX_BUSY_MS", day, k).value_or(0);
    k.termWaits = number("FAKEUPX_TERM_WAITS", 64, k).value_or(0);
    k.awaitStarts = number("FAKEUPX_AWAIT_STARTS", 64, k).value_or(0);
    k.lineDelayMs = number("FAKEUPX_LINE_DELAY_MS", 60000, k);
    k.binary = number("FAKEUPX_BINARY", 1, k).value_or(0) != 0;
    k.errorsToStderr = number("FAKEUPX_STDERR", 1, k).value_or(0) != 0;
    if (auto s = number("FAKEUPX_SIGNAL", 64, k)) k.signal = static_cast<int>(*s);
    // Stays optional because 0 is a real request: FAKEUPX_EXIT=0 forces success even where the
    // report would give 1.
    if (auto e = number("FAKEUPX_EXIT", 255, k)) k.exitCode = static_cast<int>(*e);
    return k;
}

void writeExtraOutput(const Knobs& knobs, Output& out) {
    if (knobs.binary) {
        std::string block(256, '\0');
        for (int i = 0; i < 256; ++i) block[static_cast<std::size_t>(i)] = static_cast<char>(i);
        for (int copy = 0; copy < 8; ++copy) out.text(block);
    }
    if (knobs.noNewlines > 0) {
        std::string run(knobs.noNewlines, ' ');
        for (std::size_t i = 0; i < run.size(); ++i) run[i] = static_cast<char>('a' + i % 26);
        out.text(run);
    }
    if (knobs.writeMb > 0) {
        // Lines of exactly 64 bytes with their line break: n MB is n * 16384 lines.
        const std::size_t textWidth = 64 - kLineBreak.size();
        // At the limit of 4096 this is 67108864, which still fits a 32-bit unsigned long.
        const unsigned long lines = knobs.writeMb * 16384;
        for (unsigned long i = 0; i < lines; ++i) {
            std::string line = "filler line " + std::to_string(i) + " ";
            while (line.size() < textWidth) line.push_back(static_cast<char>('A' + line.size() % 26));
            out.line(line);
        }
    }
}

unsigned long sleepInName(const std::string& name) {
    const std::size_t at = name.rfind('@');
    if (at == std::string::npos) return 0;
    unsigned long ms = 0;
    // The bound is tested before each digit, so the result stays below 6000000 and cannot
    // overflow: "@5999999" is taken whole, while of "@9999999" only the first six digits count.
    for (std::size_t i = at + 1; i < name.size() && name[i] >= '0' && name[i] <= '9' && ms < 600000; ++i)
        ms = ms * 10 + static_cast<unsigned long>(name[i] - '0');
    return ms;
}

void awaitRecords(const std::string& spanLog, const std::string& prefix, unsigned long n) {
    // Opens the log afresh for each count, so lines appended meanwhile are seen; a log that does
    // not exist yet counts as 0.
    const auto count = [&] {
        std::ifstream in(spanLog);
        unsigned long found = 0;
        for (std::string line; std::getline(in, line);) found += line.starts_with(prefix);
        return found;
    };
    const auto until = std::chrono::steady_clock::now() + std::chrono::minutes(1);
    while (count() < n && std::chrono::steady_clock::now() < until) sleepFor(5);
}

void sleepFor(unsigned long milliseconds) {
    std::this_thread::sleep_for(std::chrono::milliseconds(milliseconds));
}

void busyFor(unsigned long milliseconds) {
    const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(milliseconds);
    // Work the optimiser cannot drop, checked against the clock now and then.
    volatile std::uint32_t sink = 1;
    // The clock is read once per 10000 steps, so the time may be overrun by one batch; with 0
    // milliseconds the loop does not run.
    while (std::chrono::steady_clock::now() < until) {
        for (int i = 0; i < 10000; ++i) sink = sink * 1664525u + 1013904223u;
    }
}

}  // namespace fakeupx
