#include <windows.h>

#include <optional>
#include <string>

#include "platform/absolute_name.h"
#include "platform/current_folder.h"

namespace morvel::platform {
namespace {

// The wide services' text: char16_t and wchar_t are both UTF-16 here.
const wchar_t* wide(const std::u16string& s) { return reinterpret_cast<const wchar_t*>(s.c_str()); }

// What a wide service that fills a buffer gives, its buffer grown until the
// text fits; empty when it fails.
template <typename Fill>
std::u16string filled(Fill fill) {
    std::u16string buffer(MAX_PATH, u'\0');
    for (;;) {
        const DWORD n = fill(reinterpret_cast<wchar_t*>(buffer.data()), static_cast<DWORD>(buffer.size()));
        if (n == 0) return {};
        // Too small: n is the size needed, its NUL included.
        if (n >= buffer.size()) {
            buffer.resize(n + 1);
            continue;
        }
        buffer.resize(n);
        return buffer;
    }
}

bool isSeparator(char16_t c) { return c == u'\\' || c == u'/'; }

}  // namespace

std::optional<std::u16string> currentFolder() {
    std::u16string folder = filled([](wchar_t* b, DWORD size) { return GetCurrentDirectoryW(size, b); });
    if (folder.empty()) return std::nullopt;
    return folder;
}

std::optional<std::u16string> absoluteFromCurrentFolder(std::u16string_view name) {
    // A share, a device name or "X:\..." needs no current folder; every
    // other name does, and none stands in for it.
    const bool share = name.size() >= 2 && isSeparator(name[0]) && isSeparator(name[1]);
    const bool driveRooted = name.size() >= 3 && name[1] == u':' && isSeparator(name[2]);
    std::optional<std::u16string> folder = currentFolder();
    if (!folder) {
        if (!share && !driveRooted) return std::nullopt;
        folder = u"C:\\";  // not looked at for these names
    }
    // The system keeps the current folder of each other drive in the
    // environment, under "=X:", as the command interpreter sets it.
    const auto driveFolder = [](char16_t drive) {
        const std::u16string key = std::u16string(u"=") + drive + u":";
        return filled([&](wchar_t* b, DWORD size) { return GetEnvironmentVariableW(wide(key), b, size); });
    };
    return absoluteName(name, *folder, NameStyle::Windows, driveFolder);
}

}  // namespace morvel::platform
