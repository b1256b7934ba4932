#pragma once
// How many processor cores this program may run on.
#include <cstdint>

namespace morvel::platform {

// The cores in the program's CPU affinity, at least 1: POSIX the set of
// sched_getaffinity, Windows the process affinity mask. A narrowed affinity
// (taskset, start /affinity, a container's CPU set) narrows the count; the
// number of cores the system has is only the fallback when the set cannot
// be read.
std::int32_t usableCores();

}  // namespace morvel::platform
