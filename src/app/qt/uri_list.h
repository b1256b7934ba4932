#pragma once
// File names out of a drop's "text/uri-list" data.
#include <QByteArray>
#include <string>
#include <vector>

namespace morvel::qt {

// The local files of a uri-list, in its order: "file:" URLs whose host is
// empty, "localhost" or this machine, percent-decoded to the name's bytes
// and read as ANSI text, so a name that is not valid UTF-8 survives to the
// byte. Comment lines, other schemes and other hosts are left out.
// (QUrl::toLocalFile would replace such bytes with U+FFFD.)
std::vector<std::u16string> localFileNamesFromUriList(const QByteArray& uriList);

}  // namespace morvel::qt
