// Drops of names only POSIX has: hidden by their leading dot, without read
// rights, bytes that are not UTF-8.
#include <filesystem>

#include "logic_fixture.h"

namespace morvel::testing {
namespace {

class DropIntakePosixTest : public LogicTest {};

TEST_F(DropIntakePosixTest, OddNamesBecomeRowsAsTheWalkFindsThem) {
    folder.folder("A");
    for (const char* f : {"A/a1", "A/.hidden", "tool.sh", "bad\xff.exe"}) folder.file(f);
    // The default mode replaces all permission bits, so the owner's read bit alone is left and the
    // row expected for tool.sh cannot depend on an execute bit.
    std::filesystem::permissions(folder / "tool.sh", std::filesystem::perms::owner_read);
    struct DropCase {
        const char* name;
        std::string dropped;
        std::vector<std::string> expected;
    };
    // A hidden file gives no row even when it is dropped by itself, not just when its folder is
    // walked. The byte 0xFF occurs in no valid UTF-8 text, so the last case needs a name that
    // keeps its bytes on the way to the row.
    const DropCase cases[] = {
        {"hidden file", "A/.hidden", {}},
        {"folder holding a hidden file", "A", {"A/a1"}},
        {"any kind of file", "tool.sh", {"tool.sh"}},
        {"name that is not UTF-8", "bad\xff.exe", {"bad\xff.exe"}},
    };
    for (const DropCase& c : cases) {
        SCOPED_TRACE(c.name);
        fresh();
        frm().lstFiles_OLEDragDrop({u16(folder / c.dropped)});
        std::vector<std::u16string> expected;
        for (const std::string& e : c.expected) expected.push_back(u16(folder / e));
        EXPECT_EQ(w().lstFiles.rows, expected);
        // The hidden file is passed over silently: no row and no log line either.
        EXPECT_EQ(w().rtbLog.textLength(), 0);
    }
}

}  // namespace
}  // namespace morvel::testing
