#include "app/command_text.h"

namespace morvel {

std::u16string quoteArgument(const std::u16string& name) {
    std::u16string out = u"\"";
    std::size_t backslashes = 0;
    for (char16_t ch : name) {
        if (ch == u'\\') {
            ++backslashes;
            continue;
        }
        // Backslashes count literally unless a quote follows them.
        out.append(ch == u'"' ? backslashes * 2 + 1 : backslashes, u'\\');
        backslashes = 0;
        out += ch;
    }
    out.append(backslashes * 2, u'\\');
    out += u'"';
    return out;
}

std::u16string commandLineArgument(const std::u16string& argument) {
    // Unquoted, a backslash is literal whatever follows, but a blank, a tab
    // or a quote would split the argument or change the next one's.
    if (!argument.empty() && argument.find_first_of(u" \t\"") == std::u16string::npos) return argument;
    return quoteArgument(argument);
}

std::u16string commandText(const std::u16string& packerPath, const PackOptions& o) {
    const bool needsQuotes = packerPath.find_first_of(u" \t\"") != std::u16string::npos;
    std::u16string text = needsQuotes ? quoteArgument(packerPath) : packerPath;
    text += u' ';

    if (o.decompress) {
        text += u"-d ";
    } else if (o.test) {
        text += u"-t ";
    } else if (o.list) {
        text += u"-l ";
    } else if (o.compressionIndex == 9) {
        text += u"--best ";
    } else if (o.compressionIndex == 10) {
        text += u"--brute ";
    } else {
        const std::string digits = std::to_string(o.compressionIndex + 1);
        text += u'-';
        text.append(digits.begin(), digits.end());
        text += u' ';
    }

    // 3 silences the output in the window itself, so the packer gets no
    // switch for it; typed text (-1) asks for nothing.
    if (o.silenceIndex == 1 || o.silenceIndex == 2) {
        text += u'-';
        text.append(static_cast<std::size_t>(o.silenceIndex), u'q');
        text += u' ';
    }
    for (const std::u16string& argument : o.extraArguments) {
        text += commandLineArgument(argument);
        text += u' ';
    }
    return text;
}

}  // namespace morvel
