#pragma once
// windows.h as the window code includes it: Unicode entry points named
// explicitly, and without the MessageBox macro, which would rename the
// control interface of that name in every file that includes both.
#ifndef NOMINMAX
#define NOMINMAX
#endif
#include <windows.h>
#undef MessageBox

#include <string>

#include "app/controls.h"
#include "common/error.h"

namespace morvel::win32 {

// wchar_t is UTF-16 on Windows, so the program's texts pass unchanged.
inline const wchar_t* wide(const std::u16string& text) { return reinterpret_cast<const wchar_t*>(text.c_str()); }
inline std::u16string fromWide(const wchar_t* text, std::size_t length) {
    return std::u16string(reinterpret_cast<const char16_t*>(text), length);
}
inline std::u16string fromWide(const std::wstring& text) { return fromWide(text.data(), text.size()); }

// The whole text of a window, through WM_GETTEXT, which also works when the
// caller is another process.
std::u16string windowText(HWND window);

// A control's name is what an invalid value reports as its source.
[[noreturn]] inline void throwInvalidValue(const std::u16string& controlName) {
    throw Error(controls::kInvalidPropertyValue, controlName, u"Invalid property value");
}

}  // namespace morvel::win32
