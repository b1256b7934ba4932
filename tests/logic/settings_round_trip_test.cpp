// Settings files through a start and a close of the window's logic (fake
// controls), byte for byte: with and without a byte-order mark, with CR LF
// and LF line ends, for each of the four operations.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "fake_controls.h"
#include "ini_file_fixture.h"
#include "platform/codepage.h"
#include "platform/computer_name.h"
#include "platform/conventions.h"

namespace morvel::modINIHandling {
namespace {

constexpr char kMark[] = "\xEF\xBB\xBF";

// A whole settings file as the close writes it; "\n" stands for the line
// break under test.
std::string fileText(const std::string& compression, const std::string& operation) {
    return "[General]\nPath=/opt/upx/upx\nSubfolders=1\nPortable=0\nPortablePath=/opt/upx/upx\nBackups=0\n"
           "CompressionLevel=9\nCompression=" +
           compression + "\nOperation=" + operation + "\nSilenceLevel=2\nExtraOptions=--lzma \"a b\"\nPackers=4\n";
}

std::string withBreaks(std::string text, const std::string& lineBreak) {
    std::string out;
    for (const char c : text) out += c == '\n' ? lineBreak : std::string(1, c);
    return out;
}

// The system's writer on Windows writes every line anew, with CR LF, once a
// value changes; a file whose values all stay is left alone. A file with
// the mark is not the system's to write: it keeps its other lines as they
// are on every platform.
std::string asTheSystemWrites(const std::string& text) {
#ifdef _WIN32
    if (text.starts_with(kMark)) return text;
    return withBreaks([&] {
        std::string lf;
        for (std::size_t i = 0; i < text.size(); ++i)
            if (!(text[i] == '\r' && i + 1 < text.size() && text[i + 1] == '\n')) lf += text[i];
        return lf;
    }(), "\r\n");
#else
    return text;
#endif
}

struct Operation {
    const char* name;
    const char* compression;
    testing::FakeOptionButton testing::FakeWindow::*button;
};

const Operation kOperations[] = {
    {"Compress", "True", &testing::FakeWindow::optCompress},
    {"Decompress", "False", &testing::FakeWindow::optDecompress},
    {"Test", "False", &testing::FakeWindow::optTest},
    {"List", "False", &testing::FakeWindow::optList},
};

class SettingsRoundTrip : public IniFile {
protected:
    SettingsRoundTrip() { platform::setComputerNameForTesting("alpha"); }

    void loadAndClose(testing::FakeWindow& w) {
        w.frm.Form_Load();
        ASSERT_EQ(w.programEnd.ends, 0);
        w.frm.Form_Unload();
        ASSERT_EQ(w.programEnd.ends, 1);
        ASSERT_TRUE(w.messageBox.shown.empty()) << platform::toAnsi(w.messageBox.shown.front());
    }
};

// Every file of the table comes back from a start and a close unchanged,
// with the operation it holds chosen.
TEST_F(SettingsRoundTrip, UnchangedFileStaysByteForByte) {
    for (const bool marked : {false, true}) {
        for (const std::string lineBreak : {"\r\n", "\n"}) {
            for (const Operation& op : kOperations) {
                SCOPED_TRACE(std::string(marked ? "mark, " : "no mark, ") + (lineBreak == "\n" ? "LF, " : "CR LF, ") +
                             op.name);
                const std::string text = (marked ? kMark : "") + withBreaks(fileText(op.compression, op.name), lineBreak);
                folder.file("Settings.ini", text);
                testing::FakeWindow w;
                loadAndClose(w);
                EXPECT_TRUE((w.*op.button).value());
                EXPECT_EQ(w.chkSubfolders.state, 1);
                EXPECT_EQ(w.cboCompression.index, 9);
                EXPECT_EQ(w.cboSilence.index, 2);
                EXPECT_EQ(w.txtUPXSource.value, u"/opt/upx/upx");
                EXPECT_TRUE(w.rtbLog.all.find(u"Bad value") == std::u16string::npos)
                    << "a value was refused";
                EXPECT_EQ(bytesOf(settingsFile()), text);
            }
        }
    }
}

// Another operation chosen before the close changes its two lines and
// nothing else, the mark and the line ends included; the next start
// chooses it again.
TEST_F(SettingsRoundTrip, ChosenOperationChangesOnlyItsLines) {
    for (const bool marked : {false, true}) {
        for (const std::string lineBreak : {"\r\n", "\n"}) {
            for (const Operation& from : kOperations) {
                for (const Operation& to : kOperations) {
                    SCOPED_TRACE(std::string(marked ? "mark, " : "no mark, ") +
                                 (lineBreak == "\n" ? "LF, " : "CR LF, ") + from.name + " to " + to.name);
                    const std::string prefix = marked ? kMark : "";
                    folder.file("Settings.ini", prefix + withBreaks(fileText(from.compression, from.name), lineBreak));
                    {
                        testing::FakeWindow w;
                        w.frm.Form_Load();
                        (w.*to.button).setValue(true);
                        w.frm.Form_Unload();
                        ASSERT_TRUE(w.messageBox.shown.empty());
                    }
                    const std::string after = prefix + withBreaks(fileText(to.compression, to.name), lineBreak);
                    EXPECT_EQ(bytesOf(settingsFile()), &from == &to ? after : asTheSystemWrites(after));
                    testing::FakeWindow next;
                    next.frm.Form_Load();
                    EXPECT_TRUE((next.*to.button).value());
                }
            }
        }
    }
}

// A file of a copy that knows only "Compression" and not "Packers": the
// close adds the new keys at the end of the section, and the mark keeps the
// file one section.
TEST_F(SettingsRoundTrip, FileWithoutOperationGainsIt) {
    for (const bool marked : {false, true}) {
        SCOPED_TRACE(marked ? "mark" : "no mark");
        const std::string prefix = marked ? kMark : "";
        const std::string before =
            "[General]\r\nPath=/opt/upx/upx\r\nSubfolders=0\r\nPortable=0\r\nPortablePath=/opt/upx/upx\r\n"
            "Backups=1\r\nCompressionLevel=3\r\nCompression=False\r\nSilenceLevel=0\r\n";
        folder.file("Settings.ini", prefix + before);
        testing::FakeWindow w;
        loadAndClose(w);
        EXPECT_TRUE(w.optDecompress.value());
        EXPECT_EQ(w.chkBackups.state, 1);
        EXPECT_EQ(bytesOf(settingsFile()), prefix + before + "Operation=Decompress\r\nExtraOptions=\r\nPackers=1\r\n");
    }
}

// The packer in a folder named beyond ASCII, its path in a file with the
// mark, as an editor that saves UTF-8 leaves it: the start shows the path
// and finds the packer there; the close keeps the mark and writes UTF-8,
// also for a path set since.
TEST_F(SettingsRoundTrip, MarkedFileHoldsUtf8Paths) {
    const std::u16string sep(1, platform::pathSeparator());
    const std::u16string root = platform::fromAnsi(folder.root());
    const std::u16string packer = root + sep + u"na\u00EFve dir" + sep + platform::packerFileName();
    const std::u16string other = root + sep + u"caf\u00E9" + sep + platform::packerFileName();
    folder.folder(platform::toAnsi(u"na\u00EFve dir"));
    folder.file(platform::toAnsi(packer.substr(root.size() + 1)), "MZ");
    // In UTF-8; the scratch folder's own name is ASCII.
    const std::string root8 = folder.root() + platform::toAnsi(sep), name8 = platform::toAnsi(platform::packerFileName());
    const std::string packer8 = root8 + "na\xC3\xAFve dir" + platform::toAnsi(sep) + name8;
    const std::string other8 = root8 + "caf\xC3\xA9" + platform::toAnsi(sep) + name8;
    const std::string rest = "Subfolders=0\r\nPortable=0\r\nBackups=0\r\nCompressionLevel=0\r\nCompression=True\r\n"
                             "Operation=Compress\r\nSilenceLevel=0\r\nExtraOptions=\r\nPackers=1\r\n";
    folder.file("Settings.ini",
                kMark + ("[General]\r\nPath=" + packer8 + "\r\n" + rest + "PortablePath=" + packer8 + "\r\n"));
    {
        testing::FakeWindow w;
        w.frm.Form_Load();
        EXPECT_EQ(w.txtUPXSource.value, packer);
        EXPECT_EQ(w.rtbLog.all.find(u"No packer found"), std::u16string::npos) << platform::toAnsi(w.rtbLog.all);
        w.txtUPXSource.setText(other);
        w.frm.Form_Unload();
        ASSERT_TRUE(w.messageBox.shown.empty());
    }
    EXPECT_EQ(bytesOf(settingsFile()),
              kMark + ("[General]\r\nPath=" + other8 + "\r\n" + rest + "PortablePath=" + other8 + "\r\n"));
    testing::FakeWindow next;
    next.frm.Form_Load();
    EXPECT_EQ(next.txtUPXSource.value, other);
}

// "Operation" is taken when it is one of the four and agrees with
// "Compression"; otherwise "Compression" decides, as before the key existed.
TEST_F(SettingsRoundTrip, OperationIsReadWhenValidAndAgreeing) {
    struct Case {
        const char* compression;
        const char* operation;  // nullptr: no such key
        testing::FakeOptionButton testing::FakeWindow::*chosen;
        bool namedInTheLog;
    };
    const Case cases[] = {
        {"True", nullptr, &testing::FakeWindow::optCompress, false},
        {"False", nullptr, &testing::FakeWindow::optDecompress, false},
        {"False", "Test", &testing::FakeWindow::optTest, false},
        {"False", "list", &testing::FakeWindow::optList, false},
        {"0", "DECOMPRESS", &testing::FakeWindow::optDecompress, false},
        {"True", "Compress", &testing::FakeWindow::optCompress, false},
        // Another copy saved "Compression" after this one saved "Operation".
        {"True", "Test", &testing::FakeWindow::optCompress, false},
        {"False", "Compress", &testing::FakeWindow::optDecompress, false},
        {"False", "", &testing::FakeWindow::optDecompress, false},
        {"False", "Pack", &testing::FakeWindow::optDecompress, true},
        {"True", "Test Files", &testing::FakeWindow::optCompress, true},
        // "Compression" unreadable: the operation alone decides.
        {"maybe", "List", &testing::FakeWindow::optList, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.compression) + " / " + (c.operation ? c.operation : "(none)"));
        std::string text = "[General]\r\nCompression=" + std::string(c.compression) + "\r\n";
        if (c.operation) text += "Operation=" + std::string(c.operation) + "\r\n";
        folder.file("Settings.ini", text);
        testing::FakeWindow w;
        w.frm.Form_Load();
        EXPECT_TRUE((w.*c.chosen).value());
        EXPECT_EQ(w.rtbLog.all.find(u"key Operation") != std::u16string::npos, c.namedInTheLog)
            << platform::toAnsi(w.rtbLog.all);
    }
}

}  // namespace
}  // namespace morvel::modINIHandling
