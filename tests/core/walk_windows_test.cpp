// The folder walk on Windows: "\" between names, hidden and system entries
// left out by the search's attribute filter.
#include "files/modAllFilesInFolders.h"

#include <windows.h>

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/codepage.h"
#include "scratch_folder.h"
#include "settings/modINIHandling.h"

namespace morvel::modAllFilesInFolders {
namespace {

using platform::fromAnsi;
using platform::toAnsi;
using Paths = std::vector<std::string>;

Paths asBytes(const TextList& list) {
    Paths paths;
    for (const auto& entry : list) paths.push_back(toAnsi(entry));
    return paths;
}

// A dropped folder A whose plain part is a1, a2, S\s1, S\T\t1, U\u1, with
// hidden and system entries around it.
class Walk : public ::testing::Test {
protected:
    void SetUp() override {
        for (const char* folder : {"A", "A\\S", "A\\S\\T", "A\\U", "A\\E", "A\\E\\F", "A\\HD"}) tree.folder(folder);
        for (const char* file : {"A\\a1", "A\\a2", "A\\b c.txt", "A\\S\\s1", "A\\S\\T\\t1", "A\\U\\u1",
                                 "A\\U\\caf\xE9 name", "A\\h", "A\\sys", "A\\HD\\x"}) {
            tree.file(file);
        }
        ASSERT_TRUE(SetFileAttributesA((tree / "A\\h").c_str(), FILE_ATTRIBUTE_HIDDEN));
        ASSERT_TRUE(SetFileAttributesA((tree / "A\\sys").c_str(), FILE_ATTRIBUTE_SYSTEM));
        ASSERT_TRUE(SetFileAttributesA((tree / "A\\HD").c_str(), FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_DIRECTORY));
    }

    Paths below(const Paths& rels) const {
        if (rels.empty()) return {""};
        Paths paths;
        for (const auto& rel : rels) paths.push_back(tree / rel);
        return paths;
    }

    testing::ScratchFolder tree;
};

TEST_F(Walk, ListsOrdinaryFilesDepthFirst) {
    const Paths wholeA = {"A\\a1", "A\\a2", "A\\b c.txt", "A\\S\\s1", "A\\S\\T\\t1", "A\\U\\caf\xE9 name", "A\\U\\u1"};
    struct Case {
        std::string folder;  // below the fixture folder
        bool subfolders;
        Paths result;
    };
    const Case cases[] = {
        {"A", true, wholeA},
        {"A\\", true, wholeA},
        {"A", false, {"A\\a1", "A\\a2", "A\\b c.txt"}},
        {"A\\S\\T", false, {"A\\S\\T\\t1"}},
        {"A\\E", true, {}},
        // Hidden, so a drop would take it for a folder: the walk into it
        // finds its files.
        {"A\\HD", false, {"A\\HD\\x"}},
        {"A\\a1", true, {}},
        {"A\\missing", true, {}},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(asBytes(AllFilesInFolder(fromAnsi(tree / c.folder), c.subfolders)), below(c.result))
            << "walk of " << c.folder << (c.subfolders ? " with" : " without") << " subfolders";
    }
}

TEST_F(Walk, EveryPathItListsPassesFileExists) {
    for (const auto& entry : AllFilesInFolder(fromAnsi(tree / "A"), true)) {
        EXPECT_TRUE(modINIHandling::FileExists(entry)) << toAnsi(entry);
    }
}

}  // namespace
}  // namespace morvel::modAllFilesInFolders
