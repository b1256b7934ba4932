// The options and the packer path restored at start and saved at close.
#include <filesystem>

#include "app/batch_run.h"
#include "app/list_entry.h"
#include "app/packer_search.h"
#include "logic_fixture.h"
#include "platform/conventions.h"
#include "settings/modINIHandling.h"

namespace morvel::testing {
namespace {

namespace fs = std::filesystem;
using modINIHandling::ReadINI;
using modINIHandling::WriteINI;

class SettingsTest : public LogicTest {
protected:
    std::u16string defaultPacker() const {
        return u16(folder.root()) + platform::pathSeparator() + platform::packerFileName();
    }
    std::string settingsFile() const { return folder / "Settings.ini"; }
};

TEST_F(SettingsTest, FirstStartShowsTheDefaultsAndSavesThem) {
    start();
    EXPECT_EQ(w().txtUPXSource.text(), defaultPacker());
    EXPECT_EQ(w().chkPortable.value(), 0);
    EXPECT_EQ(w().chkSubfolders.value(), 0);
    EXPECT_EQ(w().chkBackups.value(), 0);
    EXPECT_TRUE(w().optCompress.value());
    EXPECT_EQ(w().cboCompression.text(), u"1");
    EXPECT_EQ(w().cboSilence.text(), u"None (display all output)");
    // The default path names nothing, and the test's PATH holds no packer.
    EXPECT_EQ(texts(log()), (std::vector<std::u16string>{u"Welcome to Morvel - a UPX GUI by Brenlow",
                                                         u"-------------------------------------------------", u"",
                                                         packerSearchLine(findPacker())}));
    EXPECT_FALSE(fs::exists(settingsFile()));

    close();
    EXPECT_EQ(ReadINI(u"General", u"Path", u"?"), defaultPacker());
    EXPECT_EQ(ReadINI(u"General", u"Compression", u"?"), u"True");
    EXPECT_EQ(ReadINI(u"General", u"CompressionLevel", u"?"), u"0");
    EXPECT_EQ(ReadINI(u"General", u"SilenceLevel", u"?"), u"0");
    EXPECT_EQ(ReadINI(u"General", u"PortablePath", u"?"), defaultPacker());
    EXPECT_NE(readFile(settingsFile()).find("\r\n"), std::string::npos) << "lines end in CR LF";
}

TEST_F(SettingsTest, EveryControlSurvivesAClose) {
    start();
    w().txtUPXSource.setText(u16(folder / "Packer") + platform::pathSeparator() + u"upx");
    w().chkSubfolders.setValue(1);
    w().chkBackups.setValue(1);
    w().optTest.setValue(true);
    w().cboCompression.setListIndex(10);
    w().cboSilence.setListIndex(2);
    close();
    start();
    EXPECT_EQ(w().txtUPXSource.text(), u16(folder / "Packer") + platform::pathSeparator() + u"upx");
    EXPECT_EQ(w().chkSubfolders.value(), 1);
    EXPECT_EQ(w().chkBackups.value(), 1);
    EXPECT_TRUE(w().optTest.value());
    EXPECT_EQ(w().cboCompression.listIndex(), 10);
    EXPECT_EQ(w().cboSilence.listIndex(), 2);
}

// Typed text in either level box is saved as no entry (-1), as the program
// always saved it; a start gives the box the entry a first start gives,
// without a word, so no run gets a level the packer refuses.
TEST_F(SettingsTest, TypedLevelTextComesBackAsTheFirstStartLevel) {
    start();
    w().cboCompression.type(u"\b" u"fastest please");
    w().cboSilence.type(u"\b" u"quiet please");
    ASSERT_EQ(w().cboCompression.listIndex(), -1);
    ASSERT_EQ(w().cboSilence.listIndex(), -1);
    close();
    EXPECT_EQ(ReadINI(u"General", u"CompressionLevel", u"?"), u"-1");
    EXPECT_EQ(ReadINI(u"General", u"SilenceLevel", u"?"), u"-1");
    start();
    EXPECT_EQ(w().cboCompression.listIndex(), kFirstStartCompressionIndex);
    EXPECT_EQ(w().cboCompression.text(), u"1");
    EXPECT_EQ(w().cboSilence.listIndex(), kFirstStartSilenceIndex);
    EXPECT_EQ(w().cboSilence.text(), u"None (display all output)");
    EXPECT_EQ(texts(log()), (std::vector<std::u16string>{u"Welcome to Morvel - a UPX GUI by Brenlow",
                                                         u"-------------------------------------------------", u"",
                                                         packerSearchLine(findPacker())}));
}

// Grey comes only from the file: it reads as portable and is kept, while
// the save writes the plain path.
TEST_F(SettingsTest, GreyPortableStateReadsPortableAndSavesPlain) {
    WriteINI(u"General", u"Portable", u"2");
    WriteINI(u"General", u"Path", u"/plain/upx");
    WriteINI(u"Portable", u"PortablePath", u"portable/upx");
    // A computer with no drive stored takes the program's own.
    const std::u16string portable = u16(folder.root()).substr(0, 1) + u"portable/upx";
    start();
    EXPECT_EQ(w().chkPortable.value(), 2);
    EXPECT_EQ(w().txtUPXSource.text(), portable);
    close();
    EXPECT_EQ(ReadINI(u"General", u"Portable", u"?"), u"2");
    EXPECT_EQ(ReadINI(u"General", u"Path", u"?"), portable);
    EXPECT_EQ(ReadINI(u"General", u"PortablePath", u"?"), portable);
    start();
    EXPECT_EQ(w().chkPortable.value(), 2);
}

// A value that does not convert or that its control refuses is named in
// red after the welcome lines; the control keeps its created state (a
// level box the first start's entry), the program starts and the file is
// not touched.
TEST_F(SettingsTest, BadValueIsNamedAndTheProgramStarts) {
    struct BadCase {
        const char16_t* key;
        const char16_t* value;
    };
    const BadCase cases[] = {
        {u"CompressionLevel", u"11"}, {u"CompressionLevel", u"-2"}, {u"CompressionLevel", u"fast"},
        {u"SilenceLevel", u"4"},      {u"SilenceLevel", u"-5"},     {u"SilenceLevel", u"9"},
        {u"SilenceLevel", u"quiet"},
        {u"Backups", u"yes"},         {u"Subfolders", u""},         {u"Backups", u"3"},
        {u"SilenceLevel", u"40000"},  {u"Portable", u"on"},         {u"Compression", u"maybe"},
        {u"Packers", u"65"},          {u"Packers", u"-1"},          {u"Packers", u"all"},
        {u"Packers", u""},            {u"Packers", u"99999"},
    };
    for (const BadCase& c : cases) {
        const std::u16string key = c.key, value = c.value;
        SCOPED_TRACE(narrow(key + u"=" + value));
        fs::remove(settingsFile());
        WriteINI(u"General", key, value);
        const std::string before = readFile(settingsFile());
        start();
        EXPECT_EQ(w().programEnd.ends, 0);
        EXPECT_TRUE(w().messageBox.shown.empty());
        const std::vector<LogLine> lines = log();
        ASSERT_EQ(lines.size(), 5u) << "the welcome lines, the bad value, where the packer was looked for";
        EXPECT_EQ(lines[3].text, u"Bad value in " + u16(settingsFile()) + u", section [General], key " + key + u": \"" +
                                     value + u"\" - the option keeps its default");
        EXPECT_EQ(lines[3].colour, clrRed);
        if (key == u"CompressionLevel") {
            EXPECT_EQ(w().cboCompression.listIndex(), kFirstStartCompressionIndex);
        }
        if (key == u"SilenceLevel") {
            EXPECT_EQ(w().cboSilence.listIndex(), kFirstStartSilenceIndex);
        }
        if (key == u"Backups") {
            EXPECT_EQ(w().chkBackups.value(), 0);
        }
        if (key == u"Subfolders") {
            EXPECT_EQ(w().chkSubfolders.value(), 0);
        }
        if (key == u"Portable") {
            EXPECT_EQ(w().chkPortable.value(), 0);
        }
        if (key == u"Compression") {
            EXPECT_TRUE(w().optCompress.value());
        }
        if (key == u"Packers") {
            EXPECT_EQ(frm().packersSetting(), 1);
            EXPECT_EQ(frm().run().packers(), 1);
        }
        EXPECT_EQ(readFile(settingsFile()), before);
    }
}

}  // namespace
}  // namespace morvel::testing
