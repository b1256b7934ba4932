#pragma once
// The settings file in a folder of the test's own, as if the program lay
// there; shared by the settings-file tests of every platform.
#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <optional>
#include <string>

#include "platform/codepage.h"
#include "platform/program_folder.h"
#include "scratch_folder.h"

namespace morvel::modINIHandling {

inline std::string bytesOf(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

class IniFile : public ::testing::Test {
protected:
    IniFile() { platform::setProgramFolderForTesting(platform::fromAnsi(folder.root())); }
    ~IniFile() override { platform::setProgramFolderForTesting(std::nullopt); }

    std::string settingsFile() const { return folder / "Settings.ini"; }

    testing::ScratchFolder folder;
};

}  // namespace morvel::modINIHandling
