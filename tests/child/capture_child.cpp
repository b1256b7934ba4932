// A child for the capture tests. Runs its arguments as a little script, in
// order:
//   out TEXT        write TEXT to stdout          err TEXT   ... to stderr
//   hex HEX         write the bytes given in hex
//   pattern N       write N bytes of a fixed pattern (byte i = (i*131+7)%256)
//   sleep MS        sleep
//   grandchild MS   fork a grandchild that holds stdout open for MS ms,
//                   then writes " and the grandchild lets go"
//   spawn MS        the same, and write the grandchild's id and a blank
//   flood           write lines to stdout for ever
//   ignore N        ignore signal N from here on
//   pwd             write the working folder
//   fds             write how many descriptors are open (from /proc/self/fd)
//   signal N        raise signal N
//   exit N          exit with code N (default at the end: 0)
#include <dirent.h>
#include <signal.h>
#include <unistd.h>

#include <chrono>
#include <climits>
#include <cstdlib>
#include <string>
#include <thread>

namespace {

void writeAll(int fd, const std::string& s) {
    size_t done = 0;
    while (done < s.size()) {
        ssize_t n = ::write(fd, s.data() + done, s.size() - done);
        if (n <= 0) std::_Exit(99);
        done += static_cast<size_t>(n);
    }
}

int openDescriptors() {
    int count = 0;
    if (DIR* d = ::opendir("/proc/self/fd")) {
        while (dirent* e = ::readdir(d)) {
            if (e->d_name[0] != '.') ++count;
        }
        ::closedir(d);
    }
    return count - 1;  // the listing's own descriptor
}

void sleepMs(long ms) { std::this_thread::sleep_for(std::chrono::milliseconds(ms)); }

}  // namespace

int main(int argc, char** argv) {
    for (int i = 1; i < argc; ++i) {
        const std::string cmd = argv[i];
        const std::string arg = i + 1 < argc ? argv[i + 1] : "";
        if (cmd == "out") {
            writeAll(1, arg), ++i;
        } else if (cmd == "err") {
            writeAll(2, arg), ++i;
        } else if (cmd == "hex") {
            std::string bytes;
            for (size_t k = 0; k + 1 < arg.size(); k += 2) bytes.push_back(static_cast<char>(std::stoi(arg.substr(k, 2), nullptr, 16)));
            writeAll(1, bytes), ++i;
        } else if (cmd == "pattern") {
            const long n = std::atol(arg.c_str());
            std::string bytes(static_cast<size_t>(n), '\0');
            for (long k = 0; k < n; ++k) bytes[static_cast<size_t>(k)] = static_cast<char>((k * 131 + 7) % 256);
            writeAll(1, bytes), ++i;
        } else if (cmd == "sleep") {
            sleepMs(std::atol(arg.c_str())), ++i;
        } else if (cmd == "grandchild") {
            const long ms = std::atol(arg.c_str());
            if (::fork() == 0) {
                sleepMs(ms);
                writeAll(1, " and the grandchild lets go");
                std::_Exit(0);
            }
            ++i;
        } else if (cmd == "spawn") {
            const long ms = std::atol(arg.c_str());
            const pid_t pid = ::fork();
            if (pid == 0) {
                sleepMs(ms);
                std::_Exit(0);
            }
            writeAll(1, std::to_string(pid) + " "), ++i;
        } else if (cmd == "flood") {
            for (;;) writeAll(1, "flooding the pipe with line after line\n");
        } else if (cmd == "ignore") {
            ::signal(std::atoi(arg.c_str()), SIG_IGN);
            ++i;
        } else if (cmd == "pwd") {
            char buf[PATH_MAX];
            writeAll(1, ::getcwd(buf, sizeof buf) ? buf : "?");
        } else if (cmd == "fds") {
            writeAll(1, std::to_string(openDescriptors()));
        } else if (cmd == "signal") {
            ::raise(std::atoi(arg.c_str()));
            ++i;
        } else if (cmd == "exit") {
            std::_Exit(std::atoi(arg.c_str()));
        } else {
            writeAll(2, "capture_child: unknown command " + cmd + "\n");
            return 98;
        }
    }
    return 0;
}
