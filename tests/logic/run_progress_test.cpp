// What the window shows of a run besides the log: each file as it starts,
// "k of n", and as it has its result, with whether a file of the run has
// failed so far (that file included), and the run's end, however it ends. Each window makes its title and taskbar of these.
#include <string>
#include <vector>

#include "logic_fixture.h"

namespace morvel::testing {
namespace {

class RunProgressTest : public LogicTest {
protected:
    void SetUp() override {
        LogicTest::SetUp();
        usePacker();
        setOptions(0, 0, 0);
        for (const char* name : {"a.bin", "b.bin"}) {
            files.push_back(folder / name);
            writeFile(files.back(), sample(20000, 5));
        }
    }
    std::vector<std::string> files;
};

TEST_F(RunProgressTest, EachFileAndTheEndOfTheRun) {
    struct Case {
        const char* run;
        const char* exitCode;  // FAKEUPX_EXIT for every file
        bool stopInFirst;      // Stop while the first file's packer sleeps
        bool oneRow;           // a alone in place of the three rows
        std::vector<std::string> calls;
    };
    // The rows: a, a file that is not there, b.
    const Case cases[] = {
        {"all done", nullptr, false, false,
         {"1 of 3", "done 1 of 3", "2 of 3", "done 2 of 3", "3 of 3", "done 3 of 3", "over"}},
        {"refused: not a failure", "2", false, false,
         {"1 of 3", "done 1 of 3", "2 of 3", "done 2 of 3", "3 of 3", "done 3 of 3", "over"}},
        {"failed from the first", "3", false, false,
         {"1 of 3", "done 1 of 3!", "2 of 3!", "done 2 of 3!", "3 of 3!", "done 3 of 3!", "over"}},
        {"the run's last file failed", "3", false, true, {"1 of 1", "done 1 of 1!", "over"}},
        {"stopped", nullptr, true, false, {"1 of 3", "done 1 of 3", "over"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.run);
        fresh();
        usePacker();
        setOptions(0, 0, 0);
        if (c.oneRow) addRows({files[0]});
        else addRows({files[0], folder / "gone.bin", files[1]});
        setKnob("FAKEUPX_EXIT", c.exitCode);
        if (c.stopInFirst) {
            setKnob("FAKEUPX_SLEEP_MS", "1000");
            stepsDuringTheRun({{0, [&] { compress(); }, [&] { return frm().console() && frm().console()->ProcessID(); }}});
        }
        compress();
        platform::setPumpHook({});
        clearKnobs();
        EXPECT_EQ(w().runProgress.calls, c.calls);
        // The window is given the summary the log ends on, to announce it.
        ASSERT_EQ(w().runProgress.summaries.size(), 1u);
        EXPECT_EQ(w().runProgress.summaries[0], log().back().text);
        w().runProgress.summaries.clear();
    }
}

// A run that ends on an error ends for the window too; a second run counts
// afresh; no run at all (no packer) shows nothing.
TEST_F(RunProgressTest, ErrorEndsAndFreshRuns) {
    const std::string notProgram = folder / "upx";
    writeFile(notProgram, "not a program");
    w().txtUPXSource.setText(u16(notProgram));
    addRows(files);
    compress();
    EXPECT_EQ(w().runProgress.calls, (std::vector<std::string>{"1 of 2", "done 1 of 2!", "over"}));

    w().runProgress.calls.clear();
    usePacker();
    compress();
    EXPECT_EQ(w().runProgress.calls,
              (std::vector<std::string>{"1 of 2", "done 1 of 2", "2 of 2", "done 2 of 2", "over"}));

    w().runProgress.calls.clear();
    w().txtUPXSource.setText(u16(folder / "no-packer-here"));
    compress();
    EXPECT_EQ(w().messageBox.shown.size(), 2u);
    EXPECT_TRUE(w().runProgress.calls.empty());
}

}  // namespace
}  // namespace morvel::testing
