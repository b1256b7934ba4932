#pragma once
// A new file written beside its target under a hidden name, so that a
// folder walk running meanwhile never lists it: removed on every way out
// unless it became the target.
#include <unistd.h>

#include <optional>
#include <string>
#include <utility>

namespace morvel::platform {

class TemporaryFile {
public:
    explicit TemporaryFile(std::string path) : path_(std::move(path)) {}
    TemporaryFile(const TemporaryFile&) = delete;
    TemporaryFile& operator=(const TemporaryFile&) = delete;
    ~TemporaryFile() {
        if (!kept_) ::unlink(path_.c_str());
    }
    const std::string& path() const { return path_; }
    // The name, for a maker that fills in the last six characters.
    std::string& name() { return path_; }
    void keep() { kept_ = true; }

private:
    std::string path_;
    bool kept_ = false;
};

// The pattern of the temporary's name beside target, its last six
// characters "XXXXXX"; none when target names no file (it ends in a
// slash). The name is cut so that the suffix cannot push it past the name
// limit.
inline std::optional<std::string> temporaryPatternBeside(const std::string& target) {
    const std::size_t slash = target.rfind('/');
    const std::string folder = slash == std::string::npos ? "" : target.substr(0, slash + 1);
    const std::string name = slash == std::string::npos ? target : target.substr(slash + 1);
    if (name.empty()) return std::nullopt;
    return folder + "." + name.substr(0, 200) + ".XXXXXX";
}

}  // namespace morvel::platform
