#pragma once
// A fresh folder under the system's temporary folder for tests that need
// real entries on disk, removed with everything in it at the end. Names are
// bytes, so fixtures can hold names that are not valid UTF-8.
#ifdef _WIN32
#include <windows.h>
#else
#include <sys/stat.h>
#include <unistd.h>
#endif

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <system_error>

namespace morvel::testing {

#ifdef _WIN32
// Windows: names in the ANSI code page, "\\" between folder and name; no
// links or pipes among the fixtures.
class ScratchFolder {
public:
    ScratchFolder() {
        char temp[MAX_PATH + 1] = {};
        const DWORD n = GetTempPathA(sizeof temp, temp);
        std::string base = n > 0 && n < sizeof temp ? std::string(temp, n) : std::string(".\\");
        if (base.back() != '\\') base += '\\';
        static unsigned counter = 0;
        for (int attempt = 0; attempt < 1000 && root_.empty(); ++attempt) {
            const std::string candidate = base + "morvel-test-" + std::to_string(GetCurrentProcessId()) + "-" +
                                          std::to_string(GetTickCount() % 100000) + "-" + std::to_string(++counter);
            if (CreateDirectoryA(candidate.c_str(), nullptr)) root_ = candidate;
        }
        if (root_.empty()) ADD_FAILURE() << "cannot create a folder in " << base;
    }
    ScratchFolder(const ScratchFolder&) = delete;
    ScratchFolder& operator=(const ScratchFolder&) = delete;
    ~ScratchFolder() {
        // Tests make entries read-only; take that back so that everything
        // can go.
        std::error_code ec;
        for (auto it = std::filesystem::recursive_directory_iterator(root_, ec);
             !ec && it != std::filesystem::recursive_directory_iterator(); it.increment(ec)) {
            SetFileAttributesA(it->path().string().c_str(), FILE_ATTRIBUTE_NORMAL);
        }
        std::filesystem::remove_all(root_, ec);
    }

    const std::string& root() const { return root_; }
    std::string operator/(const std::string& rel) const { return root_ + "\\" + rel; }

    void file(const std::string& rel, const std::string& content = "x") const {
        std::ofstream out(*this / rel, std::ios::binary);
        out << content;
        if (!out) ADD_FAILURE() << "cannot write " << rel;
    }
    void folder(const std::string& rel) const {
        if (!CreateDirectoryA((*this / rel).c_str(), nullptr)) ADD_FAILURE() << "cannot make " << rel;
    }

private:
    std::string root_;
};
#else
class ScratchFolder {
public:
    ScratchFolder() {
        const char* tmp = std::getenv("TMPDIR");
        std::string pattern = std::string(tmp && *tmp ? tmp : "/tmp") + "/morvel-test-XXXXXX";
        if (::mkdtemp(pattern.data()) == nullptr) ADD_FAILURE() << "cannot create " << pattern;
        root_ = pattern;
    }
    ScratchFolder(const ScratchFolder&) = delete;
    ScratchFolder& operator=(const ScratchFolder&) = delete;
    ~ScratchFolder() {
        // Tests make folders read-only; give the rights back so that
        // everything can go.
        std::error_code ec;
        for (auto it = std::filesystem::recursive_directory_iterator(root_, ec);
             !ec && it != std::filesystem::recursive_directory_iterator(); it.increment(ec)) {
            // Without the error code a link loop among the fixtures throws.
            std::error_code type;
            if (it->is_directory(type) && !it->is_symlink(type)) ::chmod(it->path().c_str(), 0700);
        }
        ::chmod(root_.c_str(), 0700);
        std::filesystem::remove_all(root_, ec);
    }

    // The root's path, or the path of rel below it.
    const std::string& root() const { return root_; }
    std::string operator/(const std::string& rel) const { return root_ + "/" + rel; }

    void file(const std::string& rel, const std::string& content = "x") const {
        std::ofstream out(*this / rel, std::ios::binary);
        out << content;
        if (!out) ADD_FAILURE() << "cannot write " << rel;
    }
    void folder(const std::string& rel) const {
        if (::mkdir((*this / rel).c_str(), 0755) != 0) ADD_FAILURE() << "cannot make " << rel;
    }
    void link(const std::string& rel, const std::string& target) const {
        if (::symlink(target.c_str(), (*this / rel).c_str()) != 0) ADD_FAILURE() << "cannot link " << rel;
    }
    void fifo(const std::string& rel) const {
        if (::mkfifo((*this / rel).c_str(), 0644) != 0) ADD_FAILURE() << "cannot make fifo " << rel;
    }

private:
    std::string root_;
};
#endif

}  // namespace morvel::testing
