// How the settings file keeps its text, through a read and a write of the
// settings: UTF-8 after a byte-order mark, the ANSI code page without one
// (UTF-8 on POSIX, code page 1252 in the Windows tests), and on Windows a
// UTF-16 file as the system's own profile functions keep it.
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "ini_file_fixture.h"
#include "settings/modINIHandling.h"

namespace morvel::modINIHandling {
namespace {

constexpr char kMark[] = "\xEF\xBB\xBF";

// The bytes of "ï", "é", "ü" and "ë" in a file without the mark.
#ifdef _WIN32
constexpr char kI[] = "\xEF", kE[] = "\xE9", kU[] = "\xFC", kEe[] = "\xEB";
#else
constexpr char kI[] = "\xC3\xAF", kE[] = "\xC3\xA9", kU[] = "\xC3\xBC", kEe[] = "\xC3\xAB";
#endif
// The same in UTF-8.
constexpr char kI8[] = "\xC3\xAF", kE8[] = "\xC3\xA9", kU8[] = "\xC3\xBC", kEe8[] = "\xC3\xAB";

// A file of two sections, one named after a computer beyond ASCII, with
// the line break n.
std::string before(const std::string& i, const std::string& u, const std::string& n = "\r\n") {
    return "[General]" + n + "Path=Z:\\na" + i + "ve dir\\upx.exe" + n + "[Portable J" + u + "rgen]" + n +
           "PortableDrive=E" + n;
}

// The file once the values below are written: both keys changed, and a
// section for another computer added at the end, with CR LF as every new
// line.
std::string after(const std::string& e, const std::string& u, const std::string& ee, const std::string& n = "\r\n") {
    return "[General]" + n + "Path=Z:\\caf" + e + "\\upx.exe" + n + "[Portable J" + u + "rgen]" + n +
           "PortableDrive=F" + n + "[Portable Zo" + ee + "]\r\nPortableDrive=G\r\n";
}

const std::vector<IniValue> kWritten = {
    {u"General", u"Path", u"Z:\\caf\u00E9\\upx.exe"},
    {u"Portable J\u00FCrgen", u"PortableDrive", u"F"},
    {u"Portable Zo\u00EB", u"PortableDrive", u"G"},
};

TEST_F(IniFile, TextIsReadAndWrittenAsTheFileKeepsIt) {
    struct Case {
        const char* name;
        std::string before;
        std::optional<std::u16string> path;   // General/Path read from it
        std::optional<std::u16string> drive;  // "Portable Jürgen"/PortableDrive
        std::string after;
    };
    const std::u16string naive = u"Z:\\na\u00EFve dir\\upx.exe";
    const Case cases[] = {
        {"marked, UTF-8 beyond ASCII", kMark + before(kI8, kU8), naive, u"E", kMark + after(kE8, kU8, kEe8)},
        {"marked, LF line ends kept", kMark + before(kI8, kU8, "\n"), naive, u"E",
         kMark + after(kE8, kU8, kEe8, "\n")},
        {"marked, an empty line first", kMark + ("\r\n" + before(kI8, kU8)), naive, u"E",
         kMark + ("\r\n" + after(kE8, kU8, kEe8))},
        {"the mark alone", kMark, std::nullopt, std::nullopt,
         kMark + ("[General]\r\nPath=Z:\\caf" + std::string(kE8) + "\\upx.exe\r\n[Portable J" + kU8 +
                  "rgen]\r\nPortableDrive=F\r\n[Portable Zo" + kEe8 + "]\r\nPortableDrive=G\r\n")},
        {"no mark, the code page", before(kI, kU), naive, u"E", after(kE, kU, kEe)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        folder.file("Settings.ini", c.before);
        EXPECT_EQ(ReadINI(u"General", u"Path", u"?"), c.path.value_or(u"?"));
        EXPECT_EQ(ReadINI(u"Portable J\u00FCrgen", u"PortableDrive", u"?"), c.drive.value_or(u"?"));
        ASSERT_EQ(WriteINIValues(kWritten), std::nullopt);
        EXPECT_EQ(bytesOf(settingsFile()), c.after);
        for (const IniValue& v : kWritten) EXPECT_EQ(ReadINI(v.section, v.key, u"?"), v.value);
    }
}

#ifdef _WIN32
// UTF-16 (little-endian, with its mark) is the system's own: it reads it,
// and writes into it in UTF-16.
TEST_F(IniFile, Utf16FileIsTheSystems) {
    const std::u16string text = u"[General]\r\nPath=Z:\\na\u00EFve dir\\upx.exe\r\n[Portable J\u00FCrgen]\r\n"
                                u"PortableDrive=E\r\n";
    std::string bytes = "\xFF\xFE";
    for (const char16_t c : text) bytes += {static_cast<char>(c & 0xFF), static_cast<char>(c >> 8)};
    folder.file("Settings.ini", bytes);
    EXPECT_EQ(ReadINI(u"General", u"Path", u"?"), u"Z:\\na\u00EFve dir\\upx.exe");
    EXPECT_EQ(ReadINI(u"Portable J\u00FCrgen", u"PortableDrive", u"?"), u"E");
    ASSERT_EQ(WriteINIValues(kWritten), std::nullopt);
    EXPECT_TRUE(bytesOf(settingsFile()).starts_with(std::string_view("\xFF\xFE[\0G\0", 6)));
    for (const IniValue& v : kWritten) EXPECT_EQ(ReadINI(v.section, v.key, u"?"), v.value);
}
#endif

}  // namespace
}  // namespace morvel::modINIHandling
