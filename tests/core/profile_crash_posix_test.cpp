// A writer killed at any moment leaves the settings file whole: the old
// file or the new one, never a part or a mix of the keys of one write, and
// no pile of half-made new files.
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <random>
#include <string>
#include <thread>

#include "child_wait.h"
#include "killed_child.h"
#include "platform/profile_file.h"
#include "scratch_folder.h"

namespace morvel::platform {
namespace {

using testing::bytesOf;
using testing::strayFiles;

constexpr int kKills = 300;

// The file with both keys that one write sets holding value; long values
// make each write last long enough for kills to land inside it.
std::string fileWith(const std::string& value) {
    return "; Morvel\r\n[General]\r\nPath=/opt/upx\r\n\r\n[Portable]\r\nPortablePath=" + value +
           "\r\nExtra=kept\n[Other]\r\nPortablePath=" + value;
}

// Starts the writer on path and returns once its first write is done; the
// child's id, or -1.
pid_t startWriter(const std::string& path, const std::string& a, const std::string& b) {
    return testing::startWhenReady(PROFILE_WRITER_CHILD, {path, "Portable", "PortablePath", a, b},
                                   "first write of the writer");
}

TEST(ProfileCrash, KilledWriterLeavesOldOrNewFileWhole) {
    const testing::ScratchFolder folder;
    const std::string path = folder / "Settings.ini";
    const std::string a(3000, 'a'), b(3000, 'b');
    const std::string withA = fileWith(a), withB = fileWith(b);
    folder.file("Settings.ini", withA);

    std::mt19937 random(20240611);
    std::uniform_int_distribution<int> delayUs(0, 3000);
    int sawA = 0, sawB = 0, killsInsideAWrite = 0;
    const auto start = std::chrono::steady_clock::now();
    for (int i = 0; i < kKills; ++i) {
        const pid_t pid = startWriter(path, a, b);
        ASSERT_GT(pid, 0) << "writer did not start or could not write, round " << i;
        std::this_thread::sleep_for(std::chrono::microseconds(delayUs(random)));
        ::kill(pid, SIGKILL);
        int status = 0;
        ASSERT_TRUE(testing::waitForChild(pid, status, "the killed writer, round " + std::to_string(i)));
        ASSERT_TRUE(WIFSIGNALED(status)) << "writer ended by itself, round " << i;

        const std::string now = bytesOf(path);
        ASSERT_TRUE(now == withA || now == withB) << "round " << i << ": " << now.size() << " bytes";
        EXPECT_EQ(readProfileString("Portable", "PortablePath", path), now == withA ? a : b);
        (now == withA ? sawA : sawB)++;
        // The next writer clears what this kill left, so there is never
        // more than one.
        const int strays = strayFiles(folder.root());
        ASSERT_LE(strays, 1) << "round " << i;
        killsInsideAWrite += strays;
    }
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    std::printf("%d kills in %.1f s, %d of them inside a write\n", kKills, seconds, killsInsideAWrite);
    EXPECT_GT(sawA, 0);
    EXPECT_GT(sawB, 0);

    ASSERT_TRUE(writeProfileString("General", "Path", "/usr/bin/upx", path));
    EXPECT_EQ(strayFiles(folder.root()), 0);
}

}  // namespace
}  // namespace morvel::platform
