#include "output.h"

namespace fakeupx {

// Standard output and standard error, by their POSIX numbers on every
// platform: writeAll knows what they stand for.
constexpr int kStdout = 1;
constexpr int kStderr = 2;

void Output::text(std::string_view bytes) {
    pending_.append(bytes);
    if (pending_.size() >= (1u << 16)) flush();
}

void Output::line(std::string_view line) {
    pending_.append(line);
    pending_.append(kLineBreak);
    if (pending_.size() >= (1u << 16)) flush();
}

void Output::errorLine(std::string_view line) {
    if (!errorsToStderr_) {
        this->line(line);
        return;
    }
    // Keep the order of the two streams on a shared pipe.
    flush();
    std::string whole(line);
    whole.append(kLineBreak);
    writeAll(kStderr, whole);
}

void Output::flush() {
    writeAll(kStdout, pending_);
    pending_.clear();
}

}  // namespace fakeupx
