// One packer per core counts the cores of the process affinity mask, not
// the machine's: a program started with `start /affinity 3` counts two.
#include <windows.h>

#include <gtest/gtest.h>

#include <bit>
#include <cstdint>

#include "child_wait_windows.h"
#include "platform/usable_cores.h"

namespace morvel {
namespace {

// What the child counts when its affinity is mask before it runs; -1 when
// it failed.
int countedOn(DWORD_PTR mask) {
    char command[] = "\"" USABLE_CORES_CHILD "\"";
    STARTUPINFOA start{};
    start.cb = sizeof start;
    PROCESS_INFORMATION child{};
    if (!CreateProcessA(nullptr, command, nullptr, nullptr, FALSE, CREATE_SUSPENDED, nullptr, nullptr, &start,
                        &child))
        return -1;
    int counted = -1;
    if (SetProcessAffinityMask(child.hProcess, mask)) {
        ResumeThread(child.hThread);
        DWORD code = 0;
        if (testing::waitForProcess(child.hProcess, "the core-counting child") &&
            GetExitCodeProcess(child.hProcess, &code))
            counted = static_cast<int>(code);
    } else {
        TerminateProcess(child.hProcess, 1);
        ADD_FAILURE() << "SetProcessAffinityMask failed, error " << GetLastError();
    }
    CloseHandle(child.hThread);
    CloseHandle(child.hProcess);
    return counted;
}

TEST(UsableCores, FollowTheAffinityTheProgramStartsWith) {
    DWORD_PTR own = 0, system = 0;
    ASSERT_TRUE(GetProcessAffinityMask(GetCurrentProcess(), &own, &system));
    const int cores = std::popcount(static_cast<std::uint64_t>(own));
    EXPECT_EQ(platform::usableCores(), cores);
    const DWORD_PTR lowest = own & (~own + 1);
    EXPECT_EQ(countedOn(lowest), 1);
    if (cores < 3) GTEST_SKIP() << "the test may use " << cores << " cores; narrowing needs three";
    const DWORD_PTR second = (own & ~lowest) & (~(own & ~lowest) + 1);
    const DWORD_PTR highest = DWORD_PTR{1} << (std::bit_width(static_cast<std::uint64_t>(own)) - 1);
    EXPECT_EQ(countedOn(lowest | second), 2);
    EXPECT_EQ(countedOn(second | highest), 2);
}

}  // namespace
}  // namespace morvel
