/*
 * Turns settings texts into numbers and truth values by working on their digits, with no floating
 * point or locale. Both public functions rely on parseDecimal, which checks the form and splits
 * off sign, whole part and fraction. wholeNumber then rounds and checks the range, while
 * truthValue tries the two words first and otherwise looks for a nonzero digit.
 */
#include "settings/value_forms.h"

#include <string>

namespace morvel::settings {
namespace {

struct Decimal {
    bool negative = false;
    std::u16string whole;     // digits before the point, leading zeros removed
    std::u16string fraction;  // digits after it
};

bool isDigit(char16_t c) { return c >= u'0' && c <= u'9'; }

std::u16string_view trimBlanks(std::u16string_view t) {
    while (!t.empty() && (t.front() == u' ' || t.front() == u'\t')) t.remove_prefix(1);
    while (!t.empty() && (t.back() == u' ' || t.back() == u'\t')) t.remove_suffix(1);
    return t;
}

std::optional<Decimal> parseDecimal(std::u16string_view t) {
    t = trimBlanks(t);
    Decimal d;
    if (!t.empty() && (t[0] == u'+' || t[0] == u'-')) {
        d.negative = t[0] == u'-';
        t.remove_prefix(1);
    }
    std::size_t i = 0;
    while (i < t.size() && isDigit(t[i])) d.whole += t[i++];
    if (i < t.size() && t[i] == u'.') {
        ++i;
        while (i < t.size() && isDigit(t[i])) d.fraction += t[i++];
    }
    // A digit on one side of the point is enough: "5." and ".5" pass, while "." and "+" fail.
    // Leftover text, as in "1e3", fails too.
    if (i != t.size() || (d.whole.empty() && d.fraction.empty())) return std::nullopt;
    // "007" becomes "7" and "000" becomes empty, so an empty whole part means zero.
    d.whole.erase(0, d.whole.find_first_not_of(u'0') == std::u16string::npos ? d.whole.size()
                                                                            : d.whole.find_first_not_of(u'0'));
    return d;
}

}  // namespace

std::optional<std::int16_t> wholeNumber(std::u16string_view text) {
    const auto d = parseDecimal(text);
    // Six digits cannot overflow the 32-bit sum below; more are out of range anyway, leading zeros
    // being gone.
    if (!d || d->whole.size() > 6) return std::nullopt;
    std::int32_t value = 0;
    for (char16_t c : d->whole) value = value * 10 + (c - u'0');
    // Round half to even, exactly, on the digits.
    if (!d->fraction.empty()) {
        const char16_t first = d->fraction[0];
        const bool restZero = d->fraction.find_first_not_of(u'0', 1) == std::u16string::npos;
        // 2.5 stays 2, 3.5 becomes 4, and 2.501 becomes 3 because its rest is not zero.
        if (first > u'5' || (first == u'5' && (!restZero || value % 2 == 1))) ++value;
    }
    if (d->negative) value = -value;
    // Checked after rounding and sign: "-32768.5" rounds to -32768 and passes, "32767.5" rounds to
    // 32768 and fails.
    if (value < -32768 || value > 32767) return std::nullopt;
    return static_cast<std::int16_t>(value);
}

std::optional<bool> truthValue(std::u16string_view text) {
    const std::u16string_view t = trimBlanks(text);
    auto equalsIgnoringCase = [&](std::u16string_view word) {
        if (t.size() != word.size()) return false;
        for (std::size_t i = 0; i < t.size(); ++i) {
            char16_t c = t[i];
            if (c >= u'A' && c <= u'Z') c = static_cast<char16_t>(c - u'A' + u'a');
            // Only the text is folded, so word must be given in lower case.
            if (c != word[i]) return false;
        }
        return true;
    };
    if (equalsIgnoringCase(u"true")) return true;
    if (equalsIgnoringCase(u"false")) return false;
    const auto d = parseDecimal(t);
    if (!d) return std::nullopt;
    // No rounding here: "0.001" is true although wholeNumber makes it 0, and "-0.0" is false.
    return !d->whole.empty() || d->fraction.find_first_not_of(u'0') != std::u16string::npos;
}

}  // namespace morvel::settings
