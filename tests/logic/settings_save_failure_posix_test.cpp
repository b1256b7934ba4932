// A close whose save fails tells the user which file and why, leaves the
// file as it was, and still ends the program. Run as an ordinary user, for
// whom rights are not waived as for root.
#include <sys/stat.h>

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <functional>
#include <string>

#include "child_process_run.h"
#include "fake_controls.h"
#include "ini_file_fixture.h"
#include "platform/codepage.h"

namespace morvel::modINIHandling {
namespace {

using platform::toAnsi;

constexpr char kBefore[] = "[General]\r\nPath=/old/upx\r\nBackups=0\r\n";

// What stands at path: the file's bytes, or a word for a folder.
std::string contentOf(const std::string& path) {
    std::error_code ec;
    return std::filesystem::is_directory(path, ec) ? "(a folder)" : bytesOf(path);
}

TEST_F(IniFile, FailedSaveIsToldAndChangesNothing) {
    struct Case {
        const char* name;
        std::function<void(const testing::ScratchFolder&)> arrange;
        const char* reason;
    };
    const Case cases[] = {
        {"read-only Settings.ini",
         [](const testing::ScratchFolder& f) {
             f.file("Settings.ini", kBefore);
             ::chmod((f / "Settings.ini").c_str(), 0444);
             ::chmod(f.root().c_str(), 0777);  // only the file is closed to the user
         },
         "Permission denied"},
        {"program folder the user cannot write",
         [](const testing::ScratchFolder& f) {
             f.file("Settings.ini", kBefore);
             ::chmod((f / "Settings.ini").c_str(), 0666);
             ::chmod(f.root().c_str(), 0555);
         },
         "Permission denied"},
        {"program folder the user cannot write, no file yet",
         [](const testing::ScratchFolder& f) { ::chmod(f.root().c_str(), 0555); }, "Permission denied"},
        {"a folder named Settings.ini", [](const testing::ScratchFolder& f) { f.folder("Settings.ini"); },
         "Is a directory"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const testing::ScratchFolder program;
        // Reachable by the ordinary user the close runs as.
        ASSERT_EQ(::chmod(program.root().c_str(), 0755), 0);
        c.arrange(program);
        platform::setProgramFolderForTesting(platform::fromAnsi(program.root()));
        const std::string before = contentOf(program / "Settings.ini");
        const std::string expected = "The settings could not be saved to " + program.root() + "/Settings.ini: " + c.reason;

        const bool told = testing::runInChildProcess(
            [&] {
                testing::FakeWindow w;
                w.frm.Form_Load();
                w.chkBackups.setValue(1);
                w.frm.Form_Unload();
                const bool ok = w.programEnd.ends == 1 && w.messageBox.shown.size() == 1 &&
                                toAnsi(w.messageBox.shown[0]).starts_with(expected);
                if (!ok) {
                    std::fprintf(stderr, "ends %d, %zu messages: %s\n", w.programEnd.ends, w.messageBox.shown.size(),
                                 w.messageBox.shown.empty() ? "" : toAnsi(w.messageBox.shown[0]).c_str());
                }
                return ok;
            },
            true);
        EXPECT_TRUE(told) << "expected a message that begins: " << expected;
        EXPECT_EQ(contentOf(program / "Settings.ini"), before);
        platform::setProgramFolderForTesting(platform::fromAnsi(folder.root()));
    }
}

}  // namespace
}  // namespace morvel::modINIHandling
