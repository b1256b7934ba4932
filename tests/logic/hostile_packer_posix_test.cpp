// Packers that die of a signal, leave a grandchild holding the pipe, or
// cannot be run at all for reasons POSIX has: permission bits, interpreters,
// links.
#include <sys/resource.h>

#include <filesystem>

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
            // reason, then the error; no further row, no summary.
            ASSERT_EQ(lines.size(), 4u);
            EXPECT_EQ(lines[2].text, u"Cannot start the packer " + u16(packer) + u": " + c.reason);
            EXPECT_EQ(lines[2].colour, clrRed);
            EXPECT_EQ(lines.back().text, w().messageBox.shown[0]);
            EXPECT_EQ(lines.back().colour, clrRed);
        } else {
            EXPECT_TRUE(lines.empty());
        }
        EXPECT_FALSE(isPacked(a));
        EXPECT_FALSE(isPacked(b));
        EXPECT_EQ(frm().console(), nullptr);
        if (c.logged) {
            EXPECT_EQ(w().lstFiles.rowMark(0), controls::RowMark::Failed);
            EXPECT_EQ(w().lstFiles.rowToolTip(0), u"Failed: An error occured while launching the process");
            EXPECT_EQ(w().lstFiles.rowMark(1), controls::RowMark::Skipped);
            EXPECT_EQ(w().lstFiles.rowToolTip(1), u"Not processed: the run ended on an error");
        }

        nextRunWorks();
    }
}

}  // namespace
}  // namespace morvel::testing
