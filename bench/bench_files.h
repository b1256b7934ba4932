#pragma once
// What the batch benches share: the files a batch packs, and medians.
#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace morvel::bench {

// count files of 16 KB of text in dir, made afresh.
inline std::vector<std::filesystem::path> makeFiles(const std::filesystem::path& dir, int count) {
    std::filesystem::remove_all(dir);
    std::filesystem::create_directories(dir);
    std::vector<std::filesystem::path> files;
    for (int f = 0; f < count; ++f) {
        std::string bytes;
        for (int i = 0; i < 16 * 1024; ++i) bytes += static_cast<char>("packer bench text "[(i * (f + 3)) % 18]);
        files.push_back(dir / ("file" + std::to_string(f) + ".bin"));
        std::ofstream(files.back(), std::ios::binary) << bytes;
    }
    return files;
}

// A positive whole number from the environment, else the fallback.
inline int envNumber(const char* name, int fallback) {
    const char* text = std::getenv(name);
    return text && std::atoi(text) > 0 ? std::atoi(text) : fallback;
}

inline double median(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    return v.empty() ? 0 : v[v.size() / 2];
}

}  // namespace morvel::bench
