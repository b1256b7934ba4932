/*
 * Counts a path in code-page bytes, so one character may count more than once.
 */
#include "platform/path_limit.h"

#include <climits>

#include "platform/codepage.h"

namespace morvel::platform {

PathLimit packerPathLimit() { return {PATH_MAX - 1, u"bytes"}; }

std::size_t pathLength(std::u16string_view path) { return toAnsi(path).size(); }

}  // namespace morvel::platform
