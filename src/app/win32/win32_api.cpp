/*
 * Reads a window's text by message, in two steps: length, then content.
 */
#include "app/win32/win32_api.h"

#include <vector>

namespace morvel::win32 {

std::u16string windowText(HWND window) {
    const LRESULT length = SendMessageW(window, WM_GETTEXTLENGTH, 0, 0);
    if (length <= 0) return {};
    // One more for the terminating null, which WM_GETTEXT counts in the buffer size.
    std::vector<wchar_t> buffer(static_cast<std::size_t>(length) + 1);
    const LRESULT copied = SendMessageW(window, WM_GETTEXT, buffer.size(), reinterpret_cast<LPARAM>(buffer.data()));
    return fromWide(buffer.data(), static_cast<std::size_t>(copied > 0 ? copied : 0));
}

}  // namespace morvel::win32
