// A close whose save fails tells the user which file and why, leaves the
// file as it was, and still ends the program.
#include <windows.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <string>

#include "fake_controls.h"
#include "ini_file_fixture.h"
#include "platform/codepage.h"

namespace morvel::modINIHandling {
namespace {

using platform::toAnsi;

// The system's own words for an error code, as the save reports them.
std::string systemText(DWORD code) {
    char text[512] = {};
    const DWORD n = FormatMessageA(FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS, nullptr, code, 0, text,
                                   sizeof text, nullptr);
    std::string s(text, n);
    while (!s.empty() && (s.back() == '\n' || s.back() == '\r' || s.back() == ' ')) s.pop_back();
    return s;
}

constexpr char kBefore[] = "[General]\r\nPath=C:\\old\\upx.exe\r\nBackups=0\r\n";

// What stands at path: the file's bytes, or a word for a folder.
std::string contentOf(const std::string& path) {
    std::error_code ec;
    return std::filesystem::is_directory(path, ec) ? "(a folder)" : bytesOf(path);
}

TEST_F(IniFile, FailedSaveIsToldAndChangesNothing) {
    struct Case {
        const char* name;
        std::function<std::string(const testing::ScratchFolder&)> programFolder;  // arranges it, too
        std::string reason;
    };
    const Case cases[] = {
        {"read-only Settings.ini",
         [](const testing::ScratchFolder& f) {
             f.file("Settings.ini", kBefore);
             SetFileAttributesA((f / "Settings.ini").c_str(), FILE_ATTRIBUTE_READONLY);
             return f.root();
         },
         systemText(ERROR_ACCESS_DENIED)},
        {"a folder named Settings.ini",
         [](const testing::ScratchFolder& f) {
             f.folder("Settings.ini");
             return f.root();
         },
         "An operation is not supported on a directory"},
        // Wine runs as the user who started it, for whom a folder's rights
        // cannot be taken away here: a program folder that has gone stands
        // in for one that cannot be written.
        {"program folder that cannot be written in",
         [](const testing::ScratchFolder& f) { return f / "gone"; }, systemText(ERROR_PATH_NOT_FOUND)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const testing::ScratchFolder program;
        const std::string programFolder = c.programFolder(program);
        platform::setProgramFolderForTesting(platform::fromAnsi(programFolder));
        const std::string before = contentOf(programFolder + "\\Settings.ini");
        const std::string expected =
            "The settings could not be saved to " + programFolder + "\\Settings.ini: " + c.reason;
        testing::FakeWindow w;
        w.frm.Form_Load();
        w.chkBackups.setValue(1);
        w.frm.Form_Unload();
        EXPECT_EQ(w.programEnd.ends, 1);
        ASSERT_EQ(w.messageBox.shown.size(), 1u);
        EXPECT_TRUE(toAnsi(w.messageBox.shown[0]).starts_with(expected)) << toAnsi(w.messageBox.shown[0]);
        EXPECT_EQ(contentOf(programFolder + "\\Settings.ini"), before);
        platform::setProgramFolderForTesting(platform::fromAnsi(folder.root()));
    }
}

}  // namespace
}  // namespace morvel::modINIHandling
