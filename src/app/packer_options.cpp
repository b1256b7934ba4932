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
        // Backslashes read as on the command line: 2n before a quote give n
        // and the quote groups, 2n+1 give n and a literal quote, others stay.
        if (c == u'\\') {
            std::size_t end = text.find_first_not_of(u'\\', i);
            if (end == std::u16string_view::npos) end = text.size();
            const std::size_t count = end - i;
            if (end < text.size() && text[end] == u'"') {
                current.append(count / 2, u'\\');
                if (count % 2 == 1)
                    current += u'"';
                else
                    inQuotes = !inQuotes;
                i = end;
            } else {
                current.append(count, u'\\');
                i = end - 1;
            }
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
