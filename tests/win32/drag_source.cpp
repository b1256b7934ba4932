// Test helper: a program of its own that drags files as another Windows
// program does. It offers the names as CF_HDROP, starts DoDragDrop when the
// left button goes down over its own small window, and moves the pointer
// with SendInput: down over its window at the first point, in steps on to
// each further point, up at the last.
//
//   drag_source LIMIT_MS X,Y X,Y... -- NAME...
//
// Screen points. It prints what the drag ended with, and every effect a
// target answered on the way, and exits with
//   0  dropped, the target took a copy
//   1  the drag ended without an effect (no target took it)
//   2  a wrong command line, or a set-up that failed
//   3  the drag did not start within LIMIT_MS
//   4  the drag loop did not see the pointer at a point of the way, or
//      the drag did not end, within LIMIT_MS
// so that it ends by itself whatever the target does.
#include <windows.h>
#include <ole2.h>
#include <shellapi.h>
#include <shlobj.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <cwchar>
#include <string>
#include <vector>

namespace {

// A DROPFILES block with wide names, as the shell hands it over.
HGLOBAL dropHandle(const std::vector<std::wstring>& names) {
    std::wstring list;
    for (const std::wstring& name : names) {
        list += name;
        list += L'\0';
    }
    list += L'\0';
    const std::size_t bytes = sizeof(DROPFILES) + list.size() * sizeof(wchar_t);
    HGLOBAL memory = GlobalAlloc(GHND, bytes);
    if (!memory) return nullptr;
    auto* drop = static_cast<DROPFILES*>(GlobalLock(memory));
    drop->pFiles = sizeof(DROPFILES);
    drop->fWide = TRUE;
    std::memcpy(reinterpret_cast<char*>(drop) + sizeof(DROPFILES), list.data(), list.size() * sizeof(wchar_t));
    GlobalUnlock(memory);
    return memory;
}

// Offers one format, CF_HDROP in global memory. Lives on main's stack for
// the whole drag; the counts only serve COM's bookkeeping.
class FileListData final : public IDataObject {
public:
    explicit FileListData(std::vector<std::wstring> names) : names_(std::move(names)) {}

    HRESULT STDMETHODCALLTYPE QueryInterface(REFIID riid, void** object) override {
        if (!object) return E_POINTER;
        if (IsEqualIID(riid, IID_IUnknown) || IsEqualIID(riid, IID_IDataObject)) {
            *object = static_cast<IDataObject*>(this);
            AddRef();
            return S_OK;
        }
        *object = nullptr;
        return E_NOINTERFACE;
    }
    ULONG STDMETHODCALLTYPE AddRef() override { return static_cast<ULONG>(InterlockedIncrement(&references_)); }
    ULONG STDMETHODCALLTYPE Release() override { return static_cast<ULONG>(InterlockedDecrement(&references_)); }

    HRESULT STDMETHODCALLTYPE GetData(FORMATETC* format, STGMEDIUM* medium) override {
        if (!medium) return E_POINTER;
        if (QueryGetData(format) != S_OK) return DV_E_FORMATETC;
        medium->hGlobal = dropHandle(names_);
        if (!medium->hGlobal) return E_OUTOFMEMORY;
        medium->tymed = TYMED_HGLOBAL;
        medium->pUnkForRelease = nullptr;
        ++handedOut;
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE QueryGetData(FORMATETC* format) override {
        return format && format->cfFormat == CF_HDROP && (format->tymed & TYMED_HGLOBAL) ? S_OK : DV_E_FORMATETC;
    }
    HRESULT STDMETHODCALLTYPE GetDataHere(FORMATETC*, STGMEDIUM*) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE GetCanonicalFormatEtc(FORMATETC*, FORMATETC* out) override {
        if (out) out->ptd = nullptr;
        return E_NOTIMPL;
    }
    HRESULT STDMETHODCALLTYPE SetData(FORMATETC*, STGMEDIUM*, BOOL) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE EnumFormatEtc(DWORD direction, IEnumFORMATETC** out) override {
        if (!out) return E_POINTER;
        *out = nullptr;
        if (direction != DATADIR_GET) return E_NOTIMPL;
        static FORMATETC offered{CF_HDROP, nullptr, DVASPECT_CONTENT, -1, TYMED_HGLOBAL};
        return SHCreateStdEnumFmtEtc(1, &offered, out);
    }
    HRESULT STDMETHODCALLTYPE DAdvise(FORMATETC*, DWORD, IAdviseSink*, DWORD*) override {
        return OLE_E_ADVISENOTSUPPORTED;
    }
    HRESULT STDMETHODCALLTYPE DUnadvise(DWORD) override { return OLE_E_ADVISENOTSUPPORTED; }
    HRESULT STDMETHODCALLTYPE EnumDAdvise(IEnumSTATDATA**) override { return OLE_E_ADVISENOTSUPPORTED; }

    int handedOut = 0;  // how often the target took the names

private:
    std::vector<std::wstring> names_;
    LONG references_ = 1;
};

HANDLE dragStarted = nullptr;
// Where the drag loop last saw the pointer, as "x,y" packed in one value,
// and a beat for each time it looked.
volatile LONG64 seenAt = -1;
HANDLE dragLooked = nullptr;

LONG64 packed(POINT at) { return (static_cast<LONG64>(at.x) << 32) | static_cast<ULONG>(at.y); }

// Drops when the left button is up, as the shell's sources do.
class ButtonDropSource final : public IDropSource {
public:
    HRESULT STDMETHODCALLTYPE QueryInterface(REFIID riid, void** object) override {
        if (!object) return E_POINTER;
        if (IsEqualIID(riid, IID_IUnknown) || IsEqualIID(riid, IID_IDropSource)) {
            *object = static_cast<IDropSource*>(this);
            return S_OK;
        }
        *object = nullptr;
        return E_NOINTERFACE;
    }
    ULONG STDMETHODCALLTYPE AddRef() override { return 2; }
    ULONG STDMETHODCALLTYPE Release() override { return 1; }
    HRESULT STDMETHODCALLTYPE QueryContinueDrag(BOOL escape, DWORD keys) override {
        // Asked with the pointer at the place of the message the drag loop
        // handles, before it looks for the target there.
        const DWORD at = GetMessagePos();
        InterlockedExchange64(&seenAt, packed(POINT{static_cast<SHORT>(LOWORD(at)), static_cast<SHORT>(HIWORD(at))}));
        SetEvent(dragLooked);
        SetEvent(dragStarted);
        if (escape) return DRAGDROP_S_CANCEL;
        return keys & MK_LBUTTON ? S_OK : DRAGDROP_S_DROP;
    }
    HRESULT STDMETHODCALLTYPE GiveFeedback(DWORD effect) override {
        offered |= effect;
        return DRAGDROP_S_USEDEFAULTCURSORS;
    }

    DWORD offered = 0;  // every effect a target answered on the way
};

struct Drag {
    std::vector<POINT> path;  // the press, the way, the release
    DWORD limitMs = 0;
    FileListData* data = nullptr;
    ButtonDropSource* dropSource = nullptr;
    HRESULT result = E_PENDING;
    DWORD effect = DROPEFFECT_NONE;
    HANDLE ended = nullptr;
};

Drag drag;

// Absolute mouse input in the virtual screen's 0..65535 units, rounded up
// so that the system's own scaling down lands on the very pixel.
LONG normalised(LONG at, int origin, int extent) {
    return static_cast<LONG>((static_cast<long long>(at - origin) * 65536 + extent - 1) / extent);
}

void mouse(DWORD flags, POINT at) {
    INPUT input{};
    input.type = INPUT_MOUSE;
    input.mi.dx = normalised(at.x, GetSystemMetrics(SM_XVIRTUALSCREEN), GetSystemMetrics(SM_CXVIRTUALSCREEN));
    input.mi.dy = normalised(at.y, GetSystemMetrics(SM_YVIRTUALSCREEN), GetSystemMetrics(SM_CYVIRTUALSCREEN));
    input.mi.dwFlags = flags | MOUSEEVENTF_MOVE | MOUSEEVENTF_ABSOLUTE | MOUSEEVENTF_VIRTUALDESK;
    SendInput(1, &input, sizeof input);
}

[[noreturn]] void giveUp(int code, const char* what) {
    POINT at{};
    GetCursorPos(&at);
    mouse(MOUSEEVENTF_LEFTUP, at);  // no button left held for the next program
    std::printf("%s within %lu ms (pointer at %ld,%ld)\n", what, drag.limitMs, at.x, at.y);
    std::fflush(stdout);
    ExitProcess(static_cast<UINT>(code));
}

// Holds the pointer at a point until the drag loop has seen it there (and
// so has asked the target under it), however busy the machine.
void holdUntilSeen(POINT at) {
    const ULONGLONG until = GetTickCount64() + drag.limitMs;
    // Within a pixel: the input's own units are not the screen's.
    auto within = [at](LONG64 seen) {
        return seen >= 0 && std::abs(static_cast<LONG>(seen >> 32) - at.x) <= 1 &&
               std::abs(static_cast<LONG>(static_cast<ULONG>(seen)) - at.y) <= 1;
    };
    while (!within(InterlockedCompareExchange64(&seenAt, 0, 0))) {
        if (GetTickCount64() >= until) giveUp(4, "the drag loop did not see the pointer at a point of its way");
        mouse(0, at);
        WaitForSingleObject(dragLooked, 100);
    }
}

// The user's hand: press over the source, move on to each point in steps,
// each point held until the drag loop has seen it, let go at the last.
DWORD WINAPI hand(void*) {
    const POINT press = drag.path.front(), release = drag.path.back();
    mouse(0, press);
    mouse(MOUSEEVENTF_LEFTDOWN, press);
    if (WaitForSingleObject(dragStarted, drag.limitMs) != WAIT_OBJECT_0) giveUp(3, "the drag did not start");
    for (std::size_t leg = 1; leg < drag.path.size(); ++leg) {
        const POINT from = drag.path[leg - 1], to = drag.path[leg];
        constexpr int kSteps = 12;
        for (int step = 1; step < kSteps; ++step) {
            mouse(0, POINT{from.x + (to.x - from.x) * step / kSteps, from.y + (to.y - from.y) * step / kSteps});
            Sleep(10);
        }
        holdUntilSeen(to);
    }
    mouse(MOUSEEVENTF_LEFTUP, release);
    if (WaitForSingleObject(drag.ended, drag.limitMs) != WAIT_OBJECT_0) giveUp(4, "the drag did not end");
    return 0;
}

LRESULT CALLBACK sourceProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == WM_LBUTTONDOWN && drag.result == E_PENDING) {
        drag.result = DoDragDrop(drag.data, drag.dropSource, DROPEFFECT_COPY, &drag.effect);
        SetEvent(drag.ended);
        PostQuitMessage(0);
        return 0;
    }
    return DefWindowProcW(window, message, wParam, lParam);
}

}  // namespace

int main() {
    int count = 0;
    wchar_t** args = CommandLineToArgvW(GetCommandLineW(), &count);
    int arg = 2;
    for (; args && arg < count && std::wcscmp(args[arg], L"--") != 0; ++arg) {
        POINT at{};
        if (std::swscanf(args[arg], L"%ld,%ld", &at.x, &at.y) != 2) break;
        drag.path.push_back(at);
    }
    if (!args || count < 5 || arg >= count || std::wcscmp(args[arg], L"--") != 0 || drag.path.size() < 2) {
        std::printf("usage: drag_source LIMIT_MS X,Y X,Y... -- NAME...\n");
        return 2;
    }
    drag.limitMs = std::wcstoul(args[1], nullptr, 10);
    std::vector<std::wstring> names(args + arg + 1, args + count);
    LocalFree(args);

    if (FAILED(OleInitialize(nullptr))) {
        std::printf("OleInitialize failed\n");
        return 2;
    }
    FileListData data(names);
    ButtonDropSource dropSource;
    drag.data = &data;
    drag.dropSource = &dropSource;
    dragStarted = CreateEventW(nullptr, TRUE, FALSE, nullptr);
    dragLooked = CreateEventW(nullptr, FALSE, FALSE, nullptr);
    drag.ended = CreateEventW(nullptr, TRUE, FALSE, nullptr);

    WNDCLASSW wc{};
    wc.lpfnWndProc = sourceProc;
    wc.hInstance = GetModuleHandleW(nullptr);
    wc.hCursor = LoadCursorW(nullptr, reinterpret_cast<LPCWSTR>(IDC_ARROW));
    wc.hbrBackground = reinterpret_cast<HBRUSH>(COLOR_WINDOW + 1);
    wc.lpszClassName = L"MorvelTestDragSource";
    RegisterClassW(&wc);
    // A small borderless window around the point the press starts from,
    // above every other.
    constexpr int kHalf = 40;
    const POINT press = drag.path.front();
    HWND window = CreateWindowExW(WS_EX_TOPMOST | WS_EX_TOOLWINDOW, wc.lpszClassName, L"drag source", WS_POPUP,
                                  press.x - kHalf, press.y - kHalf, 2 * kHalf, 2 * kHalf, nullptr, nullptr,
                                  wc.hInstance, nullptr);
    if (!window) {
        std::printf("cannot create the source window: error %lu\n", GetLastError());
        return 2;
    }
    ShowWindow(window, SW_SHOWNOACTIVATE);
    UpdateWindow(window);

    HANDLE handThread = CreateThread(nullptr, 0, hand, nullptr, 0, nullptr);
    if (!handThread) {
        std::printf("cannot start the hand: error %lu\n", GetLastError());
        return 2;
    }
    MSG message{};
    while (GetMessageW(&message, nullptr, 0, 0) > 0) {
        TranslateMessage(&message);
        DispatchMessageW(&message);
    }
    WaitForSingleObject(handThread, INFINITE);  // it ends the process itself past its limits

    std::printf("DoDragDrop 0x%08lx, effect %lu, effects answered 0x%lx, names taken %d time(s)\n",
                static_cast<unsigned long>(drag.result), drag.effect, dropSource.offered, data.handedOut);
    std::fflush(stdout);
    DestroyWindow(window);
    OleUninitialize();
    return drag.result == DRAGDROP_S_DROP && drag.effect == DROPEFFECT_COPY ? 0 : 1;
}
