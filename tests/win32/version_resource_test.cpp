// The program file's version resource, read back from the built Morvel.exe
// as Explorer's Properties read it.
#include <gtest/gtest.h>

#include <fstream>
#include <string>
#include <vector>

#include "window_fixture.h"

namespace morvel::testing {
namespace {

// Widens byte by byte, which is right only for ASCII text.
std::wstring wideOf(const std::string& ascii) { return std::wstring(ascii.begin(), ascii.end()); }

// The first line of the LICENSE that begins "Copyright ".
std::string copyrightLine() {
    // A file that cannot be opened simply yields no lines, so the result is empty and the test's
    // own assertion reports it.
    std::ifstream in(MORVEL_LICENSE_FILE);
    for (std::string line; std::getline(in, line);) {
        if (!line.empty() && line.back() == '\r') line.pop_back();
        if (line.rfind("Copyright ", 0) == 0) return line;
    }
    return {};
}

TEST(VersionResource, ExplorerFindsTheProgramsNameVersionAndOwner) {
    const std::wstring exe = wideOf(MORVEL_EXE);
    DWORD ignored = 0;
    const DWORD size = GetFileVersionInfoSizeW(exe.c_str(), &ignored);
    ASSERT_GT(size, 0u) << MORVEL_EXE << " has no version resource (error " << GetLastError() << ")";
    std::vector<char> info(size);
    ASSERT_TRUE(GetFileVersionInfoW(exe.c_str(), 0, size, info.data()));

    // VerQueryValueW hands out pointers into the info buffer rather than copies, so info must stay
    // alive and unresized while they are used.
    VS_FIXEDFILEINFO* fixed = nullptr;
    UINT length = 0;
    ASSERT_TRUE(VerQueryValueW(info.data(), L"\\", reinterpret_cast<void**>(&fixed), &length));
    ASSERT_GE(length, sizeof(VS_FIXEDFILEINFO));
    EXPECT_EQ(fixed->dwSignature, 0xFEEF04BDu);
    const std::string version = MORVEL_VERSION;  // MAJOR.MINOR.PATCH
    // Each 32-bit half holds two 16-bit numbers: 1.2.3 is stored as 0x00010002 and 0x00030000. The
    // fourth number, the low word of the second half, is left out of the comparison with the
    // three-part version.
    const std::string numbers = std::to_string(HIWORD(fixed->dwFileVersionMS)) + "." +
                                std::to_string(LOWORD(fixed->dwFileVersionMS)) + "." +
                                std::to_string(HIWORD(fixed->dwFileVersionLS));
    EXPECT_EQ(numbers, version);
    EXPECT_EQ(fixed->dwProductVersionMS, fixed->dwFileVersionMS);
    EXPECT_EQ(fixed->dwProductVersionLS, fixed->dwFileVersionLS);
    EXPECT_EQ(fixed->dwFileType, static_cast<DWORD>(VFT_APP));

    // The texts, in the language and code page the resource says it has.
    struct Translation {
        // Read in place from the resource, so the order and width of the two fields must stay as
        // they are.
        WORD language, codePage;
    };
    Translation* translation = nullptr;
    ASSERT_TRUE(VerQueryValueW(info.data(), L"\\VarFileInfo\\Translation", reinterpret_cast<void**>(&translation),
                               &length));
    ASSERT_GE(length, sizeof(Translation));
    wchar_t block[64] = {};
    // Language 0x0409 with code page 0x04b0 gives "\StringFileInfo\040904b0\", to which text()
    // adds the name of the string.
    swprintf(block, 64, L"\\StringFileInfo\\%04x%04x\\", translation->language, translation->codePage);
    // A missing string comes back as "(none)", so a failed comparison shows that it is absent
    // rather than empty.
    auto text = [&](const wchar_t* name) {
        wchar_t* value = nullptr;
        UINT chars = 0;
        const std::wstring key = std::wstring(block) + name;
        if (!VerQueryValueW(info.data(), key.c_str(), reinterpret_cast<void**>(&value), &chars) || !value)
            return std::wstring(L"(none)");
        return std::wstring(value);
    };
    const std::string copyright = copyrightLine();
    ASSERT_FALSE(copyright.empty()) << "no copyright line in " << MORVEL_LICENSE_FILE;
    const std::string owner = copyright.substr(copyright.find(' ', copyright.find(") ") + 2) + 1);
    struct Expected {
        const wchar_t* name;
        std::wstring value;
    };
    const Expected texts[] = {
        {L"ProductName", L"Morvel"},
        {L"FileVersion", wideOf(version)},
        {L"ProductVersion", wideOf(version)},
        {L"CompanyName", wideOf(owner)},
        {L"LegalCopyright", wideOf(copyright)},
        {L"OriginalFilename", L"Morvel.exe"},
    };
    for (const Expected& e : texts) {
        const std::wstring got = text(e.name);
        EXPECT_EQ(got, e.value) << std::string(e.name, e.name + wcslen(e.name));
    }
    // The wording is left free; the two checks only require that the string exists and is not
    // empty.
    EXPECT_FALSE(text(L"FileDescription").empty());
    EXPECT_NE(text(L"FileDescription"), L"(none)");
}

}  // namespace
}  // namespace morvel::testing
