#pragma once
// A file of a given length whose bytes take no room on disk, for the tests
// of files beyond 4 GB.
#ifdef _WIN32
#include <windows.h>
#else
#include <fcntl.h>
#include <unistd.h>
#endif

#include <cstdint>
#include <string>

namespace morvel::testing {

enum class SparseFile { Made, NotHeld, CannotCreate };

// NotHeld: the file was made, but this file system cannot grow it so far.
inline SparseFile makeSparseFile(const std::string& path, std::int64_t length) {
#ifdef _WIN32
    const HANDLE h = CreateFileA(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (h == INVALID_HANDLE_VALUE) return SparseFile::CannotCreate;
    DWORD ignored = 0;
    DeviceIoControl(h, FSCTL_SET_SPARSE, nullptr, 0, nullptr, 0, &ignored, nullptr);
    LARGE_INTEGER end;
    end.QuadPart = length;
    const bool grown = SetFilePointerEx(h, end, nullptr, FILE_BEGIN) && SetEndOfFile(h);
    CloseHandle(h);
#else
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT, 0644);
    if (fd < 0) return SparseFile::CannotCreate;
    const bool grown = ::ftruncate(fd, length) == 0;
    ::close(fd);
#endif
    return grown ? SparseFile::Made : SparseFile::NotHeld;
}

}  // namespace morvel::testing
