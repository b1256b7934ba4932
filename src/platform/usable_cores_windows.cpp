/*
 * Counts the set bits of the process affinity mask, and asks the system for its processor count
 * otherwise.
 */
#include "platform/usable_cores.h"

#include <windows.h>

#include <bit>

namespace morvel::platform {

std::int32_t usableCores() {
    DWORD_PTR process = 0, system = 0;
    // Threads spanning several processor groups give a zero mask although the call succeeds.
    if (GetProcessAffinityMask(GetCurrentProcess(), &process, &system) && process != 0)
        return static_cast<std::int32_t>(std::popcount(static_cast<std::uint64_t>(process)));
    SYSTEM_INFO info{};
    GetSystemInfo(&info);
    return info.dwNumberOfProcessors > 0 ? static_cast<std::int32_t>(info.dwNumberOfProcessors) : 1;
}

}  // namespace morvel::platform
