#include "platform/file_name_key.h"

#include <windows.h>

namespace morvel::platform {

// Upper case without a locale's rules, as the file system's own table
// folds names; a name the call cannot fold is its own key.
std::u16string fileNameKey(std::u16string_view name) {
    std::u16string key(name);
    if (key.empty()) return key;
    const int length = static_cast<int>(key.size());
    const int n = LCMapStringEx(LOCALE_NAME_INVARIANT, LCMAP_UPPERCASE, reinterpret_cast<LPCWSTR>(name.data()),
                                length, reinterpret_cast<LPWSTR>(key.data()), length, nullptr, nullptr, 0);
    if (n != length) key.assign(name);
    return key;
}

}  // namespace morvel::platform
