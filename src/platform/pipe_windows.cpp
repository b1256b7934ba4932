// Windows pipes: anonymous pipes from CreatePipe. Both ends are made not
// inheritable; the launch lends the write end to its child alone.
#include <windows.h>

#include "platform/pipe.h"
#include "platform/windows_handle.h"

namespace morvel::platform {

void PipeEnd::closeNative(NativeWaitable handle) { CloseHandle(toHandle(handle)); }

bool createPipe(PipeEnd& readEnd, PipeEnd& writeEnd) {
    SECURITY_ATTRIBUTES attributes{};
    attributes.nLength = sizeof attributes;
    attributes.bInheritHandle = FALSE;
    HANDLE r = nullptr, w = nullptr;
    if (!CreatePipe(&r, &w, &attributes, 0)) return false;
    readEnd = PipeEnd::readEnd(fromHandle(r));
    writeEnd = PipeEnd(fromHandle(w));
    return true;
}

bool peekPipe(const PipeEnd& readEnd, std::uint32_t& available) {
    DWORD count = 0;
    // Fails with ERROR_BROKEN_PIPE once every write end is closed and the
    // pipe is empty.
    if (!PeekNamedPipe(toHandle(readEnd.native()), nullptr, 0, nullptr, &count, nullptr)) return false;
    available = count;
    return true;
}

bool readPipe(const PipeEnd& readEnd, char* buffer, std::uint32_t size, std::uint32_t& bytesRead) {
    DWORD n = 0;
    if (!ReadFile(toHandle(readEnd.native()), buffer, size, &n, nullptr)) return false;
    bytesRead = n;
    return true;
}

}  // namespace morvel::platform
