// The "..." button: the file dialog with the packer filter first and all
// files second; a chosen name becomes the packer path as it is, a cancel
// changes nothing.
#include "logic_fixture.h"
#include "platform/conventions.h"

namespace morvel::testing {
namespace {

class BrowseTest : public LogicTest {};

TEST_F(BrowseTest, ChosenNameBecomesThePackerPathAndCancelKeepsIt) {
    struct BrowseCase {
        const char* name;
        std::u16string before;
        std::vector<std::u16string> answers;  // "" is a cancel
        std::vector<std::u16string> after;    // the packer path after each answer
    };
    const BrowseCase cases[] = {
        {"choose", u"", {u"/usr/bin/upx"}, {u"/usr/bin/upx"}},
        {"cancel keeps the loaded path", u"/from/settings/upx", {u""}, {u"/from/settings/upx"}},
        {"choose, then cancel", u"", {u"/first/upx", u""}, {u"/first/upx", u"/first/upx"}},
        {"choose twice", u"/old/upx", {u"/a/upx", u"/b/upx"}, {u"/a/upx", u"/b/upx"}},
        {"no check of the name", u"", {u"E:\\not there\\packer.com"}, {u"E:\\not there\\packer.com"}},
        {"spaces and accents", u"", {u"/home/\u00e9 x/upx "}, {u"/home/\u00e9 x/upx "}},
    };
    for (const BrowseCase& c : cases) {
        SCOPED_TRACE(c.name);
        fresh();
        w().txtUPXSource.setText(c.before);
        for (std::size_t i = 0; i < c.answers.size(); ++i) {
            w().cdlUPX.answer = c.answers[i];
            frm().cmdUPXSourceBrowse_Click();
            EXPECT_EQ(w().txtUPXSource.text(), c.after[i]);
        }
        ASSERT_EQ(w().cdlUPX.filters.size(), c.answers.size());
        for (const std::u16string& f : w().cdlUPX.filters)
            EXPECT_EQ(f, u"All UPX Executables|" + platform::packerFileName() + u"|All Files|" +
                             platform::allFilesPattern());
        EXPECT_TRUE(w().messageBox.shown.empty());
    }
}

}  // namespace
}  // namespace morvel::testing
