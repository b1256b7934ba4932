/*
 * Counts UTF-16 units, so a character stored as a surrogate pair counts twice.
 */
#include "platform/path_limit.h"

#include <windows.h>

namespace morvel::platform {

PathLimit packerPathLimit() { return {MAX_PATH - 1, u"characters"}; }

std::size_t pathLength(std::u16string_view path) { return path.size(); }

}  // namespace morvel::platform
