#pragma once
// The longest path that the packer, an ordinary program of this system, can
// open, and how a path's length is counted against it. A longer path names
// its file all the same: it is too long to be handed on, not missing.
//
// Windows: 259 characters (MAX_PATH less the ending NUL), counted in UTF-16
// units as the system counts them. The packer opens its file through the
// ANSI calls, and so does Morvel; both fail on a longer path unless long
// paths are enabled for the whole system and the program declares itself
// aware of them. (Wine 8's ANSI calls take one character more and refuse
// 261 and longer.)
//
// POSIX: PATH_MAX less the ending NUL (4095 on Linux), counted in bytes of
// the path's form in the code page; the system refuses a longer path.
#include <cstddef>
#include <string_view>

namespace morvel::platform {

struct PathLimit {
    std::size_t longest;       // the longest path the packer can be given
    std::u16string_view unit;  // what a length counts: u"characters" or u"bytes"
};

PathLimit packerPathLimit();

// path's length in the unit of packerPathLimit().
std::size_t pathLength(std::u16string_view path);

}  // namespace morvel::platform
