#include "run_upx.h"

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>

#include "child_wait.h"

// POSIX leaves it to the program to declare this variable.
extern char** environ;

namespace fakeupx {

std::vector<std::string> RunResult::lines() const {
    std::vector<std::string> result;
    std::size_t start = 0;
    while (start < output.size()) {
        const std::size_t end = output.find('\n', start);
        // Text after the last break is a line as well: "a\n\nb" gives "a", "" and "b".
        if (end == std::string::npos) {
            result.push_back(output.substr(start));
            break;
        }
        result.push_back(output.substr(start, end - start));
        start = end + 1;
    }
    return result;
}

std::string RunResult::line(std::size_t i) const {
    const auto all = lines();
    return i < all.size() ? all[i] : "<no line " + std::to_string(i) + ">";
}

namespace {

// The result points into strings, which must outlive it and stay unchanged; the null at the end is
// what posix_spawn expects.
std::vector<char*> pointers(std::vector<std::string>& strings) {
    std::vector<char*> result;
    for (auto& s : strings) result.push_back(s.data());
    result.push_back(nullptr);
    return result;
}

}  // namespace

RunResult runUpx(const std::vector<std::string>& args, const std::vector<std::string>& env,
                 const std::string& folder) {
    std::vector<std::string> environment;
    for (char** e = environ; *e != nullptr; ++e) {
        if (std::strncmp(*e, "FAKEUPX_", 8) != 0) environment.emplace_back(*e);
    }
    // Added after the filter, so the FAKEUPX_* variables a test passes itself do get through.
    environment.insert(environment.end(), env.begin(), env.end());
    std::vector<std::string> argStore{FAKEUPX_PATH};
    argStore.insert(argStore.end(), args.begin(), args.end());
    std::vector<char*> envp = pointers(environment);
    std::vector<char*> argv = pointers(argStore);

    RunResult result;
    int fds[2];
    // Close-on-exec keeps the two original ends out of the child; the copies made on 1 and 2 below
    // do not carry that flag and stay open.
    if (::pipe2(fds, O_CLOEXEC) != 0) {
        ADD_FAILURE() << "pipe: " << std::strerror(errno);
        return result;
    }
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, fds[1], 1);
    posix_spawn_file_actions_adddup2(&actions, fds[1], 2);
    if (!folder.empty()) posix_spawn_file_actions_addchdir_np(&actions, folder.c_str());
    pid_t pid = -1;
    const int rc = ::posix_spawn(&pid, FAKEUPX_PATH, &actions, nullptr, argv.data(), envp.data());
    posix_spawn_file_actions_destroy(&actions);
    ::close(fds[1]);
    if (rc != 0) {
        ::close(fds[0]);
        // posix_spawn returns its error number, so the text comes from rc and not from errno.
        ADD_FAILURE() << "cannot start " << FAKEUPX_PATH << ": " << std::strerror(rc);
        return result;
    }
    // A grandchild may hold the pipe after the stand-in has gone.
    const bool ended = morvel::testing::readAllWithin(fds[0], result.output, "the stand-in's output pipe");
    ::close(fds[0]);
    if (!ended) {
        morvel::testing::killChild(pid);
        return result;
    }
    int status = 0;
    if (!morvel::testing::waitForChild(pid, status, "the stand-in packer")) return result;
    // One of the two applies: exit code 3 gives exitCode 3 and signal 0, an end by SIGKILL leaves
    // exitCode at -1 and sets signal to 9.
    if (WIFEXITED(status)) result.exitCode = WEXITSTATUS(status);
    if (WIFSIGNALED(status)) result.signal = WTERMSIG(status);
    return result;
}

}  // namespace fakeupx
