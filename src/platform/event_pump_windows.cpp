// Windows wait: the process handles among waitFor, or a window message,
// whichever comes first. An anonymous pipe's handle is not signalled when
// data arrives, so pipe ends in waitFor are left out: the caller's timeout
// is what wakes it for output, and the child's process handle for its end.
#include <windows.h>

#include <vector>

#include "platform/event_pump.h"
#include "platform/windows_handle.h"

namespace morvel::platform {
namespace {

bool isWaitableObject(HANDLE h) {
    if (h == nullptr || h == INVALID_HANDLE_VALUE) return false;
    // A process handle is no file: GetFileType reports FILE_TYPE_UNKNOWN.
    return GetFileType(h) != FILE_TYPE_PIPE;
}

}  // namespace

const bool kWaitWakesForPipeOutput = false;

void dispatchSystemEvents() {
    MSG message;
    while (PeekMessageA(&message, nullptr, 0, 0, PM_REMOVE)) {
        // WM_QUIT belongs to the program's own message loop, which ends on
        // it: it is put back for that loop to see.
        if (message.message == WM_QUIT) {
            PostQuitMessage(static_cast<int>(message.wParam));
            return;
        }
        TranslateMessage(&message);
        DispatchMessageA(&message);
    }
}

void waitForAny(std::span<const NativeWaitable> waitFor, int timeoutMs) {
    std::vector<HANDLE> handles;
    handles.reserve(waitFor.size());
    for (NativeWaitable w : waitFor) {
        if (handles.size() == MAXIMUM_WAIT_OBJECTS - 1) break;  // the wait takes no more
        if (isWaitableObject(toHandle(w))) handles.push_back(toHandle(w));
    }
    MsgWaitForMultipleObjects(static_cast<DWORD>(handles.size()), handles.data(), FALSE,
                              timeoutMs < 0 ? INFINITE : static_cast<DWORD>(timeoutMs), QS_ALLINPUT);
}

void readyNow(std::span<const NativeWaitable> among, std::vector<bool>& ready) {
    // An anonymous pipe's handle tells nothing: every run is looked at.
    ready.assign(among.size(), true);
}

}  // namespace morvel::platform
