/*
 * Makes the process DPI-aware and works out window sizes and fonts for a given DPI. Each routine
 * that may be absent is fetched by name through entry(), and a null result sends the caller to an
 * older call. The fallbacks chain: dpiOf turns to systemDpi, which turns to the screen's device
 * context and at last to kDefaultDpi. The font code also divides by systemDpi, so that function
 * must not return 0 there.
 */
#include "app/win32/dpi.h"

namespace morvel::win32 {
namespace {

// Declared here so that the program builds for every system it runs on:
// the headers give these only for newer targets.
using DpiContext = HANDLE;
const DpiContext kPerMonitorAwareV2 = reinterpret_cast<DpiContext>(static_cast<INT_PTR>(-4));
const DpiContext kPerMonitorAware = reinterpret_cast<DpiContext>(static_cast<INT_PTR>(-3));
constexpr int kProcessPerMonitorDpiAware = 2;

using SetProcessDpiAwarenessContextFn = BOOL(WINAPI*)(DpiContext);
using SetProcessDpiAwarenessFn = HRESULT(WINAPI*)(int);
using SetProcessDpiAwareFn = BOOL(WINAPI*)();
using GetDpiForWindowFn = UINT(WINAPI*)(HWND);
using GetDpiForSystemFn = UINT(WINAPI*)();
using AdjustWindowRectExForDpiFn = BOOL(WINAPI*)(RECT*, DWORD, BOOL, DWORD, UINT);
using SystemParametersInfoForDpiFn = BOOL(WINAPI*)(UINT, UINT, void*, UINT, UINT);

HMODULE user32() {
    // GetModuleHandleW adds no reference to the module, so the cached handle must not be freed.
    static const HMODULE module = GetModuleHandleW(L"user32.dll");
    return module;
}

// Gives null when the module or the routine is missing, so test the result before calling it. The
// cast is unchecked: Fn must match the named routine's real signature and calling convention.
template <typename Fn>
Fn entry(HMODULE module, const char* name) {
    if (!module) return nullptr;
    // A routine's address as the type it is declared with above.
    return reinterpret_cast<Fn>(reinterpret_cast<void*>(GetProcAddress(module, name)));
}

}  // namespace

// Goes from the newest interface to the oldest and stops at the first that succeeds or reports the
// awareness as already set.
void declareDpiAwareness() {
    if (auto set = entry<SetProcessDpiAwarenessContextFn>(user32(), "SetProcessDpiAwarenessContext")) {
        if (set(kPerMonitorAwareV2)) return;
        // Denied: the manifest or an earlier call has settled it already.
        if (GetLastError() == ERROR_ACCESS_DENIED) return;
        // Systems before the second version refuse it as a parameter.
        if (set(kPerMonitorAware) || GetLastError() == ERROR_ACCESS_DENIED) return;
    }
    if (HMODULE shcore = LoadLibraryW(L"shcore.dll")) {
        auto set = entry<SetProcessDpiAwarenessFn>(shcore, "SetProcessDpiAwareness");
        // E_NOTIMPL stands in for a missing routine, so that case falls through to the oldest call
        // below.
        const HRESULT result = set ? set(kProcessPerMonitorDpiAware) : E_NOTIMPL;
        // shcore stays loaded: the awareness it set is the process's.
        if (SUCCEEDED(result) || result == E_ACCESSDENIED) return;
    }
    if (auto set = entry<SetProcessDpiAwareFn>(user32(), "SetProcessDPIAware")) set();
}

UINT systemDpi() {
    if (auto get = entry<GetDpiForSystemFn>(user32(), "GetDpiForSystem")) return get();
    HDC screen = GetDC(nullptr);
    const int dpi = screen ? GetDeviceCaps(screen, LOGPIXELSY) : 0;
    if (screen) ReleaseDC(nullptr, screen);
    return dpi > 0 ? static_cast<UINT>(dpi) : kDefaultDpi;
}

UINT dpiOf(HWND window) {
    if (auto get = entry<GetDpiForWindowFn>(user32(), "GetDpiForWindow")) {
        if (const UINT dpi = get(window)) return dpi;
    }
    return systemDpi();
}

// AdjustWindowRectEx moves the edges outward, so left and top usually turn negative. A 400 x 300
// client area that becomes (-8, -31, 408, 308) gives an outer size of 416 x 339.
SIZE windowSizeFor(int width, int height, DWORD style, DWORD exStyle, UINT dpi) {
    RECT frame{0, 0, width, height};
    auto adjust = entry<AdjustWindowRectExForDpiFn>(user32(), "AdjustWindowRectExForDpi");
    if (!adjust || !adjust(&frame, style, FALSE, exStyle, dpi)) AdjustWindowRectEx(&frame, style, FALSE, exStyle);
    return {frame.right - frame.left, frame.bottom - frame.top};
}

HFONT createDialogFont(UINT dpi) {
    NONCLIENTMETRICSW metrics{};
    metrics.cbSize = sizeof metrics;
    bool known = false;
    if (auto get = entry<SystemParametersInfoForDpiFn>(user32(), "SystemParametersInfoForDpi")) {
        known = get(SPI_GETNONCLIENTMETRICS, sizeof metrics, &metrics, 0, dpi);
    }
    // Reached when the per-DPI routine is missing or failed. Scaling keeps the height's sign,
    // which tells character height from cell height: -12 at a system DPI of 96 becomes -18 for
    // 144.
    if (!known && SystemParametersInfoW(SPI_GETNONCLIENTMETRICS, sizeof metrics, &metrics, 0)) {
        // These come at the system's DPI.
        metrics.lfMessageFont.lfHeight =
            MulDiv(metrics.lfMessageFont.lfHeight, static_cast<int>(dpi), static_cast<int>(systemDpi()));
        known = true;
    }
    if (known) {
        if (HFONT font = CreateFontIndirectW(&metrics.lfMessageFont)) return font;
    }
    // The stock font belongs to the system, so only its description is copied and scaled. The
    // caller thus gets a new font that it can delete.
    LOGFONTW fallback{};
    GetObjectW(GetStockObject(DEFAULT_GUI_FONT), sizeof fallback, &fallback);
    fallback.lfHeight = MulDiv(fallback.lfHeight, static_cast<int>(dpi), static_cast<int>(systemDpi()));
    return CreateFontIndirectW(&fallback);
}

}  // namespace morvel::win32
