/*
 * Settles on one entry of a combo box, or on none when the input names no valid one: one function
 * serves the box as it stands, the other an index read from the settings. Typed text is compared
 * without outer spaces and tabs, folding only A to Z.
 */
#include "app/list_entry.h"

#include "settings/value_forms.h"

namespace morvel {
namespace {

std::u16string_view trimmed(std::u16string_view s) {
    const auto blank = [](char16_t c) { return c == u' ' || c == u'\t'; };
    while (!s.empty() && blank(s.front())) s.remove_prefix(1);
    while (!s.empty() && blank(s.back())) s.remove_suffix(1);
    return s;
}

char16_t lower(char16_t c) { return c >= u'A' && c <= u'Z' ? static_cast<char16_t>(c - u'A' + u'a') : c; }

bool sameText(std::u16string_view a, std::u16string_view b) {
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i) {
        if (lower(a[i]) != lower(b[i])) return false;
    }
    return true;
}

}  // namespace

std::optional<std::int16_t> chosenEntryIndex(std::int16_t listIndex, std::u16string_view typed,
                                             const std::vector<std::u16string>& entries) {
    if (listIndex >= 0) {
        if (static_cast<std::size_t>(listIndex) < entries.size()) return listIndex;
        return std::nullopt;
    }
    if (listIndex != -1) return std::nullopt;
    const std::u16string_view wanted = trimmed(typed);
    if (wanted.empty()) return std::nullopt;
    // The bound of 32767 keeps the cast to a 16-bit index exact; of equal entries the first wins.
    // Typed " best " finds "Best", index 9 of the compression list.
    for (std::size_t i = 0; i < entries.size() && i <= 32767; ++i) {
        if (sameText(trimmed(entries[i]), wanted)) return static_cast<std::int16_t>(i);
    }
    return std::nullopt;
}

std::optional<std::int16_t> savedEntryIndex(std::u16string_view saved, std::int32_t entryCount,
                                            std::int16_t firstStart) {
    const std::optional<std::int16_t> n = settings::wholeNumber(saved);
    // Must come before the range check, which would refuse -1 as negative. With 11 entries, 10 is
    // accepted and 11 is not.
    if (n == -1) return firstStart;
    if (!n || *n < 0 || *n >= entryCount) return std::nullopt;
    return n;
}

}  // namespace morvel
