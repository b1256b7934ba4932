// Runs a fuzz target without libFuzzer (a compiler without it): every seed
// first, then seeded random mutations of the seeds for a bounded time, so
// the same command finds the same inputs again.
//
//   <target> [--seconds N] [--runs N] [--seed N] SEEDS_FOLDER...
//
// An input that breaks the target ends the process; it is then in
// fuzz-failure.bin in the current folder.
#include <fcntl.h>
#include <signal.h>
#include <unistd.h>

#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <random>
#include <string>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size);

namespace {

using Input = std::vector<std::uint8_t>;

// The input being tried, for the crash handler.
const Input* current = nullptr;

void keepFailingInput(int signal) {
    if (current) {
        const int fd = ::open("fuzz-failure.bin", O_WRONLY | O_CREAT | O_TRUNC, 0644);
        if (fd >= 0) {
            [[maybe_unused]] const ssize_t n = ::write(fd, current->data(), current->size());
            ::close(fd);
        }
        static const char note[] = "fuzz driver: the failing input is in fuzz-failure.bin\n";
        [[maybe_unused]] const ssize_t m = ::write(2, note, sizeof note - 1);
    }
    ::signal(signal, SIG_DFL);
    ::raise(signal);
}

void run(const Input& input) {
    current = &input;
    LLVMFuzzerTestOneInput(input.data(), input.size());
    current = nullptr;
}

// Pieces of settings files, spliced in by the mutator; the empty one stands
// for a NUL byte.
const char* const kPieces[] = {"[General]", "[Portable]", "[Portable alpha]", "Portable=", "Path=", "PortablePath=",
                               "PortableDrive=", "Subfolders=", "Backups=", "Compression=", "CompressionLevel=",
                               "SilenceLevel=", "True", "False", "-1", "2", "32767", "32768", "0.5", "2.5",
                               "\r\n", "\n", "\r", "=", ";", "\"", "'", " ", "\t", ""};

Input mutate(const Input& seed, const std::vector<Input>& seeds, std::mt19937& random) {
    Input m = seed;
    const auto below = [&](std::size_t n) { return n == 0 ? 0 : std::uniform_int_distribution<std::size_t>(0, n - 1)(random); };
    const int steps = 1 + static_cast<int>(below(8));
    for (int s = 0; s < steps; ++s) {
        switch (below(7)) {
            case 0:  // flip a bit
                if (!m.empty()) m[below(m.size())] ^= static_cast<std::uint8_t>(1u << below(8));
                break;
            case 1:  // a random byte in
                m.insert(m.begin() + static_cast<std::ptrdiff_t>(below(m.size() + 1)),
                         static_cast<std::uint8_t>(below(256)));
                break;
            case 2:  // a run out
                if (!m.empty()) {
                    const std::size_t at = below(m.size());
                    const std::size_t n = 1 + below(std::min<std::size_t>(32, m.size() - at));
                    m.erase(m.begin() + static_cast<std::ptrdiff_t>(at), m.begin() + static_cast<std::ptrdiff_t>(at + n));
                }
                break;
            case 3: {  // a known piece in
                const char* piece = kPieces[below(std::size(kPieces))];
                const std::size_t n = *piece ? std::strlen(piece) : 1;
                m.insert(m.begin() + static_cast<std::ptrdiff_t>(below(m.size() + 1)), piece, piece + n);
                break;
            }
            case 4:  // a run repeated
                if (!m.empty()) {
                    const std::size_t at = below(m.size());
                    const Input run(m.begin() + static_cast<std::ptrdiff_t>(at),
                                    m.begin() + static_cast<std::ptrdiff_t>(at + 1 + below(std::min<std::size_t>(64, m.size() - at))));
                    for (std::size_t k = 0, times = 1 + below(4); k < times; ++k)
                        m.insert(m.begin() + static_cast<std::ptrdiff_t>(at), run.begin(), run.end());
                }
                break;
            case 5: {  // the tail of another seed
                const Input& other = seeds[below(seeds.size())];
                const std::size_t cut = below(m.size() + 1);
                m.resize(cut);
                m.insert(m.end(), other.begin() + static_cast<std::ptrdiff_t>(below(other.size() + 1)), other.end());
                break;
            }
            default:  // cut short, as a truncated file is
                m.resize(below(m.size() + 1));
                break;
        }
    }
    if (m.size() > 65536) m.resize(65536);
    return m;
}

}  // namespace

int main(int argc, char** argv) {
    double seconds = 10;
    long runs = -1;
    unsigned seed = 20240611;
    std::vector<Input> seeds;
    for (int i = 1; i < argc; ++i) {
        const std::string a = argv[i];
        if (a == "--seconds" && i + 1 < argc) seconds = std::atof(argv[++i]);
        else if (a == "--runs" && i + 1 < argc) runs = std::atol(argv[++i]);
        else if (a == "--seed" && i + 1 < argc) seed = static_cast<unsigned>(std::atol(argv[++i]));
        else if (std::filesystem::is_directory(a)) {
            for (const auto& entry : std::filesystem::directory_iterator(a)) {
                std::ifstream in(entry.path(), std::ios::binary);
                seeds.emplace_back(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
            }
        } else {
            std::ifstream in(a, std::ios::binary);
            if (!in) {
                std::fprintf(stderr, "usage: %s [--seconds N] [--runs N] [--seed N] SEEDS...\n", argv[0]);
                return 2;
            }
            seeds.emplace_back(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
        }
    }
    if (seeds.empty()) seeds.emplace_back();
    for (int s : {SIGABRT, SIGSEGV, SIGBUS, SIGFPE, SIGILL}) ::signal(s, keepFailingInput);

    for (const Input& s : seeds) run(s);
    std::mt19937 random(seed);
    const auto until = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
    long done = 0;
    while ((runs < 0 || done < runs) && std::chrono::steady_clock::now() < until) {
        run(mutate(seeds[random() % seeds.size()], seeds, random));
        ++done;
    }
    std::printf("%zu seeds and %ld mutations run, seed %u: no property broken\n", seeds.size(), done, seed);
    return 0;
}
