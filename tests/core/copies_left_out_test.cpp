// Which names of one folder the walk leaves out as a backup copy or a packer
// temporary of a file beside them, under either rule for names: exact, and
// without case as on Windows.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "files/copies_left_out.h"
#include "platform/codepage.h"

namespace morvel {
namespace {

std::u16string exact(std::u16string_view name) { return std::u16string(name); }
std::u16string withoutCase(std::u16string_view name) {
    std::u16string key(name);
    for (char16_t& c : key) {
        if (c >= u'a' && c <= u'z') c = static_cast<char16_t>(c - u'a' + u'A');
    }
    return key;
}

TEST(CopiesLeftOut, BackupsAndTemporariesOfAFileBesideThem) {
    struct Case {
        const char* what;
        std::vector<const char16_t*> listed;  // names that stay
        std::vector<const char16_t*> left;    // names left out, under both rules
        std::vector<const char16_t*> byCase;  // left out only without case
    };
    const Case cases[] = {
        {"backups of a file", {u"big1.exe"}, {u"big1.exe.bak", u"big1.exe.bak.1", u"big1.exe.bak.27"}, {}},
        {"backups without their file", {u"big1.exe.bak", u"big1.exe.bak.1", u"ls.bak"}, {}, {}},
        {"not quite a backup's name",
         {u"a", u"a.bak.", u"a.bak.x1", u"a.bakk", u"a.bak.1.2", u"ab.bak", u".bak"}, {}, {}},
        {"temporaries of a file",
         {u"big1.exe"}, {u"big1.upx", u"big1.000", u"big1.001"}, {}},
        // The packer takes STEM.NNN only with STEM.upx and every lower
        // number taken: other numbers are the user's own.
        {"numbered names without the temporary", {u"data.bin", u"data.001", u"data.000"}, {}, {}},
        {"a number after a gap", {u"big1.exe", u"big1.002", u"big1.999"}, {u"big1.upx", u"big1.000"}, {}},
        {"the temporary of a name without a dot", {u"ls"}, {u"ls.upx", u"ls.000"}, {}},
        {"of a name with two dots", {u"a.tar.gz"}, {u"a.tar.upx"}, {}},
        {"temporaries without their file", {u"big1.upx", u"big1.000", u"big2.exe", u"big1.exe.upx"}, {}, {}},
        {"not quite a temporary's name", {u"a.exe", u"a.00", u"a.0000", u"a.upxx", u"a.upx.gz"}, {}, {}},
        // A temporary does not own another: each would be the other's.
        {"temporaries alone", {u"q.upx", u"q.000", u"q.001"}, {}, {}},
        {"a backup of a temporary", {u"q.upx"}, {u"q.upx.bak"}, {}},
        {"both kinds in one folder",
         {u"app.exe", u"readme.txt"}, {u"app.exe.bak", u"app.upx", u"readme.txt.bak.3"}, {}},
        {"case", {u"App.exe", u"b.upx.BAK"}, {}, {u"app.exe.bak", u"APP.EXE.BAK.2", u"APP.upx", u"app.000"}},
    };
    for (const bool ignoreCase : {false, true}) {
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(c.what) + (ignoreCase ? ", without case" : ", exact"));
            std::vector<std::u16string> names;
            std::vector<bool> expected;
            // Mixed, so that no order of the names carries the answer.
            for (std::size_t i = 0; i < std::max({c.listed.size(), c.left.size(), c.byCase.size()}); ++i) {
                if (i < c.left.size()) names.push_back(c.left[i]), expected.push_back(true);
                if (i < c.listed.size()) names.push_back(c.listed[i]), expected.push_back(false);
                if (i < c.byCase.size()) names.push_back(c.byCase[i]), expected.push_back(ignoreCase);
            }
            const std::vector<bool> found = copiesLeftOut(names, ignoreCase ? withoutCase : exact);
            ASSERT_EQ(found.size(), names.size());
            for (std::size_t i = 0; i < names.size(); ++i)
                EXPECT_EQ(found[i], expected[i]) << platform::toAnsi(names[i]);
        }
    }
}

}  // namespace
}  // namespace morvel
