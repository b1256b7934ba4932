#pragma once
// A Windows handle owned by one object: closed exactly once. Kernel objects
// (files, processes, threads, jobs, pipes) are given back with CloseHandle,
// a directory search with FindClose, so each kind has its own type.
#include <windows.h>

#include <utility>

namespace morvel::platform {

template <typename Closer>
class BasicUniqueHandle {
public:
    // Both null and INVALID_HANDLE_VALUE mean none: the system's functions
    // report failure with one or the other.
    explicit BasicUniqueHandle(HANDLE h = nullptr) : handle_(h) {}
    BasicUniqueHandle(BasicUniqueHandle&& other) noexcept : handle_(other.release()) {}
    BasicUniqueHandle& operator=(BasicUniqueHandle&& other) noexcept {
        if (this != &other) reset(other.release());
        return *this;
    }
    BasicUniqueHandle(const BasicUniqueHandle&) = delete;
    BasicUniqueHandle& operator=(const BasicUniqueHandle&) = delete;
    ~BasicUniqueHandle() { reset(); }

    HANDLE get() const { return handle_; }
    bool isOpen() const { return handle_ != nullptr && handle_ != INVALID_HANDLE_VALUE; }
    HANDLE release() { return std::exchange(handle_, nullptr); }
    void reset(HANDLE h = nullptr) {
        const HANDLE old = std::exchange(handle_, h);
        if (old != nullptr && old != INVALID_HANDLE_VALUE) Closer::close(old);
    }
    // Closes now, leaving GetLastError() as it was: for a caller that is
    // about to report why an earlier call on the handle failed.
    void closeKeepingLastError() {
        const DWORD error = GetLastError();
        reset();
        SetLastError(error);
    }

private:
    HANDLE handle_;
};

struct KernelHandleCloser {
    static bool close(HANDLE h) { return CloseHandle(h) != 0; }
};
struct FindHandleCloser {
    static bool close(HANDLE h) { return FindClose(h) != 0; }
};

using UniqueHandle = BasicUniqueHandle<KernelHandleCloser>;
using UniqueFindHandle = BasicUniqueHandle<FindHandleCloser>;

}  // namespace morvel::platform
