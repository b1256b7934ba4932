/*
 * Empties the thread's message queue with the dialog's keyboard handling applied, and hooks this
 * into the platform's pump, where each call waits first if given a timeout and then dispatches.
 */
#include "app/win32/dialog_pump.h"

#include "platform/event_pump.h"

namespace morvel::win32 {

void dispatchPending(HWND dialogWindow) {
    MSG message;
    while (PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) {
        if (message.message == WM_QUIT) {
            PostQuitMessage(static_cast<int>(message.wParam));
            return;
        }
        // True means the message has been processed already; dispatching it again would deliver it
        // twice.
        if (dialogWindow && IsDialogMessageW(dialogWindow, &message)) continue;
        TranslateMessage(&message);
        DispatchMessageW(&message);
    }
}

void installDialogPump(HWND dialogWindow) {
    if (!dialogWindow) {
        platform::setPumpHook({});
        return;
    }
    platform::setPumpHook([dialogWindow](std::span<const platform::NativeWaitable> waitFor, int timeoutMs) {
        if (timeoutMs > 0) platform::waitForAny(waitFor, timeoutMs);
        dispatchPending(dialogWindow);
    });
}

}  // namespace morvel::win32
