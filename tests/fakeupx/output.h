#pragma once
// Everything the stand-in prints goes through one Output, so the report
// leaves in as few writes as possible (a reader then sees it in one chunk,
// as it would from a packer that prints its report at once) and nothing is
// lost at exit.
#include <optional>
#include <string>
#include <string_view>

namespace fakeupx {

// The platform's line break.
#ifdef _WIN32
inline constexpr std::string_view kLineBreak = "\r\n";
#else
inline constexpr std::string_view kLineBreak = "\n";
#endif

class Output {
public:
    // With lineDelayMs every line leaves in a write of its own, that many
    // ms after the one before, as from a packer that writes line by line.
    explicit Output(bool errorsToStderr, std::optional<unsigned long> lineDelayMs = std::nullopt)
        : errorsToStderr_(errorsToStderr), lineDelayMs_(lineDelayMs) {}
    Output(const Output&) = delete;
    Output& operator=(const Output&) = delete;
    ~Output() { flush(); }

    void text(std::string_view bytes);           // as it is, to stdout
    void line(std::string_view line);            // plus a line break, to stdout
    void errorLine(std::string_view line);       // stdout, or stderr with FAKEUPX_STDERR
    // Hands everything pending to the OS. Called before sleeping, forking,
    // raising a signal or exiting.
    void flush();

private:
    bool errorsToStderr_;
    std::optional<unsigned long> lineDelayMs_;
    bool firstLine_ = true;
    std::string pending_;
};

// Writes all of bytes to fd, retrying short writes; gives up silently when
// the reader has gone (nothing is left to tell).
void writeAll(int fd, std::string_view bytes);

}  // namespace fakeupx
