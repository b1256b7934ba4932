// The settings path of a real program file on Windows, also at the root of
// a drive, where it holds a doubled separator.
#include "settings/modINIHandling.h"

#include <windows.h>

#include <gtest/gtest.h>

#include <string>

#include "capture/clsConsoleCapture.h"
#include "platform/codepage.h"
#include "scratch_folder.h"

namespace morvel::modINIHandling {
namespace {

// What the program prints when started from folder under its own name.
std::string settingsPathPrintedFrom(const std::string& folder) {
    const std::string program = folder + "\\morvel-settings-path.exe";
    if (!CopyFileA(SETTINGS_PATH_CHILD, program.c_str(), FALSE)) {
        ADD_FAILURE() << "cannot copy the program to " << folder;
        return {};
    }
    std::string printed;
    auto capture = clsConsoleCapture::create();
    capture->setReadProcessHandler([&](std::u16string& data) { printed += platform::toAnsi(data); });
    EXPECT_EQ(capture->RunProcess(platform::fromAnsi("\"" + program + "\""), u""), 0);
    DeleteFileA(program.c_str());
    return printed;
}

TEST(IniFileRealFolder, SettingsPathIsTheProgramFileFolderAndName) {
    const testing::ScratchFolder folder;
    struct Case {
        std::string folder;
        std::string expected;
    };
    const Case cases[] = {
        {folder.root(), folder.root() + "\\Settings.ini"},
        {"C:\\", "C:\\\\Settings.ini"},
    };
    for (const Case& c : cases) {
        std::string start = c.folder;
        if (start.back() == '\\') start.pop_back();
        EXPECT_EQ(settingsPathPrintedFrom(start), c.expected) << c.folder;
    }
}

}  // namespace
}  // namespace morvel::modINIHandling
