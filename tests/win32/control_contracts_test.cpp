// The Win32 adapters keep the contracts of the control interfaces: the
// shared conformance suite on the real controls of a hidden window.
#include <gtest/gtest.h>
#include <ole2.h>
#include <richedit.h>

// The window's headers first: they tame the Windows headers' macros.
#include "window_fixture.h"
#include "control_contracts.h"

namespace morvel::testing {
namespace {

struct Win32Toolkit {
    Win32Toolkit() {
        OleInitialize(nullptr);
        window = std::make_unique<win32::MainWindow>(win32::DialogOverrides{});
    }
    ~Win32Toolkit() {
        window.reset();
        OleUninitialize();
    }
    Win32Toolkit(const Win32Toolkit&) = delete;
    Win32Toolkit& operator=(const Win32Toolkit&) = delete;

    const frmUPXGUI::Controls& controls() { return window->controls(); }

    void type(controls::ComboBox& box, std::u16string_view keys) {
        HWND combo = &box == &controls().cboSilence ? window->widgets().cboSilence : window->widgets().cboCompression;
        COMBOBOXINFO info{};
        info.cbSize = sizeof info;
        GetComboBoxInfo(combo, &info);
        const int end = GetWindowTextLengthW(info.hwndItem);
        SendMessageW(info.hwndItem, EM_SETSEL, end, end);
        for (char16_t k : keys) SendMessageW(info.hwndItem, WM_CHAR, k == u'\b' ? VK_BACK : k, 0);
    }

    // The log's formatting as the control itself reports it; the selection
    // is put back afterwards.
    std::uint32_t colourAt(std::int64_t position) {
        const Selected at(window->widgets().rtbLog, position);
        CHARFORMAT2W format{};
        format.cbSize = sizeof format;
        SendMessageW(window->widgets().rtbLog, EM_GETCHARFORMAT, SCF_SELECTION, reinterpret_cast<LPARAM>(&format));
        return static_cast<std::uint32_t>(format.crTextColor);
    }
    bool centredAt(std::int64_t position) {
        const Selected at(window->widgets().rtbLog, position);
        PARAFORMAT2 para{};
        para.cbSize = sizeof para;
        SendMessageW(window->widgets().rtbLog, EM_GETPARAFORMAT, 0, reinterpret_cast<LPARAM>(&para));
        return para.wAlignment == PFA_CENTER;
    }

    std::unique_ptr<win32::MainWindow> window;

private:
    struct Selected {
        Selected(HWND log, std::int64_t position) : log(log) {
            SendMessageW(log, EM_EXGETSEL, 0, reinterpret_cast<LPARAM>(&before));
            CHARRANGE one{static_cast<LONG>(position), static_cast<LONG>(position + 1)};
            SendMessageW(log, EM_EXSETSEL, 0, reinterpret_cast<LPARAM>(&one));
        }
        ~Selected() { SendMessageW(log, EM_EXSETSEL, 0, reinterpret_cast<LPARAM>(&before)); }
        HWND log;
        CHARRANGE before{};
    };
};

}  // namespace

INSTANTIATE_TYPED_TEST_SUITE_P(Win32, ControlContracts, ::testing::Types<Win32Toolkit>);

}  // namespace morvel::testing
