// Settings.ini as something other than a settings file: a named pipe, a
// device, a folder, a link loop, garbage, a file cut short. The program
// still starts, every read returns, and the close neither hangs nor
// destroys what was there.
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <random>
#include <string>

#include "child_process_run.h"
#include "fake_controls.h"
#include "platform/codepage.h"
#include "platform/computer_name.h"
#include "platform/program_folder.h"
#include "scratch_folder.h"

namespace morvel {
namespace {

using testing::FakeWindow;
using testing::ScratchFolder;

// What lies at the settings path before the start, and its file type,
// which the close must leave as it was (0 for a regular file, which the
// close may rewrite).
struct Kind {
    const char* name;
    void (*make)(const ScratchFolder&);
    mode_t keptType;
};

std::string garbage(std::size_t n) {
    std::mt19937 random(7);
    std::string s(n, '\0');
    for (char& c : s) c = static_cast<char>(random());
    return s;
}

const Kind kKinds[] = {
    {"a named pipe", [](const ScratchFolder& f) { f.fifo("Settings.ini"); }, S_IFIFO},
    {"a link to /dev/zero", [](const ScratchFolder& f) { f.link("Settings.ini", "/dev/zero"); }, S_IFLNK},
    {"a link to /dev/null", [](const ScratchFolder& f) { f.link("Settings.ini", "/dev/null"); }, S_IFLNK},
    {"a folder", [](const ScratchFolder& f) { f.folder("Settings.ini"); }, S_IFDIR},
    {"a link loop",
     [](const ScratchFolder& f) {
         f.link("Settings.ini", "loop");
         f.link("loop", "Settings.ini");
     },
     S_IFLNK},
    {"empty", [](const ScratchFolder& f) { f.file("Settings.ini", ""); }, 0},
    {"a megabyte of random bytes", [](const ScratchFolder& f) { f.file("Settings.ini", garbage(1 << 20)); }, 0},
    {"cut short in a key's name",
     [](const ScratchFolder& f) { f.file("Settings.ini", "[General]\r\nPath=/opt/upx\r\nBackups=1\r\nCompre"); }, 0},
    {"cut short in a section's name",
     [](const ScratchFolder& f) { f.file("Settings.ini", "[General]\r\nBackups=1\r\n[Porta"); }, 0},
    {"cut short in a value", [](const ScratchFolder& f) { f.file("Settings.ini", "[General]\r\nCompressionLevel=1"); },
     0},
};

mode_t typeAt(const std::string& path) {
    struct stat st {};
    return ::lstat(path.c_str(), &st) == 0 ? (st.st_mode & S_IFMT) : 0;
}

TEST(SettingsFileKinds, ProgramStartsAndTheCloseKeepsWhatWasThere) {
    for (const Kind& kind : kKinds) {
        SCOPED_TRACE(kind.name);
        const ScratchFolder folder;
        kind.make(folder);
        const std::string path = folder / "Settings.ini";
        // In a child of its own, so that a read that never returns ends in
        // a failure and not in a test that hangs.
        const bool passed = testing::runInChildProcess([&] {
            ::alarm(20);
            platform::setProgramFolderForTesting(platform::fromAnsi(folder.root()));
            platform::setComputerNameForTesting("alpha");
            FakeWindow w;
            w.frm.Form_Load();
            if (w.programEnd.ends != 0 || !w.messageBox.shown.empty()) return false;
            if (w.rtbLog.all.rfind(u"Welcome to Morvel", 0) != 0) return false;
            w.txtUPXSource.value = u"/saved/upx";
            w.chkBackups.state = 1;
            w.frm.Form_Unload();
            if (w.programEnd.ends != 1) return false;
            // A regular file now holds the close's values and reads back.
            if (kind.keptType == 0) {
                FakeWindow again;
                again.frm.Form_Load();
                if (again.txtUPXSource.value != u"/saved/upx" || again.chkBackups.state != 1) return false;
            }
            return true;
        });
        EXPECT_TRUE(passed);
        if (kind.keptType != 0) {
            EXPECT_EQ(typeAt(path), kind.keptType) << "the close replaced it";
        }
    }
}

}  // namespace
}  // namespace morvel
