// How long the folder walk takes over a large tree, next to `find -type f`
// over the same tree. Goal: the walk within twice the time of find. Then
// one flat folder of 100,000 files twice: plain names, and half of them
// backups of the other half, which the walk leaves out (what telling them
// apart costs).
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "files/modAllFilesInFolders.h"
#include "platform/codepage.h"

namespace {

// The three counts multiply to 10 * 100 * 100 = 100,000 files in 1,000 leaf folders. The group
// folders hold only folders, so the walk has to go two levels down to reach a file.
constexpr int kGroups = 10;
constexpr int kFoldersPerGroup = 100;
constexpr int kFilesPerFolder = 100;
constexpr int kRounds = 7;

using Clock = std::chrono::steady_clock;

double millisecondsSince(Clock::time_point start) {
    return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

// Needs an existing root without these groups in it: mkdir and O_EXCL fail on a name already
// there. It returns right at the failing call, which leaves errno for main's perror and a partly
// built tree for main to remove.
bool makeTree(const std::string& root) {
    char name[64];
    for (int g = 0; g < kGroups; ++g) {
        std::snprintf(name, sizeof name, "/group%02d", g);
        const std::string group = root + name;
        if (::mkdir(group.c_str(), 0755) != 0) return false;
        for (int d = 0; d < kFoldersPerGroup; ++d) {
            std::snprintf(name, sizeof name, "/folder%03d", d);
            const std::string folder = group + name;
            if (::mkdir(folder.c_str(), 0755) != 0) return false;
            for (int f = 0; f < kFilesPerFolder; ++f) {
                std::snprintf(name, sizeof name, "/file%03d.exe", f);
                // The files stay empty, since both the walk and find are after names and types,
                // not contents.
                const int fd = ::open((folder + name).c_str(), O_WRONLY | O_CREAT | O_EXCL, 0644);
                if (fd < 0) return false;
                ::close(fd);
            }
        }
    }
    return true;
}

// One folder of count files: fileNNNNN.exe, or every other one that file's
// backup fileNNNNN.exe.bak.
bool makeFlatFolder(const std::string& folder, int count, bool backups) {
    if (::mkdir(folder.c_str(), 0755) != 0) return false;
    char name[64];
    for (int f = 0; f < count; ++f) {
        // With backups, each pair of indices shares one number: f = 6 gives file00003.exe and f =
        // 7 gives file00003.exe.bak. Without them, f = 7 gives file00007.exe.
        std::snprintf(name, sizeof name, backups && f % 2 ? "/file%05d.exe.bak" : "/file%05d.exe", backups ? f / 2 : f);
        const int fd = ::open((folder + name).c_str(), O_WRONLY | O_CREAT | O_EXCL, 0644);
        if (fd < 0) return false;
        ::close(fd);
    }
    return true;
}

// Gives -1 when the pipe can't be opened or no number can be read from it. Counting lines counts
// files here because the names made above hold no newline.
long countOfFind(const std::string& root) {
    const std::string command = "find '" + root + "' -type f | wc -l";
    FILE* pipe = ::popen(command.c_str(), "r");
    if (!pipe) return -1;
    long count = -1;
    if (std::fscanf(pipe, "%ld", &count) != 1) count = -1;
    ::pclose(pipe);
    return count;
}

}  // namespace

int main() {
    const char* tmp = std::getenv("TMPDIR");
    // mkdtemp writes the unique ending over the six X's in place, so root must be a writable
    // string and holds the real path afterwards. An empty TMPDIR counts as unset.
    std::string root = std::string(tmp && *tmp ? tmp : "/tmp") + "/morvel-walk-bench-XXXXXX";
    if (::mkdtemp(root.data()) == nullptr) {
        std::perror("mkdtemp");
        return 1;
    }
    std::printf("making %d files in %d folders under %s ...\n", kGroups * kFoldersPerGroup * kFilesPerFolder,
                kGroups * kFoldersPerGroup, root.c_str());
    if (!makeTree(root)) {
        std::perror("making the tree");
        std::filesystem::remove_all(root);
        return 1;
    }

    const std::u16string folder = morvel::platform::fromAnsi(root);
    const std::string findCommand = "find '" + root + "' -type f > /dev/null";
    // Larger than any real time, so the first round always replaces it.
    double bestWalk = 1e300, bestFind = 1e300;
    std::size_t walked = 0;
    // Alternating rounds, best of each: both see the same warm caches.
    for (int round = 0; round < kRounds; ++round) {
        auto start = Clock::now();
        const auto list = morvel::modAllFilesInFolders::AllFilesInFolder(folder, true);
        // The clock is read while the list is still alive, so freeing its rows is not in the
        // figure.
        bestWalk = std::min(bestWalk, millisecondsSince(start));
        walked = morvel::modAllFilesInFolders::IsEmptyList(list) ? 0 : list.size();

        start = Clock::now();
        // The time includes starting the shell and find, not just the walking.
        if (std::system(findCommand.c_str()) != 0) std::fprintf(stderr, "find failed\n");
        bestFind = std::min(bestFind, millisecondsSince(start));
    }
    const long found = countOfFind(root);

    std::printf("walk with subfolders: %zu files, best of %d: %.1f ms\n", walked, kRounds, bestWalk);
    std::printf("find -type f:         %ld files, best of %d: %.1f ms\n", found, kRounds, bestFind);
    std::printf("ratio walk / find:    %.2f (goal <= 2)\n", bestWalk / bestFind);
    // The sign is tested first because -1 cast to size_t would become a huge count and report a
    // false difference.
    if (found >= 0 && static_cast<std::size_t>(found) != walked) std::printf("FILE COUNTS DIFFER\n");

    // The flat folders are made only after the tree has been timed and counted, so they don't add
    // to either count above.
    for (const bool backups : {false, true}) {
        const std::string flat = root + (backups ? "/flat-with-backups" : "/flat");
        if (!makeFlatFolder(flat, 100000, backups)) {
            std::perror("making the flat folder");
            // Leaves only the loop, so the cleanup below still runs.
            break;
        }
        double best = 1e300;
        std::int64_t leftOut = 0;
        for (int round = 0; round < kRounds; ++round) {
            const auto start = Clock::now();
            const auto list = morvel::modAllFilesInFolders::AllFilesInFolder(morvel::platform::fromAnsi(flat), false,
                                                                             &leftOut);
            best = std::min(best, millisecondsSince(start));
            walked = list.size();
        }
        std::printf("flat folder of 100000 files, %s: %zu listed, %lld left out, best of %d: %.1f ms\n",
                    backups ? "half of them backups" : "plain names", walked, static_cast<long long>(leftOut),
                    kRounds, best);
    }

    std::filesystem::remove_all(root);
    return 0;
}
