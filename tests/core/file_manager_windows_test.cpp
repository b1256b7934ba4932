// The file manager on Windows: what cannot be shown says so, and starts
// nothing. (Showing a file would open an Explorer window on the desktop.)
#include <gtest/gtest.h>

#include "platform/codepage.h"
#include "platform/file_manager.h"
#include "scratch_folder.h"

namespace morvel::testing {
namespace {

TEST(FileManagerTest, ANameThatNamesNothingSaysWhy) {
    ScratchFolder folder;
    const auto failure = platform::showInFileManager(platform::fromAnsi(folder / "gone\\app.exe"));
    ASSERT_TRUE(failure);
    EXPECT_EQ(platform::toAnsi(failure->substr(0, 22)), "Cannot open Explorer: ");
    EXPECT_GT(failure->size(), 22u) << "no reason given";
}

}  // namespace
}  // namespace morvel::testing
