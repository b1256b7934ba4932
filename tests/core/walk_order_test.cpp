// The order in which the walk lists a folder's names: the Windows file
// system's, which compares names folded to upper case, on every platform.
#include "files/modAllFilesInFolders.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/codepage.h"
#include "scratch_folder.h"

namespace morvel::modAllFilesInFolders {
namespace {

using platform::fromAnsi;
using platform::toAnsi;

TEST(WalkOrder, NamesFoldToUpperCase) {
    struct Case {
        const char* what;
        std::vector<std::string> names;  // in the order expected
    };
    // "[", "^", "_" and "`" lie between "Z" and "a": after every letter once
    // letters fold up, before them when they fold down. "~" and "{" lie
    // after "z" either way; digits and "@" before "A".
    const Case cases[] = {
        {"signs between the capitals and the small letters", {"A", "b", "Z", "[x", "^c", "_b", "`d"}},
        {"inside a name", {"aa", "ab", "az", "a[", "a_"}},
        {"signs outside that range", {"1", "@a", "A", "{a", "~t"}},
#ifndef _WIN32
        // Windows holds only one of names that differ in case alone.
        {"ties broken by bytes", {"AB", "Ab", "aB", "ab"}},
#endif
        {"a shorter name first", {"a", "A_", "a_b"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const testing::ScratchFolder folder;
        // Made in reverse, so that no file system's own order passes.
        for (auto it = c.names.rbegin(); it != c.names.rend(); ++it) folder.file(*it);
        const TextList found = AllFilesInFolder(fromAnsi(folder.root()), false);
        std::vector<std::string> names;
        for (const std::u16string& path : found) {
            const std::string bytes = toAnsi(path);
            names.push_back(bytes.substr(folder.root().size() + 1));
        }
        EXPECT_EQ(names, c.names);
    }
}

}  // namespace
}  // namespace morvel::modAllFilesInFolders
