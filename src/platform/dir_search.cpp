#include "platform/dir_search.h"

#include <algorithm>
#include <cstdint>
#include <exception>
#include <string_view>
#include <utility>

#include "platform/codepage.h"
#include "platform/dir_search_state.h"

namespace morvel::platform {
namespace search {
namespace {

struct State {
    std::vector<Entry> entries;
    std::vector<UnreachableEntry> unreachable;
    std::size_t next = 0;
    bool lastWasDirectory = false;
};

State& theSearch() {
    static State state;
    return state;
}

// To upper case, as the Windows file system compares names: "_" and "[",
// which lie between the capitals and the small letters, come after "Z".
unsigned char foldAscii(unsigned char b) {
    return (b >= 'a' && b <= 'z') ? static_cast<unsigned char>(b - 'a' + 'A') : b;
}

// Case-insensitive for ASCII letters (folded to upper case), ties broken by
// bytes.
bool reportedBefore(std::string_view a, std::string_view b) {
    const std::size_t common = std::min(a.size(), b.size());
    for (std::size_t i = 0; i < common; ++i) {
        const unsigned char x = foldAscii(a[i]), y = foldAscii(b[i]);
        if (x != y) return x < y;
    }
    if (a.size() != b.size()) return a.size() < b.size();
    return a < b;  // bytes as unsigned char
}

// The first eight folded bytes as one number, so that most comparisons of a
// sort are one integer comparison; folding inside every comparison made the
// sort the largest cost of a walk over a big tree. Names hold no NUL, so the
// zero padding of a short name orders it before the longer names it begins.
std::uint64_t sortHead(std::string_view name) {
    std::uint64_t head = 0;
    for (std::size_t i = 0; i < 8; ++i) {
        head = (head << 8) | (i < name.size() ? foldAscii(name[i]) : 0u);
    }
    return head;
}

}  // namespace

void sortForReport(std::vector<Entry>& entries) {
    struct Key {
        std::uint64_t head;
        std::uint32_t index;
    };
    std::vector<Key> keys;
    keys.reserve(entries.size());
    for (std::size_t i = 0; i < entries.size(); ++i) {
        keys.push_back({sortHead(entries[i].name), static_cast<std::uint32_t>(i)});
    }
    std::sort(keys.begin(), keys.end(), [&](const Key& a, const Key& b) {
        if (a.head != b.head) return a.head < b.head;
        return reportedBefore(entries[a.index].name, entries[b.index].name);
    });
    std::vector<Entry> sorted;
    sorted.reserve(entries.size());
    for (const Key& key : keys) sorted.push_back(std::move(entries[key.index]));
    entries = std::move(sorted);
}

void clear() { theSearch() = State{}; }

std::u16string begin(std::vector<Entry> entries, std::vector<UnreachableEntry> unreachable) {
    std::sort(unreachable.begin(), unreachable.end(),
              [](const UnreachableEntry& a, const UnreachableEntry& b) { return a.name < b.name; });
    theSearch() = State{std::move(entries), std::move(unreachable)};
    return dirNext();
}

}  // namespace search

std::u16string dirNext() {
    search::State& state = search::theSearch();
    state.lastWasDirectory = false;
    if (state.next >= state.entries.size()) return u"";
    try {
        const search::Entry& entry = state.entries[state.next++];
        std::u16string name = fromAnsi(entry.name);
        state.lastWasDirectory = entry.directory;
        return name;
    } catch (const std::exception&) {
        // Out of memory: the search ends here, as after a read error.
        search::clear();
        return u"";
    }
}

bool dirReportedDirectory() { return search::theSearch().lastWasDirectory; }

const std::vector<UnreachableEntry>& dirUnreachable() { return search::theSearch().unreachable; }

}  // namespace morvel::platform
