#include <windows.h>

#include "output.h"

namespace fakeupx {

void writeAll(int fd, std::string_view bytes) {
    const HANDLE h = GetStdHandle(fd == 2 ? STD_ERROR_HANDLE : STD_OUTPUT_HANDLE);
    while (!bytes.empty()) {
        DWORD n = 0;
        // A reader that has gone makes the write fail: nothing is left to tell.
        if (!WriteFile(h, bytes.data(), static_cast<DWORD>(bytes.size()), &n, nullptr) || n == 0) return;
        bytes.remove_prefix(n);
    }
}

}  // namespace fakeupx
