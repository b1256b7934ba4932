#include "files/copies_left_out.h"

#include <bitset>
#include <optional>
#include <unordered_map>

#include "files/packer_temporary.h"

namespace morvel {
namespace {

// Names another name is a copy of, each with whether it stands in the folder.
using Owners = std::unordered_map<std::u16string_view, bool>;

// What of one stem's temporaries stands in the folder. The packer takes
// STEM.upx first, STEM.000 only when that is taken, STEM.001 when .000 is
// taken as well, and so on: STEM.NNN is one of its own only with STEM.upx
// and every lower number beside it.
struct Temporaries {
    bool owner = false;  // a file whose temporary these would be
    bool upx = false;
    std::bitset<kPackerTemporaryNumbers> numbers;
    std::size_t run = 0;  // how many numbers from 000 on stand, none missing between
};

// The number of STEM.NNN, or -1 for STEM.upx; name has the temporary's shape.
int temporaryNumber(std::u16string_view name, std::u16string_view upx) {
    if (name.ends_with(upx)) return -1;
    const std::u16string_view digits = name.substr(name.size() - 3);
    return (digits[0] - u'0') * 100 + (digits[1] - u'0') * 10 + (digits[2] - u'0');
}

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
    Owners files;
    std::unordered_map<std::u16string_view, Temporaries> stems;
    for (const std::u16string& k : keys) {
        if (const auto name = backupOf(k, bak)) files.emplace(*name, false);
        if (const auto stem = packerTemporaryStem(k, upx)) {
            Temporaries& t = stems[*stem];
            const int number = temporaryNumber(k, upx);
            if (number < 0) t.upx = true;
            else t.numbers.set(static_cast<std::size_t>(number));
        }
    }
    for (const std::u16string& k : keys) {
        if (const auto it = files.find(k); it != files.end()) it->second = true;
        if (packerTemporaryStem(k, upx)) continue;
        if (const auto it = stems.find(packerStem(k)); it != stems.end()) it->second.owner = true;
    }
    for (auto& [stem, t] : stems) {
        while (t.run < t.numbers.size() && t.numbers[t.run]) ++t.run;
    }
    const auto isBackup = [&](const std::u16string& k) {
        const auto name = backupOf(k, bak);
        if (!name) return false;
        const auto it = files.find(*name);
        return it != files.end() && it->second;
    };
    const auto isTemporary = [&](const std::u16string& k) {
        const auto stem = packerTemporaryStem(k, upx);
        if (!stem) return false;
        const Temporaries& t = stems.at(*stem);
        if (!t.owner || !t.upx) return false;
        const int number = temporaryNumber(k, upx);
        return number < 0 || static_cast<std::size_t>(number) < t.run;
    };
    for (std::size_t i = 0; i < keys.size(); ++i) leftOut[i] = isBackup(keys[i]) || isTemporary(keys[i]);
    return leftOut;
}

}  // namespace morvel
