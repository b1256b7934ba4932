// Whole-file writes where they rely on Windows: the saved file is an
// ordinary visible file, new or replacing an old one.
#include "platform/file_write.h"

#include <windows.h>

#include <gtest/gtest.h>

#include <string>

#include "platform/codepage.h"
#include "scratch_folder.h"

namespace morvel::platform {
namespace {

TEST(FileWrite, TheSavedFileIsNotHidden) {
    for (const bool old : {false, true}) {
        SCOPED_TRACE(old ? "replacing an old file" : "a new file");
        const testing::ScratchFolder folder;
        const std::string path = folder / "log.txt";
        if (old) folder.file("log.txt", "old");
        ASSERT_EQ(writeFileReplacing(fromAnsi(path), "new"), std::nullopt);
        const DWORD attributes = GetFileAttributesA(path.c_str());
        ASSERT_NE(attributes, INVALID_FILE_ATTRIBUTES);
        EXPECT_EQ(attributes & (FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_SYSTEM), 0u) << attributes;
    }
}

}  // namespace
}  // namespace morvel::platform
