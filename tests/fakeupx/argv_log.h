#pragma once
// The argument log of FAKEUPX_ARGV_LOG, shared by the stand-in (writer) and
// the tests (reader). One record per run:
//   decimal argc, then for each argv[i], i >= 1: ' ', the decimal byte
//   length, ':' and the bytes as they are; then '\n'.
// The lengths make every byte of an argument unambiguous, blanks, quotes,
// line breaks and bytes that are not UTF-8 included.
#include <cstddef>
#include <fstream>
#include <iterator>
#include <stdexcept>
#include <string>
#include <vector>

namespace fakeupx {

inline std::string formatArgvRecord(int argc, const char* const* argv) {
    std::string record = std::to_string(argc);
    for (int i = 1; i < argc; ++i) {
        const std::string arg(argv[i]);
        record += ' ' + std::to_string(arg.size()) + ':' + arg;
    }
    record += '\n';
    return record;
}

// Each record's arguments argv[1..]; an absent log gives no records. A log
// that does not follow the format throws std::runtime_error, so a fault in
// the writer cannot pass as a short log.
inline std::vector<std::vector<std::string>> readArgvLog(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) return {};
    const std::string log((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    std::size_t at = 0;
    auto bad = [&](const char* what) {
        return std::runtime_error("argv log " + path + ", byte " + std::to_string(at) + ": " + what);
    };
    auto number = [&](char end) {
        std::size_t value = 0;
        const std::size_t start = at;
        while (at < log.size() && log[at] >= '0' && log[at] <= '9') {
            value = value * 10 + static_cast<std::size_t>(log[at++] - '0');
        }
        if (at == start || at >= log.size() || log[at] != end) throw bad("bad number");
        return value;
    };
    std::vector<std::vector<std::string>> records;
    while (at < log.size()) {
        std::size_t argc = 0;
        // The count is followed by ' ' when there are arguments, else '\n'.
        const std::size_t start = at;
        while (at < log.size() && log[at] >= '0' && log[at] <= '9') {
            argc = argc * 10 + static_cast<std::size_t>(log[at++] - '0');
        }
        if (at == start || argc == 0) throw bad("bad argument count");
        std::vector<std::string> args;
        for (std::size_t i = 1; i < argc; ++i) {
            if (at >= log.size() || log[at] != ' ') throw bad("missing blank");
            ++at;
            const std::size_t length = number(':');
            ++at;
            if (log.size() - at < length) throw bad("argument cut short");
            args.push_back(log.substr(at, length));
            at += length;
        }
        if (at >= log.size() || log[at] != '\n') throw bad("missing record end");
        ++at;
        records.push_back(std::move(args));
    }
    return records;
}

}  // namespace fakeupx
