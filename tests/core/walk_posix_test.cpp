// The walk of the root folder, which only POSIX reaches by one "/".
#include "files/modAllFilesInFolders.h"

#include <gtest/gtest.h>

#include "platform/codepage.h"

namespace morvel::modAllFilesInFolders {
namespace {

TEST(WalkOfRoot, JoinsNamesToTheRootWithoutDoublingTheSeparator) {
    const TextList list = AllFilesInFolder(u"/", false);
    ASSERT_FALSE(list.empty());
    if (IsEmptyList(list)) return;
    for (const auto& entry : list) {
        ASSERT_GE(entry.size(), 2u);
        EXPECT_EQ(entry[0], u'/');
        EXPECT_EQ(entry.find(u'/', 1), std::u16string::npos) << platform::toAnsi(entry);
    }
}

}  // namespace
}  // namespace morvel::modAllFilesInFolders
