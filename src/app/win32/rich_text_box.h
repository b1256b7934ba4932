#pragma once
// The log over a RichEdit control. Positions come from the control itself
// (EM_EXGETSEL, EM_GETTEXTLENGTHEX), which counts a paragraph break as one
// character; GetWindowTextLength counts it as two and would shift every
// colour by a character per line.
#include <cstdint>
#include <string>

#include "app/win32/win32_api.h"
#include "app/controls.h"
#include "app/win32/paint_beat.h"

namespace morvel::win32 {

// The log's background, black.
inline constexpr COLORREF kLogBackground = RGB(0, 0, 0);

// The RichEdit window class, loading its library on first use; empty when
// no RichEdit library could be loaded.
const wchar_t* richEditClass();

// Font "Terminal" 9 pt in the OEM character set, white on black, read-only
// for the user, no length limit.
void styleLogView(HWND edit);

class Win32RichTextBox final : public controls::RichTextBox {
public:
    Win32RichTextBox(HWND edit, std::u16string name);
    std::int64_t textLength() const override;
    std::u16string text() const override;
    std::int64_t selStart() const override;
    void setSelStart(std::int64_t position) override;
    std::int64_t selLength() const override;
    void setSelLength(std::int64_t length) override;
    void setSelText(const std::u16string& text) override;
    void setSelColor(std::uint32_t colourBgr) override;
    void setSelAlignment(int alignment) override;

    // Changes are drawn on the window's beat while it is busy.
    void followBeat(PaintBeat& beat) { beat_ = &beat; }

private:
    // The control is about to change.
    void changing() {
        if (beat_) beat_->hold(edit_, true);
    }

    HWND edit_;
    std::u16string name_;
    PaintBeat* beat_ = nullptr;
};

}  // namespace morvel::win32
