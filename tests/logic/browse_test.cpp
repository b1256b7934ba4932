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

// The dialog opens in the folder of the packer path when that folder is
// there, and where the system chooses (no start folder) otherwise.
TEST_F(BrowseTest, DialogOpensInThePackersFolder) {
    const std::u16string sep(1, platform::pathSeparator());
    folder.folder("bin");
    const std::u16string root = u16(folder.root());
    struct StartCase {
        const char* name;
        std::u16string packerPath;
        std::u16string startFolder;
    };
    const StartCase cases[] = {
        {"its folder", root + sep + u"bin" + sep + u"upx", root + sep + u"bin"},
        {"a packer no longer there, in its folder", root + sep + u"bin" + sep + u"gone", root + sep + u"bin"},
        {"a folder no longer there", root + sep + u"gone" + sep + u"upx", u""},
        {"a folder that is a file", root + sep + u"bin" + sep + u"upx" + sep + u"x", u""},
        {"no path", u"", u""},
        {"a bare name", u"upx", u""},
    };
    folder.file(std::string("bin") + static_cast<char>(platform::pathSeparator()) + "upx");
    for (const StartCase& c : cases) {
        SCOPED_TRACE(c.name);
        fresh();
        w().txtUPXSource.setText(c.packerPath);
        frm().cmdUPXSourceBrowse_Click();
        EXPECT_EQ(w().cdlUPX.startFolders, std::vector<std::u16string>{c.startFolder});
    }
}

// The folder part of a path: its root keeps its separator, so that a packer
// at the top of a drive opens the dialog there.
TEST(FolderPart, EndsBeforeTheLastSeparatorExceptAtTheRoot) {
    struct PartCase {
        std::u16string path, folder;
    };
#ifdef _WIN32
    const PartCase cases[] = {
        {u"C:\\tools\\upx.exe", u"C:\\tools"}, {u"C:\\upx.exe", u"C:\\"},   {u"C:/tools/upx.exe", u"C:/tools"},
        {u"\\\\server\\share\\upx.exe", u"\\\\server\\share"}, {u"\\upx.exe", u"\\"}, {u"C:upx.exe", u""},
        {u"upx.exe", u""},
    };
#else
    const PartCase cases[] = {
        {u"/usr/bin/upx", u"/usr/bin"}, {u"/upx", u"/"}, {u"bin/upx", u"bin"}, {u"upx", u""}, {u"", u""},
        {u"a\\b", u""},
    };
#endif
    for (const PartCase& c : cases) EXPECT_EQ(platform::folderPart(c.path), c.folder) << narrow(c.path);
}

}  // namespace
}  // namespace morvel::testing
