/*
 * Takes a uri-list apart line by line, working on bytes: each line is trimmed, its scheme and host
 * are checked, and only then is its path decoded and turned into program text.
 */
#include "app/qt/uri_list.h"

#include <QByteArrayList>
#include <QString>
#include <QSysInfo>
#include <string_view>

#include "platform/codepage.h"

namespace morvel::qt {
namespace {

bool isLocalHost(const QByteArray& host) {
    if (host.isEmpty() || host.compare("localhost", Qt::CaseInsensitive) == 0) return true;
    return host.compare(QSysInfo::machineHostName().toUtf8(), Qt::CaseInsensitive) == 0;
}

// The path bytes of one URL line, still percent-encoded; empty when the line
// names no local file.
QByteArray localPathOf(const QByteArray& line) {
    const QByteArray scheme("file:");
    if (line.left(scheme.size()).toLower() != scheme) return {};
    QByteArray rest = line.mid(scheme.size());
    if (rest.startsWith("//")) {
        // For "//localhost/a%20b" slash is 11, the host is the 9 bytes from 2, and "/a%20b"
        // remains. For "///tmp" slash is 2 and the host is empty, which counts as local.
        const qsizetype slash = rest.indexOf('/', 2);
        if (slash < 0 || !isLocalHost(rest.mid(2, slash - 2))) return {};
        rest = rest.mid(slash);
    }
    return rest.startsWith('/') ? rest : QByteArray();
}

}  // namespace

std::vector<std::u16string> localFileNamesFromUriList(const QByteArray& uriList) {
    std::vector<std::u16string> names;
    for (const QByteArray& rawLine : uriList.split('\n')) {
        // Trimming also takes off the CR of a CR LF line end.
        const QByteArray line = rawLine.trimmed();
        if (line.isEmpty() || line.startsWith('#')) continue;
        const QByteArray path = localPathOf(line);
        if (path.isEmpty()) continue;
        // Decoded after the split, so an encoded line break in a name cannot cut it in two.
        const QByteArray bytes = QByteArray::fromPercentEncoding(path);
        names.push_back(platform::fromAnsi(std::string_view(bytes.constData(), static_cast<size_t>(bytes.size()))));
    }
    return names;
}

}  // namespace morvel::qt
