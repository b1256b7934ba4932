#include "files/modAllFilesInFolders.h"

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

// A tree with a dropped folder A whose plain part is a1, a2, S/s1, S/T/t1,
// U/u1, and everything around it that the walk must leave out or handle.
class Walk : public ::testing::Test {
protected:
    void SetUp() override {
        for (const char* folder : {"A", "A/S", "A/S/T", "A/U", "A/E", "A/E/F", "A/.hd"}) tree.folder(folder);
        for (const char* file : {"A/a1", "A/a2", "A/b c.txt", "A/S/s1", "A/S/T/t1", "A/U/u1", "A/U/\xff name",
                                 "A/.h", "A/.hd/x"}) {
            tree.file(file);
        }
        tree.fifo("A/p");
        tree.link("A/dang", "missing");
        tree.link("A/lf", "a1");
        tree.link("A/L", "S/T");
        tree.link("A/U/back", "..");
    }

    // Paths below the fixture folder; no paths at all is the empty list.
    Paths below(const Paths& rels) const {
        if (rels.empty()) return {""};
        Paths paths;
        for (const auto& rel : rels) paths.push_back(tree / rel);
        return paths;
    }

    testing::ScratchFolder tree;
};

TEST_F(Walk, ListsOrdinaryFilesDepthFirst) {
    const Paths wholeA = {"A/a1",     "A/a2",     "A/b c.txt", "A/lf",    "A/L/t1",
                          "A/S/s1",   "A/S/T/t1", "A/U/u1",    "A/U/\xff name"};
    struct Case {
        std::string folder;  // below the fixture folder
        bool subfolders;
        Paths result;
    };
    const Case cases[] = {
        {"A", true, wholeA},
        {"A/", true, wholeA},
        {"A", false, {"A/a1", "A/a2", "A/b c.txt", "A/lf"}},
        {"A/S/T", false, {"A/S/T/t1"}},
        {"A/L", true, {"A/L/t1"}},
        // The link back leads to A, which is not on the way down from U, so
        // A is walked once; inside it U is, and is left out.
        {"A/U",
         true,
         {"A/U/u1", "A/U/\xff name", "A/U/back/a1", "A/U/back/a2", "A/U/back/b c.txt", "A/U/back/lf",
          "A/U/back/L/t1", "A/U/back/S/s1", "A/U/back/S/T/t1"}},
        {"A/E", true, {}},
        {"A/.hd", false, {"A/.hd/x"}},
        {"A/a1", true, {}},
        {"A/p", true, {}},
        {"A/dang", true, {}},
        {"A/missing", true, {}},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(asBytes(AllFilesInFolder(fromAnsi(tree / c.folder), c.subfolders)), below(c.result))
            << "walk of " << c.folder << (c.subfolders ? " with" : " without") << " subfolders";
    }
}

TEST_F(Walk, EveryPathItListsPassesFileExists) {
    // The drop tests each entry again; a name that is not UTF-8 must survive
    // the way into program text and back.
    for (const auto& entry : AllFilesInFolder(fromAnsi(tree / "A"), true)) {
        EXPECT_TRUE(modINIHandling::FileExists(entry)) << toAnsi(entry);
    }
}

TEST(WalkOfRoot, JoinsNamesToTheRootWithoutDoublingTheSeparator) {
    const TextList list = AllFilesInFolder(u"/", false);
    ASSERT_FALSE(list.empty());
    if (IsEmptyList(list)) return;
    for (const auto& entry : list) {
        ASSERT_GE(entry.size(), 2u);
        EXPECT_EQ(entry[0], u'/');
        EXPECT_EQ(entry.find(u'/', 1), std::u16string::npos) << toAnsi(entry);
    }
}

}  // namespace
}  // namespace morvel::modAllFilesInFolders
