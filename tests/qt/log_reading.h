#pragma once
// Reading the window's log back in a test: its lines with their colours, and
// the files a run touched.
#include <QTextBlock>
#include <QTextDocument>
#include <QTextEdit>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace morvel::testing {

struct LogLine {
    QString text;
    std::uint32_t colour;  // 0x00BBGGRR; 0xFFFFFFFF when a line mixes colours
};

inline std::uint32_t bgr(const QColor& c) {
    return static_cast<std::uint32_t>(c.red()) | static_cast<std::uint32_t>(c.green()) << 8 |
           static_cast<std::uint32_t>(c.blue()) << 16;
}

inline std::vector<LogLine> logLines(const QTextEdit* log) {
    std::vector<LogLine> lines;
    for (QTextBlock b = log->document()->begin(); b.isValid(); b = b.next()) {
        if (!b.next().isValid() && b.text().isEmpty()) break;  // the block after the last break
        std::uint32_t colour = bgr(b.charFormat().foreground().color());
        bool first = true;
        for (auto it = b.begin(); !it.atEnd(); ++it) {
            const std::uint32_t c = bgr(it.fragment().charFormat().foreground().color());
            if (first) colour = c;
            else if (c != colour) colour = 0xFFFFFFFF;
            first = false;
        }
        lines.push_back({b.text(), colour});
    }
    return lines;
}

inline std::string readFile(const std::filesystem::path& p) {
    std::ifstream in(p, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
}

inline void writeFile(const std::filesystem::path& p, const std::string& bytes) {
    std::ofstream(p, std::ios::binary) << bytes;
}

inline bool isPacked(const std::filesystem::path& p) { return readFile(p).rfind("MVPK\x01", 0) == 0; }

}  // namespace morvel::testing
