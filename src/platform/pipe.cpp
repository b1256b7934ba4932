// What both platforms' pipes share: ownership of an end, and the list of
// read ends still open, which the program's end keeps drained.
#include <algorithm>

#include "platform/pipe.h"

namespace morvel::platform {
namespace {

std::vector<NativeWaitable>& readEnds() {
    static std::vector<NativeWaitable> open;
    return open;
}

}  // namespace

std::vector<NativeWaitable> openReadEnds() { return readEnds(); }

PipeEnd PipeEnd::readEnd(NativeWaitable handle) {
    PipeEnd end(handle);  // closes it should the listing fail
    readEnds().push_back(handle);
    return end;
}

PipeEnd& PipeEnd::operator=(PipeEnd&& other) noexcept {
    if (this != &other) {
        close();
        handle_ = other.release();
    }
    return *this;
}

void PipeEnd::close() {
    if (handle_ != kNone) {
        auto& ends = readEnds();
        ends.erase(std::remove(ends.begin(), ends.end(), handle_), ends.end());
        closeNative(handle_);
        handle_ = kNone;
    }
}

}  // namespace morvel::platform
