#include "files/copies_left_out.h"

#include <optional>
#include <unordered_map>

#include "files/packer_temporary.h"

namespace morvel {
namespace {

// Names another name is a copy of, each with whether it stands in the folder.
using Owners = std::unordered_map<std::u16string_view, bool>;

char16_t asciiLower(char16_t c) { return c >= u'A' && c <= u'Z' ? static_cast<char16_t>(c - u'A' + u'a') : c; }

bool endsWithFolded(std::u16string_view name, std::u16string_view tail) {
    if (name.size() < tail.size()) return false;
    const std::u16string_view end = name.substr(name.size() - tail.size());
    for (std::size_t i = 0; i < tail.size(); ++i) {
        if (asciiLower(end[i]) != tail[i]) return false;
    }
    return true;
}

bool allDigits(std::u16string_view text) {
    for (char16_t c : text) {
        if (c < u'0' || c > u'9') return false;
    }
    return !text.empty();
}

// NAME when name is NAME.bak or NAME.bak.N; bak is ".bak" as the keys
// spell it.
std::optional<std::u16string_view> backupOf(std::u16string_view name, std::u16string_view bak) {
    const std::size_t dot = name.rfind(u'.');
    if (dot != std::u16string_view::npos && allDigits(name.substr(dot + 1))) name = name.substr(0, dot);
    if (name.size() <= bak.size() || !name.ends_with(bak)) return std::nullopt;
    return name.substr(0, name.size() - bak.size());
}

// Whether the name may be of either shape, whatever the comparison of
// names: ASCII letters without case, any number after the last dot. Cheap,
// so that most folders never build the maps.
bool mayBeCopy(std::u16string_view name) {
    if (endsWithFolded(name, u".upx") || endsWithFolded(name, u".bak")) return true;
    const std::size_t dot = name.rfind(u'.');
    return dot != std::u16string_view::npos && allDigits(name.substr(dot + 1));
}

}  // namespace

std::vector<bool> copiesLeftOut(const std::vector<std::u16string>& names, NameKey key) {
    std::vector<bool> leftOut(names.size(), false);
    bool any = false;
    for (const std::u16string& name : names) {
        if (mayBeCopy(name)) {
            any = true;
            break;
        }
    }
    if (!any) return leftOut;

    const std::u16string upx = key(kPackerTemporaryExtension), bak = key(u".bak");
    std::vector<std::u16string> keys;
    keys.reserve(names.size());
    for (const std::u16string& name : names) keys.push_back(key(name));
    // The files the copies would belong to, then whether each stands here:
    // the maps hold only what the copies ask for, however large the folder.
    Owners files, stems;
    for (const std::u16string& k : keys) {
        if (const auto name = backupOf(k, bak)) files.emplace(*name, false);
        if (const auto stem = packerTemporaryStem(k, upx)) stems.emplace(*stem, false);
    }
    for (const std::u16string& k : keys) {
        if (const auto it = files.find(k); it != files.end()) it->second = true;
        if (packerTemporaryStem(k, upx)) continue;
        if (const auto it = stems.find(packerStem(k)); it != stems.end()) it->second = true;
    }
    const auto stands = [](const Owners& owners, const std::optional<std::u16string_view>& name) {
        if (!name) return false;
        const auto it = owners.find(*name);
        return it != owners.end() && it->second;
    };
    for (std::size_t i = 0; i < keys.size(); ++i) {
        leftOut[i] = stands(files, backupOf(keys[i], bak)) || stands(stems, packerTemporaryStem(keys[i], upx));
    }
    return leftOut;
}

}  // namespace morvel
