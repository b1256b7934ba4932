#include "app/win32/rich_text_box.h"

#include <richedit.h>

#include <algorithm>
#include <utility>

namespace morvel::win32 {
namespace {

constexpr UINT kUtf16CodePage = 1200;

CHARRANGE selection(HWND edit) {
    CHARRANGE range{};
    SendMessageW(edit, EM_EXGETSEL, 0, reinterpret_cast<LPARAM>(&range));
    return range;
}

void select(HWND edit, LONG from, LONG to) {
    CHARRANGE range{from, to};
    SendMessageW(edit, EM_EXSETSEL, 0, reinterpret_cast<LPARAM>(&range));
}

}  // namespace

const wchar_t* richEditClass() {
    // Msftedit (RichEdit 4.1 and later) first; riched20 where it is missing.
    static const wchar_t* const name = [] () -> const wchar_t* {
        if (LoadLibraryW(L"Msftedit.dll")) return MSFTEDIT_CLASS;
        if (LoadLibraryW(L"Riched20.dll")) return RICHEDIT_CLASSW;
        return L"";
    }();
    return name;
}

void styleLogView(HWND edit) {
    // The program appends for as long as it runs; the default limit is 32K.
    SendMessageW(edit, EM_EXLIMITTEXT, 0, 0x7FFFFFFE);
    // Every appended line would otherwise stay in the undo buffer for good.
    SendMessageW(edit, EM_SETUNDOLIMIT, 0, 0);
    // White, green (0, 167, 0) and red (210, 0, 0) text must all read well.
    SendMessageW(edit, EM_SETBKGNDCOLOR, 0, kLogBackground);
    CHARFORMAT2W format{};
    format.cbSize = sizeof format;
    format.dwMask = CFM_FACE | CFM_SIZE | CFM_CHARSET | CFM_COLOR | CFM_BOLD | CFM_ITALIC | CFM_UNDERLINE |
                    CFM_STRIKEOUT | CFM_WEIGHT;
    format.dwEffects = 0;
    format.yHeight = 9 * 20;  // twips
    format.wWeight = FW_NORMAL;
    format.bCharSet = OEM_CHARSET;
    format.crTextColor = RGB(255, 255, 255);
    lstrcpynW(format.szFaceName, L"Terminal", LF_FACESIZE);
    SendMessageW(edit, EM_SETCHARFORMAT, SCF_ALL, reinterpret_cast<LPARAM>(&format));
    SendMessageW(edit, EM_SETCHARFORMAT, SCF_DEFAULT, reinterpret_cast<LPARAM>(&format));
}

Win32RichTextBox::Win32RichTextBox(HWND edit, std::u16string name) : edit_(edit), name_(std::move(name)) {}

std::int64_t Win32RichTextBox::textLength() const {
    GETTEXTLENGTHEX how{GTL_NUMCHARS | GTL_PRECISE, kUtf16CodePage};
    const LRESULT length = SendMessageW(edit_, EM_GETTEXTLENGTHEX, reinterpret_cast<WPARAM>(&how), 0);
    return length < 0 ? 0 : length;
}

std::u16string Win32RichTextBox::text() const {
    const std::int64_t length = textLength();
    std::wstring buffer(static_cast<std::size_t>(length) + 1, L'\0');
    GETTEXTEX how{};
    how.cb = static_cast<DWORD>(buffer.size() * sizeof(wchar_t));
    how.flags = GT_DEFAULT;
    how.codepage = kUtf16CodePage;
    const LRESULT copied =
        SendMessageW(edit_, EM_GETTEXTEX, reinterpret_cast<WPARAM>(&how), reinterpret_cast<LPARAM>(buffer.data()));
    buffer.resize(static_cast<std::size_t>(std::clamp<LRESULT>(copied, 0, length)));
    // The control keeps a paragraph break as one CR; the program sees "\n",
    // one character as well.
    std::replace(buffer.begin(), buffer.end(), L'\r', L'\n');
    return fromWide(buffer);
}

std::int64_t Win32RichTextBox::selStart() const { return selection(edit_).cpMin; }

void Win32RichTextBox::setSelStart(std::int64_t position) {
    changing();
    if (position < 0) throwInvalidValue(name_);
    const auto at = static_cast<LONG>(std::min(position, textLength()));
    select(edit_, at, at);
}

std::int64_t Win32RichTextBox::selLength() const {
    const CHARRANGE range = selection(edit_);
    return range.cpMax - range.cpMin;
}

void Win32RichTextBox::setSelLength(std::int64_t length) {
    changing();
    if (length < 0) throwInvalidValue(name_);
    const LONG start = selection(edit_).cpMin;
    select(edit_, start, static_cast<LONG>(std::min(start + length, textLength())));
}

void Win32RichTextBox::setSelText(const std::u16string& text) {
    changing();
    // Every break goes in as the control's own, one CR: it would read CR CR
    // LF as a soft line break, one position that is no paragraph break.
    std::u16string breaks;
    breaks.reserve(text.size());
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] == u'\r' && i + 1 < text.size() && text[i + 1] == u'\n') ++i;
        breaks += text[i] == u'\n' ? u'\r' : text[i];
    }
    // Not undoable: see styleLogView.
    SendMessageW(edit_, EM_REPLACESEL, FALSE, reinterpret_cast<LPARAM>(wide(breaks)));
}

void Win32RichTextBox::setSelColor(std::uint32_t colourBgr) {
    changing();
    CHARFORMAT2W format{};
    format.cbSize = sizeof format;
    format.dwMask = CFM_COLOR;
    format.dwEffects = 0;  // an explicit colour, not the automatic one
    format.crTextColor = static_cast<COLORREF>(colourBgr & 0xFFFFFF);
    SendMessageW(edit_, EM_SETCHARFORMAT, SCF_SELECTION, reinterpret_cast<LPARAM>(&format));
}

void Win32RichTextBox::setSelAlignment(int alignment) {
    changing();
    static constexpr WORD kinds[] = {PFA_LEFT, PFA_RIGHT, PFA_CENTER};
    if (alignment < 0 || alignment > 2) throwInvalidValue(name_);
    PARAFORMAT2 format{};
    format.cbSize = sizeof format;
    format.dwMask = PFM_ALIGNMENT;
    format.wAlignment = kinds[alignment];
    SendMessageW(edit_, EM_SETPARAFORMAT, 0, reinterpret_cast<LPARAM>(&format));
}

}  // namespace morvel::win32
