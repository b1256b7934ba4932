// One packer per core counts the cores of the program's affinity, not the
// machine's: a program started under `taskset -c 0,1` counts two.
#include <sched.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <vector>

#include "child_wait.h"
#include "platform/usable_cores.h"

namespace morvel {
namespace {

// The cores this test may use, lowest first.
std::vector<int> ownCores() {
    cpu_set_t set;
    CPU_ZERO(&set);
    std::vector<int> cores;
    if (::sched_getaffinity(0, sizeof set, &set) != 0) return cores;
    for (int cpu = 0; cpu < CPU_SETSIZE; ++cpu)
        if (CPU_ISSET(cpu, &set)) cores.push_back(cpu);
    return cores;
}

// What the child counts when started on these cores; -1 when it failed.
int countedOn(const std::vector<int>& cores) {
    const pid_t pid = ::fork();
    if (pid < 0) return -1;
    if (pid == 0) {
        cpu_set_t set;
        CPU_ZERO(&set);
        for (int cpu : cores) CPU_SET(cpu, &set);
        if (::sched_setaffinity(0, sizeof set, &set) != 0) ::_exit(255);
        ::execl(USABLE_CORES_CHILD, USABLE_CORES_CHILD, static_cast<char*>(nullptr));
        ::_exit(254);
    }
    int status = 0;
    if (!testing::waitForChild(pid, status, "the core-counting child")) return -1;
    return WIFEXITED(status) && WEXITSTATUS(status) < 254 ? WEXITSTATUS(status) : -1;
}

TEST(UsableCores, FollowTheAffinityTheProgramStartsWith) {
    const std::vector<int> own = ownCores();
    ASSERT_FALSE(own.empty());
    EXPECT_EQ(platform::usableCores(), static_cast<int>(own.size()));
    EXPECT_EQ(countedOn({own.front()}), 1);
    if (own.size() < 3) GTEST_SKIP() << "the test may use " << own.size() << " cores; narrowing needs three";
    EXPECT_EQ(countedOn({own[0], own[1]}), 2);
    // Not the first cores: the count is the set's, not its highest core.
    EXPECT_EQ(countedOn({own[1], own.back()}), 2);
}

}  // namespace
}  // namespace morvel
