#pragma once
// What the tests that kill a settings writer in mid-write share: a child
// started with its standard output on a pipe, handed back once it has
// written its ready byte there, and what the settings folder holds after
// the kill.
#include <spawn.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "child_wait.h"
#include "platform/pipe.h"

extern char** environ;

namespace morvel::testing {

inline std::string bytesOf(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// The entries beside Settings.ini: copies that a killed writer left.
inline int strayFiles(const std::string& folder) {
    int n = 0;
    for (const auto& entry : std::filesystem::directory_iterator(folder)) n += entry.path().filename() != "Settings.ini";
    return n;
}

// Starts program with args and returns once it has written one byte to
// its standard output, which it does when it is ready to be killed; its
// id, or -1 (past the deadline with a failure that names ready).
inline pid_t startWhenReady(const char* program, const std::vector<std::string>& args, const std::string& ready) {
    platform::PipeEnd readEnd, writeEnd;
    if (platform::createPipe(readEnd, writeEnd)) return -1;
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, static_cast<int>(writeEnd.native()), 1);
    std::vector<char*> argv{const_cast<char*>(program)};
    for (const std::string& arg : args) argv.push_back(const_cast<char*>(arg.c_str()));
    argv.push_back(nullptr);
    pid_t pid = -1;
    const int rc = posix_spawn(&pid, program, &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    if (rc != 0) return -1;
    writeEnd.close();
    char byte = 0;
    if (!readByteWithin(static_cast<int>(readEnd.native()), byte, ready)) {
        killChild(pid);
        return -1;
    }
    return pid;
}

}  // namespace morvel::testing
