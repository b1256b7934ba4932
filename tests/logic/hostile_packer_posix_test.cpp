// Packers that die of a signal, leave a grandchild holding the pipe, or
// cannot be run at all for reasons POSIX has: permission bits, interpreters,
// links, no descriptors left for the pipe.
#include <fcntl.h>
#include <sys/resource.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <vector>

#include "hostile_packer.h"

namespace morvel::testing {
namespace {

namespace fs = std::filesystem;

const MisbehaviourCase kCases[] = {
    {"crashes (SIGSEGV)", {{"FAKEUPX_SIGNAL", "11"}}, u"The packer ended with exit code 139", false,
     u"Packed 1 file."},
    {"aborts (SIGABRT)", {{"FAKEUPX_SIGNAL", "6"}}, u"The packer ended with exit code 134", false,
     u"Packed 1 file."},
    {"killed (SIGKILL)", {{"FAKEUPX_SIGNAL", "9"}}, u"The packer ended with exit code 137", false,
     u"Packed 1 file."},
    // The grandchild keeps the pipe open for 20 s after the packer ends; the
    // run must not wait for it.
    {"leaves a grandchild holding the pipe", {{"FAKEUPX_GRANDCHILD_MS", "20000"}}, u"", false, u"Packed 1 file."},
    {"a grandchild, then a crash", {{"FAKEUPX_GRANDCHILD_MS", "20000"}, {"FAKEUPX_SIGNAL", "15"}},
     u"The packer ended with exit code 143", false, u"Packed 1 file."},
};

class DyingPacker : public HostilePackerTest, public ::testing::WithParamInterface<MisbehaviourCase> {
protected:
    static void SetUpTestSuite() {
        // A crashing packer must not leave core files about.
        const rlimit none{0, 0};
        ::setrlimit(RLIMIT_CORE, &none);
    }
};

TEST_P(DyingPacker, RunEndsAndTheNextWorks) { runsToItsEnd(GetParam()); }

INSTANTIATE_TEST_SUITE_P(Knobs, DyingPacker, ::testing::ValuesIn(kCases), caseName);

class PackerThatCannotRun : public HostilePackerTest {};

TEST_F(PackerThatCannotRun, StopsTheRunWithAMessage) {
    struct CannotRunCase {
        const char* kind;
        std::u16string message;  // part of the message box's text
        bool logged;             // the message also in the log, in red
        std::u16string reason;   // the system's reason, in the log before it
    };
    const CannotRunCase cases[] = {
        {"not executable", u"An error occured while launching the process", true, u"Permission denied"},
        {"executable but not a program", u"An error occured while launching the process", true,
         u"Exec format error"},
        {"script without its interpreter", u"An error occured while launching the process", true,
         u"No such file or directory (the file's interpreter /no/such/interpreter is missing)"},
        {"a directory", u"Cannot find the uxp.exe - cannot continue with compression.", false, u""},
        {"a dangling link", u"Cannot find the uxp.exe - cannot continue with compression.", false, u""},
    };
    for (const CannotRunCase& c : cases) {
        SCOPED_TRACE(c.kind);
        fresh();
        const std::string kind = c.kind;
        const std::string packer = folder / ("upx-" + std::to_string(files));
        if (kind == "not executable") {
            writeFile(packer, "not a program\n");
            fs::permissions(packer, fs::perms::owner_read | fs::perms::owner_write);
        } else if (kind == "executable but not a program") {
            writeFile(packer, std::string("\x7f" "ELF but not really\n\0\1\2", 24));
            fs::permissions(packer, fs::perms::owner_all);
        } else if (kind == "script without its interpreter") {
            writeFile(packer, "#!/no/such/interpreter\necho hi\n");
            fs::permissions(packer, fs::perms::owner_all);
        } else if (kind == "a directory") {
            fs::create_directory(packer);
        } else {
            fs::create_symlink(folder / "nothing here", packer);
        }
        w().txtUPXSource.setText(u16(packer));
        setOptions(0, 0, 0);
        const std::string a = freshFile(), b = freshFile();
        addRows({a, b});
        compress();

        ASSERT_EQ(w().messageBox.shown.size(), 1u);
        EXPECT_NE(w().messageBox.shown[0].find(c.message), std::u16string::npos) << narrow(w().messageBox.shown[0]);
        const std::vector<LogLine> lines = log();
        if (c.logged) {
            // The start line and its empty line, the packer and the system's
            // reason, then the error; no further row, and the run's closing
            // lines.
            ASSERT_EQ(lines.size(), 6u);
            EXPECT_EQ(lines[2].text, u"Cannot start the packer " + u16(packer) + u": " + c.reason);
            EXPECT_EQ(lines[2].colour, clrRed);
            EXPECT_EQ(lines[3].text, w().messageBox.shown[0]);
            EXPECT_EQ(lines[3].colour, clrRed);
            EXPECT_EQ(lines[4].text, u"Finished all files");
            EXPECT_EQ(lines[5].text.substr(0, 55), u"Done 0, left as it is 0, refused 0, failed 1, skipped 1");
        } else {
            EXPECT_TRUE(lines.empty());
        }
        EXPECT_FALSE(isPacked(a));
        EXPECT_FALSE(isPacked(b));
        EXPECT_EQ(frm().console(), nullptr);
        if (c.logged) {
            EXPECT_EQ(w().lstFiles.rowMark(0), controls::RowMark::Failed);
            EXPECT_EQ(w().lstFiles.rowToolTip(0), u"Failed: cannot start the packer " + u16(packer) + u": " + c.reason);
            EXPECT_EQ(w().lstFiles.rowMark(1), controls::RowMark::Skipped);
            EXPECT_EQ(w().lstFiles.rowToolTip(1), u"Not processed: the run ended on an error");
        }

        nextRunWorks();
    }
}

// Every descriptor but one in use, until destroyed: whatever opens one at
// a time gets by, a pipe (two at once) cannot be made.
class OneDescriptorLeft {
public:
    OneDescriptorLeft() {
        ::getrlimit(RLIMIT_NOFILE, &saved_);
        rlimit low = saved_;
        low.rlim_cur = std::min<rlim_t>(saved_.rlim_cur, 1024);
        ::setrlimit(RLIMIT_NOFILE, &low);
        for (int fd; (fd = ::open("/dev/null", O_RDONLY | O_CLOEXEC)) >= 0;) fillers_.push_back(fd);
        if (!fillers_.empty()) {
            ::close(fillers_.back());
            fillers_.pop_back();
        }
    }
    OneDescriptorLeft(const OneDescriptorLeft&) = delete;
    OneDescriptorLeft& operator=(const OneDescriptorLeft&) = delete;
    ~OneDescriptorLeft() { giveBack(); }
    bool ready() const { return !fillers_.empty(); }
    void giveBack() {
        for (int fd : fillers_) ::close(fd);
        fillers_.clear();
        ::setrlimit(RLIMIT_NOFILE, &saved_);
    }

private:
    rlimit saved_{};
    std::vector<int> fillers_;
};

TEST_F(PackerThatCannotRun, WithoutAPipeTheLogSaysWhy) {
    // A run that fails at its launch takes the same way out first. The
    // sanitizers check a virtual call once, on its first use, with a pipe
    // of their own, which the run without descriptors could not give them.
    const std::string notProgram = folder / "not-a-program";
    writeFile(notProgram, "not a program\n");
    w().txtUPXSource.setText(u16(notProgram));
    addRows({freshFile()});
    compress();
    ASSERT_EQ(w().messageBox.shown.size(), 1u) << "the packer that is not a program was started";

    fresh();
    usePacker();
    setOptions(0, 0, 0);
    const std::string a = freshFile(), b = freshFile();
    addRows({a, b});
    {
        OneDescriptorLeft limit;
        ASSERT_TRUE(limit.ready()) << "no descriptor could be used up";
        compress();
    }
    ASSERT_EQ(w().messageBox.shown.size(), 1u);
    EXPECT_NE(w().messageBox.shown[0].find(u"-2147221103"), std::u16string::npos) << narrow(w().messageBox.shown[0]);
    EXPECT_NE(w().messageBox.shown[0].find(u"An error occured while creating the pipe"), std::u16string::npos);
    const std::vector<LogLine> lines = log();
    ASSERT_EQ(lines.size(), 6u) << "start line, its empty line, the system's reason, the error, the closing lines";
    EXPECT_EQ(lines[2].text, u"Cannot make the pipe for the packer's output: " + u16(std::strerror(EMFILE)));
    EXPECT_EQ(lines[2].colour, clrRed);
    EXPECT_EQ(lines[3].text, w().messageBox.shown[0]);
    EXPECT_EQ(lines[3].colour, clrRed);
    EXPECT_EQ(lines[4].text, u"Finished all files");
    EXPECT_FALSE(isPacked(a));
    EXPECT_FALSE(isPacked(b));
    EXPECT_EQ(w().lstFiles.rowMark(0), controls::RowMark::Failed);
    EXPECT_EQ(w().lstFiles.rowToolTip(0),
              u"Failed: cannot make the pipe for the packer's output: " + u16(std::strerror(EMFILE)));
    EXPECT_EQ(frm().console(), nullptr);
    nextRunWorks();
}

}  // namespace
}  // namespace morvel::testing
