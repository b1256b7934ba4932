// Names given on the command line at start become rows as dropped ones do,
// made absolute from the current folder the way a file manager shows them;
// a name that names nothing is named in red.
#include <filesystem>

#include "logic_fixture.h"
#include "platform/current_folder.h"

namespace morvel::testing {
namespace {

namespace fs = std::filesystem;

class CommandLineIntakeTest : public LogicTest {
protected:
    void SetUp() override {
        LogicTest::SetUp();
        for (const char* f : {"A", "A/S"}) folder.folder(native(f));
        for (const char* f : {"A/a1", "A/a2", "A/S/s1", "one.txt", "blank name.exe"}) folder.file(native(f));
        before_ = fs::current_path();
        fs::current_path(folder.root());
        // As the system names the scratch folder, links resolved.
        root_ = platform::currentFolder().value_or(u"");
    }
    void TearDown() override {
        fs::current_path(before_);
        LogicTest::TearDown();
    }
    static std::string native(std::string rel) {
        const std::string separator = narrow(std::u16string(1, platform::pathSeparator()));
        std::string out;
        for (char c : rel) out += c == '/' ? separator : std::string(1, c);
        return out;
    }
    // Where the table's name rel lies: absolute, in the platform's form.
    std::u16string full(const std::string& rel) const {
        return rel.empty() ? root_ : root_ + platform::pathSeparator() + u16(native(rel));
    }

    fs::path before_;
    std::u16string root_;
};

TEST_F(CommandLineIntakeTest, NamesAreMadeAbsoluteAndMissingOnesNamed) {
    struct Case {
        const char* what;
        std::string from;                // the current folder, below the scratch folder
        std::vector<std::string> names;  // as typed; "@" stands for the scratch folder's absolute name
        std::vector<std::string> rows;
        std::vector<std::string> missing;  // in red, in the order given
    };
    const Case cases[] = {
        {"relative file", "", {"one.txt"}, {"one.txt"}, {}},
        {"dot parts", "", {"./A/../one.txt", "A/./a1", "./blank name.exe"}, {"one.txt", "A/a1", "blank name.exe"}, {}},
        {"up from a subfolder", "A/S", {"../a2", "../../one.txt", ".."}, {"A/a2", "one.txt", "A/a1", "A/a2"}, {}},
        {"absolute with dot parts", "A", {"@/A/S/../a1", "@/./one.txt"}, {"A/a1", "one.txt"}, {}},
        {"folder walked as dropped", "", {"A/S/.."}, {"A/a1", "A/a2"}, {}},
        {"missing names in red, the rest in order",
         "",
         {"one.txt", "gone", "A/../nothing/x", "A/a1"},
         {"one.txt", "A/a1"},
         {"gone", "nothing/x"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        fresh();
        fs::current_path(folder / native(c.from));
        std::vector<std::u16string> names;
        for (const std::string& n : c.names) {
            names.push_back(n.starts_with("@") ? root_ + u16(native(n.substr(1))) : u16(native(n)));
        }
        frm().lstFiles_CommandLine(names);
        std::vector<std::u16string> expected;
        for (const std::string& r : c.rows) expected.push_back(full(r));
        EXPECT_EQ(w().lstFiles.rows, expected);
        std::vector<LogLine> expectedLog;
        for (const std::string& m : c.missing) {
            expectedLog.push_back({u"Not added, no file or folder has this name: " + full(m), clrRed, true});
        }
        EXPECT_EQ(log(), expectedLog);
        EXPECT_TRUE(w().messageBox.shown.empty());
    }
}

#ifndef _WIN32
// Started from a folder that was removed since, the program cannot read
// its current folder: relative names stay as typed, and then name nothing,
// rather than being read from the root; absolute ones are taken. One red
// line says why.
TEST_F(CommandLineIntakeTest, RelativeNamesFromARemovedCurrentFolderStayRelative) {
    const fs::path gone = folder / "gone";
    fs::create_directory(gone);
    fs::current_path(gone);
    fs::remove(gone);
    ASSERT_FALSE(platform::currentFolder()) << "the removed folder is still reported";
    frm().lstFiles_CommandLine({u"etc", root_ + u"/one.txt", u"etc/passwd"});
    fs::current_path(before_);
    EXPECT_EQ(w().lstFiles.rows, std::vector<std::u16string>{full("one.txt")});
    const std::vector<LogLine> expected = {
        {u"The current folder cannot be read: names relative to it are taken as they are", clrRed, true},
        {u"Not added, no file or folder has this name: etc", clrRed, true},
        {u"Not added, no file or folder has this name: etc/passwd", clrRed, true},
    };
    EXPECT_EQ(log(), expected);
}
#endif

}  // namespace
}  // namespace morvel::testing
