#include "platform/usable_cores.h"

#include <errno.h>
#include <sched.h>
#include <unistd.h>

namespace morvel::platform {

std::int32_t usableCores() {
#ifdef CPU_ALLOC
    // The set grows until the kernel's fits: a machine may have more cores
    // than a fixed cpu_set_t holds.
    for (int cpus = CPU_SETSIZE; cpus <= (1 << 16); cpus *= 2) {
        cpu_set_t* set = CPU_ALLOC(cpus);
        if (!set) break;
        const std::size_t size = CPU_ALLOC_SIZE(cpus);
        CPU_ZERO_S(size, set);
        const int got = ::sched_getaffinity(0, size, set);
        const int count = got == 0 ? CPU_COUNT_S(size, set) : 0;
        CPU_FREE(set);
        if (got == 0) return count > 0 ? count : 1;
        if (errno != EINVAL) break;
    }
#endif
    const long online = ::sysconf(_SC_NPROCESSORS_ONLN);
    return online > 0 ? static_cast<std::int32_t>(online) : 1;
}

}  // namespace morvel::platform
