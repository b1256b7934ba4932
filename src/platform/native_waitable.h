#pragma once
// The operating system's name for something a thread can wait on.
#include <cstdint>

namespace morvel::platform {

// A file descriptor on POSIX, a HANDLE on Windows: pipe ends, child
// processes, whatever the event pump is asked to wake for.
using NativeWaitable = std::intptr_t;

// Stands for nothing to wait on (a child without a pidfd, say).
inline constexpr NativeWaitable kNoWaitable = -1;

}  // namespace morvel::platform
