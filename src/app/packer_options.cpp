#include "app/packer_options.h"

#include "platform/codepage.h"

namespace morvel {

std::optional<std::vector<std::u16string>> splitPackerOptions(std::u16string_view text) {
    std::vector<std::u16string> options;
    std::u16string current;
    bool inOption = false;  // a pair of quotes alone still makes an option
    bool inQuotes = false;
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char16_t c = text[i];
        if ((c == u' ' || c == u'\t') && !inQuotes) {
            if (inOption) options.push_back(std::move(current));
            current.clear();
            inOption = false;
            continue;
        }
        inOption = true;
        if (c == u'\\' && i + 1 < text.size() && text[i + 1] == u'"') {
            current += u'"';
            ++i;
        } else if (c == u'"') {
            inQuotes = !inQuotes;
        } else {
            current += c;
        }
    }
    if (inQuotes) return std::nullopt;
    if (inOption) options.push_back(std::move(current));
    return options;
}

std::optional<std::u16string> packerOptionsRefusal(const std::u16string& text) {
    const std::u16string start = u"The packer options \"" + text + u"\" cannot be used - ";
    if (!splitPackerOptions(text)) return start + u"a quote is not closed";
    if (!platform::ansiHoldsExactly(text)) return start + u"the system's code page cannot hold them";
    return std::nullopt;
}

}  // namespace morvel
