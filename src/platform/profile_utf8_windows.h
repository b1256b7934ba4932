#pragma once
// UTF-8 for profile files that begin with the byte-order mark, converted by
// the system. A byte that is not UTF-8 decodes to U+FFFD; a lone surrogate
// encodes as U+FFFD.
#include <windows.h>

#include <climits>
#include <string>
#include <string_view>

namespace morvel::platform::profile_utf8 {

inline std::string encode(std::u16string_view text) {
    if (text.empty() || text.size() > INT_MAX / 4) return {};  // no settings value comes near
    const auto* wide = reinterpret_cast<const wchar_t*>(text.data());
    const int length = static_cast<int>(text.size());
    const int size = WideCharToMultiByte(CP_UTF8, 0, wide, length, nullptr, 0, nullptr, nullptr);
    std::string bytes(static_cast<std::size_t>(size > 0 ? size : 0), '\0');
    if (size > 0) WideCharToMultiByte(CP_UTF8, 0, wide, length, bytes.data(), size, nullptr, nullptr);
    return bytes;
}

inline std::u16string decode(std::string_view bytes) {
    if (bytes.empty() || bytes.size() > INT_MAX) return {};
    const int length = static_cast<int>(bytes.size());
    const int size = MultiByteToWideChar(CP_UTF8, 0, bytes.data(), length, nullptr, 0);
    std::u16string text(static_cast<std::size_t>(size > 0 ? size : 0), u'\0');
    if (size > 0) MultiByteToWideChar(CP_UTF8, 0, bytes.data(), length, reinterpret_cast<wchar_t*>(text.data()), size);
    return text;
}

}  // namespace morvel::platform::profile_utf8
