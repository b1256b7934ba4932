/*
 * Returns the name unchanged, so "A.txt" and "a.txt" keep different keys.
 */
#include "platform/file_name_key.h"

namespace morvel::platform {

std::u16string fileNameKey(std::u16string_view name) { return std::u16string(name); }

}  // namespace morvel::platform
