#include "output.h"

#include <chrono>
#include <thread>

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
    if (lineDelayMs_ && !firstLine_) std::this_thread::sleep_for(std::chrono::milliseconds(*lineDelayMs_));
    firstLine_ = false;
    pending_.append(line);
    pending_.append(kLineBreak);
    if (lineDelayMs_ || pending_.size() >= (1u << 16)) flush();
}

void Output::errorLine(std::string_view line) {
    if (!errorsToStderr_) {
        this->line(line);
        return;
    }
    // Keep the order of the two streams on a shared pipe.
    if (lineDelayMs_ && !firstLine_) std::this_thread::sleep_for(std::chrono::milliseconds(*lineDelayMs_));
    firstLine_ = false;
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
