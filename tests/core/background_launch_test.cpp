// Runs whose children a launcher's threads start: each run gets its own
// child's output and status as RunProcess gives them, a child that cannot
// start fails its run as Launch does, and a run ended on its way to start
// leaves nothing running.
#include <atomic>
#include <chrono>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "capture/child_launcher.h"
#include "capture_fixture.h"

namespace morvel::testing {
namespace {

// Passes over the runs until each is over, at most a minute.
void passUntilOver(const std::vector<Capture*>& runs) {
    std::vector<clsConsoleCapture*> objects;
    for (Capture* c : runs) objects.push_back(c->object.get());
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::minutes(1);
    const auto allOver = [&] {
        for (clsConsoleCapture* o : objects) {
            if (!o->Over()) return false;
        }
        return true;
    };
    while (!allOver()) {
        ASSERT_LT(std::chrono::steady_clock::now(), deadline) << "waited a minute for the runs to be over";
        clsConsoleCapture::PassOver(objects);
    }
}

TEST(BackgroundLaunch, EachRunGetsItsOwnChildsOutputAndStatus) {
    const auto launcher = std::make_shared<ChildLauncher>(2);
    std::vector<Capture> runs(6);
    std::vector<Capture*> all;
    std::atomic<int> prepared{0};
    for (std::size_t k = 0; k < runs.size(); ++k) {
        const std::string n = std::to_string(k);
        runs[k].object->Launch(child("out run" + n + " sleep " + std::to_string(10 * k) + " exit " + n), u"", launcher,
                               [&prepared] { ++prepared; });
        EXPECT_NE(runs[k].object->CommandLine(), u"");
        all.push_back(&runs[k]);
    }
    passUntilOver(all);
    EXPECT_EQ(prepared.load(), 6) << "each launch's prepare ran";
    for (std::size_t k = 0; k < runs.size(); ++k) {
        EXPECT_FALSE(runs[k].object->Launching());
        EXPECT_NE(runs[k].object->ProcessID(), 0) << "its child's id until Finish";
        EXPECT_EQ(runs[k].object->Finish(), static_cast<std::int32_t>(k));
        EXPECT_EQ(runs[k].all(), "run" + std::to_string(k));
        EXPECT_EQ(runs[k].object->ProcessID(), 0);
    }
}

TEST(BackgroundLaunch, AChildThatCannotStartFailsItsRunAsLaunchDoes) {
    const auto launcher = std::make_shared<ChildLauncher>();
    Capture c;
    c.object->Launch(u"/no/such/program-4711", u"", launcher);
    passUntilOver({&c});
    ASSERT_TRUE(c.object->LastLaunchFailure().has_value());
    try {
        c.object->Finish();
        FAIL() << "Finish gave a status for a child that never started";
    } catch (const Error& e) {
        EXPECT_EQ(e.number(), kErrLaunchProcess);
        EXPECT_EQ(e.description(), u"An error occured while launching the process");
    }
    EXPECT_FALSE(c.object->LastLaunchFailure()->description.empty()) << "the system's reason stays";
    EXPECT_EQ(c.object->CommandLine(), u"");
    // The object serves the next run, with the launcher or without.
    c.object->Launch(child("exit 7"), u"", launcher);
    passUntilOver({&c});
    EXPECT_EQ(c.object->Finish(), 7);
    EXPECT_EQ(c.run(child("exit 8")), 8);
}

TEST(BackgroundLaunch, RunsEndedOnTheirWayToStartLeaveNothingRunning) {
    const auto launcher = std::make_shared<ChildLauncher>(2);
    std::vector<Capture> runs(4);
    std::vector<clsConsoleCapture*> objects;
    for (Capture& c : runs) {
        c.object->Launch(child("sleep 60000"), u"", launcher);
        objects.push_back(c.object.get());
    }
    // At once: most are still on their way to start.
    const std::vector<bool> ended = clsConsoleCapture::TerminateAll(objects);
    for (std::size_t k = 0; k < runs.size(); ++k) {
        EXPECT_TRUE(ended[k]) << "run " << k;
        const std::int64_t pid = runs[k].object->ProcessID();
        EXPECT_NE(pid, 0);
        EXPECT_FALSE(processRuns(pid)) << "run " << k;
    }
    // One dropped while its child starts: its end waits for the start.
    {
        Capture dropped;
        dropped.object->Launch(child("exit 0"), u"", launcher);
    }
    passUntilOver({&runs[0], &runs[1], &runs[2], &runs[3]});
    for (Capture& c : runs) EXPECT_NE(c.object->Finish(), 0) << "ended, not run to its end";
}

}  // namespace
}  // namespace morvel::testing
