/*
 * Finds or replaces one value in .ini text held in memory. locate() walks the text line by line,
 * with LineReader giving the offsets and parse() classifying the line, and returns where the key's
 * value lies or where a new key line would go. findValue() cuts the value out at those offsets;
 * withValue() splices the new text in there and copies the rest through. The offsets count from
 * after the byte-order mark, so both strip it before calling locate(). withValue() does not check
 * its arguments, so canStore() has to be asked first.
 */
#include "platform/profile_text.h"

#include <cstddef>

namespace morvel::platform::profile_text {
namespace {

// LF is absent because LineReader splits at it. CR counts as a blank, so a second CR before the
// line break is trimmed like a space.
bool isBlank(char c) {
    return c == ' ' || c == '\t' || c == '\r' || c == '\v' || c == '\f';
}

std::string_view trim(std::string_view s) {
    while (!s.empty() && isBlank(s.front())) s.remove_prefix(1);
    while (!s.empty() && isBlank(s.back())) s.remove_suffix(1);
    return s;
}

char asciiLower(char c) {
    return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
}

// Only ASCII letters fold: other bytes may be parts of multi-byte
// characters, which a byte-wise fold would corrupt.
bool sameName(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i) {
        if (asciiLower(a[i]) != asciiLower(b[i])) return false;
    }
    return true;
}

struct Line {
    std::size_t begin = 0;
    std::size_t end = 0;   // before the line break
    std::size_t next = 0;  // start of the following line
    bool hasBreak = false;
};

// Steps through the lines of a text.
class LineReader {
public:
    explicit LineReader(std::string_view text) : text_(text) {}

    bool next(Line& line) {
        if (pos_ >= text_.size()) return false;
        line.begin = pos_;
        const std::size_t lf = text_.find('\n', pos_);
        line.hasBreak = lf != std::string_view::npos;
        line.next = line.hasBreak ? lf + 1 : text_.size();
        line.end = line.hasBreak ? lf : text_.size();
        // Drops one CR: "a=1\r\nb" gives end 3 and next 5. The length check keeps an empty line
        // from looking at the byte before its own start.
        if (line.end > line.begin && text_[line.end - 1] == '\r') --line.end;
        pos_ = line.next;
        return true;
    }

private:
    std::string_view text_;
    std::size_t pos_ = 0;
};

enum class Kind { Other, Section, Key };

struct Parsed {
    Kind kind = Kind::Other;
    std::string_view name;
    std::size_t valueBegin = 0;  // offset in the whole text
};

Parsed parse(std::string_view text, const Line& line) {
    const std::string_view content = text.substr(line.begin, line.end - line.begin);
    const std::string_view s = trim(content);
    Parsed p;
    if (s.empty() || s.front() == ';') return p;
    if (s.front() == '[') {
        // "[a]b] x" is named "a]b". Without a "]" the line stays Other, even if it holds "=".
        const std::size_t close = s.rfind(']');
        if (close == std::string_view::npos) return p;
        p.kind = Kind::Section;
        p.name = trim(s.substr(1, close - 1));
        return p;
    }
    const std::size_t eq = content.find('=');
    if (eq == std::string_view::npos) return p;
    p.kind = Kind::Key;
    p.name = trim(content.substr(0, eq));
    // The blanks skipped here stay outside the value, so a write keeps them: for "k =  v" starting
    // at offset 10, valueBegin is 15. When nothing but blanks follows, it stops at the line's end,
    // which makes the value empty.
    std::size_t v = eq + 1;
    while (v < content.size() && isBlank(content[v])) ++v;
    p.valueBegin = line.begin + v;
    return p;
}

// The value offsets mean something only with keyFound; the insert fields serve when the section
// was found without the key.
struct Location {
    bool sectionFound = false;
    bool keyFound = false;
    std::size_t valueBegin = 0;
    std::size_t valueEnd = 0;
    std::size_t insertAt = 0;  // where a new key line of the section goes
    bool insertNeedsBreak = false;
};

Location locate(std::string_view text, std::string_view section, std::string_view key) {
    Location loc;
    LineReader lines(text);
    Line line;
    bool inSection = false;
    while (lines.next(line)) {
        const Parsed p = parse(text, line);
        if (p.kind == Kind::Section) {
            // Only the first section of the name counts, as on Windows.
            if (inSection) break;
            if (sameName(p.name, section)) {
                inSection = true;
                loc.sectionFound = true;
                loc.insertAt = line.next;
                loc.insertNeedsBreak = !line.hasBreak;
            }
        } else if (p.kind == Kind::Key && inSection) {
            if (sameName(p.name, key)) {
                loc.keyFound = true;
                loc.valueBegin = p.valueBegin;
                loc.valueEnd = line.end;
                return loc;
            }
            // Moves past key lines only, so a new key lands before blank lines or comments that
            // close the section: in "[a]\nx=1\n\n[b]\n" it goes in at offset 8.
            loc.insertAt = line.next;
            loc.insertNeedsBreak = !line.hasBreak;
        }
    }
    return loc;
}

std::string_view unquote(std::string_view v) {
    // The size check keeps a lone quote from counting as both ends. Blanks inside the quotes
    // survive, since nothing trims the result again.
    if (v.size() >= 2 && (v.front() == '"' || v.front() == '\'') && v.back() == v.front()) {
        return v.substr(1, v.size() - 2);
    }
    return v;
}

// A value the reader would change on its way back: blanks at its ends, or
// a pair of matching quotes around it.
bool readsBackChanged(std::string_view v) {
    return (!v.empty() && (isBlank(v.front()) || isBlank(v.back()))) || unquote(v).size() != v.size();
}

bool hasLineBreakOrNul(std::string_view s) {
    // The length is given because the literal starts with a NUL and would otherwise count as
    // empty.
    return s.find_first_of(std::string_view("\0\r\n", 3)) != std::string_view::npos;
}

bool isCleanName(std::string_view name) {
    // parse() trims the names it reads, so a name with outer blanks would not be found again.
    return !name.empty() && !hasLineBreakOrNul(name) && trim(name).size() == name.size();
}

}  // namespace

std::string_view withoutMark(std::string_view text) {
    return text.starts_with(kUtf8Mark) ? text.substr(kUtf8Mark.size()) : text;
}

std::optional<std::string> findValue(std::string_view text, std::string_view section, std::string_view key) {
    text = withoutMark(text);
    const Location loc = locate(text, section, key);
    if (!loc.keyFound) return std::nullopt;
    return std::string(unquote(trim(text.substr(loc.valueBegin, loc.valueEnd - loc.valueBegin))));
}

std::string withValue(std::string_view text, std::string_view section, std::string_view key,
                      std::string_view value) {
    // The mark stays in front of everything, a new first section included.
    const std::string_view mark = text.substr(0, text.size() - withoutMark(text).size());
    text.remove_prefix(mark.size());
    const Location loc = locate(text, section, key);
    // In one more pair of quotes, which the reader drops, such a value
    // reads back as it was.
    std::string quoted;
    if (readsBackChanged(value)) {
        quoted = "\"" + std::string(value) + "\"";
        // From here value points into quoted, which must therefore outlive the last append.
        value = quoted;
    }
    std::string out(mark);
    out.reserve(mark.size() + text.size() + section.size() + key.size() + value.size() + 8);
    if (loc.keyFound) {
        // Resuming at valueEnd drops blanks that trailed the old value but keeps the line's own
        // break.
        out.append(text.substr(0, loc.valueBegin)).append(value).append(text.substr(loc.valueEnd));
        return out;
    }
    const auto appendKeyLine = [&] { out.append(key).append("=").append(value).append("\r\n"); };
    if (loc.sectionFound) {
        out.append(text.substr(0, loc.insertAt));
        if (loc.insertNeedsBreak) out.append("\r\n");
        appendKeyLine();
        out.append(text.substr(loc.insertAt));
        return out;
    }
    out.append(text);
    // Without this break the new "[" would join an unfinished last line and open no section.
    if (!text.empty() && text.back() != '\n') out.append("\r\n");
    out.append("[").append(section).append("]\r\n");
    appendKeyLine();
    return out;
}

// A key "[x" with the value "1]" would be written as "[x=1]" and read as a section, and ";x" as a
// comment. isCleanName() has to run before key.front(), because it rules out an empty key.
bool canStore(std::string_view section, std::string_view key, std::string_view value) {
    return isCleanName(section) && isCleanName(key) && key.find('=') == std::string_view::npos &&
           key.front() != '[' && key.front() != ';' && !hasLineBreakOrNul(value);
}

}  // namespace morvel::platform::profile_text
