#pragma once
// Entries that the byte-named ScratchFolder cannot make: names that the
// ANSI code page cannot hold, and paths longer than the system takes whole.
// Windows makes them through its wide calls in the "\\?\" form, which has
// neither limit; POSIX a folder at a time below an open one, so that no
// call sees the whole path. Each is removed again, the same way, when the
// maker ends, before the scratch folder around it goes.
#ifdef _WIN32
#include <windows.h>
#else
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <string_view>
#include <vector>

#include "platform/codepage.h"
#include "platform/conventions.h"

namespace morvel::testing {

class WideEntries {
public:
    // root: an existing folder, with no trailing separator.
    explicit WideEntries(std::u16string root) : root_(std::move(root)) {}
    WideEntries(const WideEntries&) = delete;
    WideEntries& operator=(const WideEntries&) = delete;
    ~WideEntries() {
        for (auto it = made_.rbegin(); it != made_.rend(); ++it) remove(it->rel, it->folder);
    }

    // rel's full path; rel uses the platform's separator.
    std::u16string operator/(const std::u16string& rel) const {
        return root_ + platform::pathSeparator() + rel;
    }

    void folder(const std::u16string& rel) {
        if (!make(rel, true, {})) ADD_FAILURE() << "cannot make the folder " << platform::toAnsi(rel);
        else made_.push_back({rel, true});
    }
    void file(const std::u16string& rel, std::string_view content = "x") {
        if (!make(rel, false, content)) ADD_FAILURE() << "cannot make the file " << platform::toAnsi(rel);
        else made_.push_back({rel, false});
    }

    // Makes folders and a file in the deepest of them whose full path is
    // length long, as platform::pathLength counts (ASCII names, so
    // characters and bytes agree), and returns the file's rel. No name is
    // longer than 200, and the file's name is as long as can be, so that
    // its folder's path stays short.
    std::u16string deepFile(std::size_t length) {
        if (length < root_.size() + 6) {
            ADD_FAILURE() << "a path of " << length << " cannot lie below " << platform::toAnsi(root_);
            return {};
        }
        // Name lengths from the file upwards; a single separator cannot be
        // left over, so a name gives up one character when it would be.
        std::vector<std::size_t> names;
        for (std::size_t left = length - root_.size(); left > 0;) {
            std::size_t n = std::min<std::size_t>(200, left - 1);
            if (left - (n + 1) == 1) --n;
            names.push_back(n);
            left -= n + 1;
        }
        std::u16string rel;
        for (std::size_t i = names.size(); i-- > 1;) {
            rel += std::u16string(names[i], u'd');
            folder(rel);
            rel += platform::pathSeparator();
        }
        rel += std::u16string(names[0] - 4, u'f') + u".exe";
        file(rel);
        return rel;
    }

private:
    struct Made {
        std::u16string rel;
        bool folder;
    };

#ifdef _WIN32
    std::wstring longForm(const std::u16string& rel) const {
        const std::u16string full = u"\\\\?\\" + *this / rel;
        return std::wstring(full.begin(), full.end());
    }
    bool make(const std::u16string& rel, bool folder, std::string_view content) const {
        if (folder) return CreateDirectoryW(longForm(rel).c_str(), nullptr) != 0;
        const HANDLE h =
            CreateFileW(longForm(rel).c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW, FILE_ATTRIBUTE_NORMAL, nullptr);
        if (h == INVALID_HANDLE_VALUE) return false;
        DWORD written = 0;
        const bool ok = WriteFile(h, content.data(), static_cast<DWORD>(content.size()), &written, nullptr) &&
                        written == content.size();
        CloseHandle(h);
        return ok;
    }
    void remove(const std::u16string& rel, bool folder) const {
        SetFileAttributesW(longForm(rel).c_str(), FILE_ATTRIBUTE_NORMAL);
        if (folder) RemoveDirectoryW(longForm(rel).c_str());
        else DeleteFileW(longForm(rel).c_str());
    }
#else
    // Opens the folder that holds rel's last name, and gives that name.
    int openParent(const std::u16string& rel, std::string& last) const {
        const std::string bytes = platform::toAnsi(rel);
        int fd = ::open(platform::toAnsi(root_).c_str(), O_RDONLY | O_DIRECTORY);
        std::size_t from = 0;
        for (std::size_t slash; fd >= 0 && (slash = bytes.find('/', from)) != std::string::npos; from = slash + 1) {
            const int inner = ::openat(fd, bytes.substr(from, slash - from).c_str(), O_RDONLY | O_DIRECTORY);
            ::close(fd);
            fd = inner;
        }
        last = bytes.substr(from);
        return fd;
    }
    bool make(const std::u16string& rel, bool folder, std::string_view content) const {
        std::string last;
        const int parent = openParent(rel, last);
        if (parent < 0) return false;
        bool ok;
        if (folder) {
            ok = ::mkdirat(parent, last.c_str(), 0755) == 0;
        } else {
            const int fd = ::openat(parent, last.c_str(), O_WRONLY | O_CREAT | O_EXCL, 0644);
            ok = fd >= 0 && ::write(fd, content.data(), content.size()) == static_cast<ssize_t>(content.size());
            if (fd >= 0) ::close(fd);
        }
        ::close(parent);
        return ok;
    }
    void remove(const std::u16string& rel, bool folder) const {
        std::string last;
        const int parent = openParent(rel, last);
        if (parent < 0) return;
        ::unlinkat(parent, last.c_str(), folder ? AT_REMOVEDIR : 0);
        ::close(parent);
    }
#endif

    std::u16string root_;
    std::vector<Made> made_;
};

}  // namespace morvel::testing
