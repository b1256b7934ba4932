// The console capture where Windows differs: the child is watched through
// its process handle, and the program's handles are counted by the system.
#include <windows.h>

#include <algorithm>
#include <span>

#include <gtest/gtest.h>

#include "capture_fixture.h"
#include "platform/event_pump.h"

using morvel::Error;
using morvel::testing::Capture;
using morvel::testing::child;
using morvel::testing::eventually;

namespace {

// Whether the process still runs, or the system still knows it as running.
bool processRuns(DWORD pid) {
    const HANDLE h = OpenProcess(SYNCHRONIZE, FALSE, pid);
    if (h == nullptr) return false;
    const bool running = WaitForSingleObject(h, 0) == WAIT_TIMEOUT;
    CloseHandle(h);
    return running;
}

DWORD handleCount() {
    DWORD count = 0;
    GetProcessHandleCount(GetCurrentProcess(), &count);
    return count;
}

}  // namespace

TEST(Capture, CancelEndsTheRunButNotTheChild) {
    Capture c;
    DWORD pid = 0;
    c.object->setReadProcessHandler([&](std::u16string&) {
        pid = static_cast<DWORD>(c.object->ProcessID());
        c.object->Cancel();
    });
    EXPECT_EQ(c.run(child("out x sleep 1500 exit 0")), 259);
    ASSERT_GT(pid, 0u);
    EXPECT_TRUE(processRuns(pid)) << "the child was stopped";
    EXPECT_TRUE(eventually([&] { return !processRuns(pid); }, 20000)) << "the child never ended";
    // Cancel outside a run does not touch the next one.
    c.object->Cancel();
    c.object->setReadProcessHandler({});
    EXPECT_EQ(c.run(child("out y exit 2")), 2);
}

// A pipe whose write end the program holds inheritable: were the child to
// inherit it too, the pipe would stay open while the child runs.
TEST(Capture, ChildGetsNoOtherHandleOfTheProgram) {
    SECURITY_ATTRIBUTES inheritable{};
    inheritable.nLength = sizeof inheritable;
    inheritable.bInheritHandle = TRUE;
    HANDLE readEnd = nullptr, writeEnd = nullptr;
    ASSERT_TRUE(CreatePipe(&readEnd, &writeEnd, &inheritable, 0));
    Capture c;
    DWORD pid = 0;
    c.object->setReadProcessHandler([&](std::u16string&) {
        pid = static_cast<DWORD>(c.object->ProcessID());
        c.object->Cancel();
    });
    EXPECT_EQ(c.run(child("out x sleep 1500 exit 0")), 259);
    CloseHandle(writeEnd);
    EXPECT_TRUE(processRuns(pid)) << "the check needs the child still running";
    DWORD available = 0;
    EXPECT_FALSE(PeekNamedPipe(readEnd, nullptr, 0, nullptr, &available, nullptr)) << "the child holds the pipe";
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_BROKEN_PIPE));
    CloseHandle(readEnd);
}

TEST(Capture, ManyRunsLeakNoHandle) {
    Capture c;
    c.run(child("exit 0"));  // let lazily opened handles settle
    const DWORD before = handleCount();
    for (int i = 0; i < 200; ++i) ASSERT_EQ(c.run(child(i % 2 ? "out z exit 1" : "exit 1")), 1);
    EXPECT_EQ(handleCount(), before);
}

// Every other way out of a run: a program that cannot be found, a start
// folder that refuses the launch once the pipe and the child's handle list
// are made, a child ended by Terminate.
TEST(Capture, RunsThatFailOrAreEndedLeakNoHandle) {
    Capture c;
    c.run(child("exit 0"));
    const auto everyWayOut = [&c] {
        EXPECT_THROW(c.run(u"no-such-program-4711.exe"), Error);
        EXPECT_THROW(c.run(child("exit 0"), u"C:\\no\\such\\folder"), Error);
        c.object->setReadProcessHandler([&](std::u16string&) { c.object->Terminate(); });
        EXPECT_EQ(c.run(child("out x sleep 20000")), 143);
        c.object->setReadProcessHandler({});
    };
    // Once first, so that what the system keeps after a first use of each
    // way is there before the count.
    everyWayOut();
    const DWORD before = handleCount();
    for (int i = 0; i < 20; ++i) everyWayOut();
    EXPECT_EQ(handleCount(), before);
}

// The wait cannot wake for output here: right after output, which may go
// on at once, the loop looks at the pipe again sooner than when it is idle.
TEST(Capture, AfterOutputTheNextLookComesSooner) {
    Capture c;
    bool chunkSincePump = false;  // since the latest wait
    int afterOutput = 0, idle = 0;
    c.object->setReadProcessHandler([&](std::u16string& data) {
        c.chunks.push_back(morvel::platform::toAnsi(data));
        chunkSincePump = true;
    });
    morvel::platform::setPumpHook([&](std::span<const morvel::platform::NativeWaitable> waitFor, int timeoutMs) {
        if (timeoutMs != 0) {
            int& seen = chunkSincePump ? afterOutput : idle;
            seen = std::max(seen, timeoutMs);
            morvel::platform::waitForAny(waitFor, timeoutMs < 0 ? 100 : timeoutMs);
            chunkSincePump = false;
        }
    });
    EXPECT_EQ(c.run(child("sleep 200 out a sleep 200 out b sleep 200 exit 0")), 0);
    morvel::platform::setPumpHook({});
    EXPECT_EQ(c.all(), "ab");
    ASSERT_GT(idle, 0) << "no wait of the idle loop was seen";
    ASSERT_GT(afterOutput, 0) << "no wait right after output was seen";
    EXPECT_LT(afterOutput, idle);
}
