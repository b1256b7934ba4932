/*
 * Measures a path against the packer's limit and words the refusal, with both numbers, when it is
 * over.
 */
#include "app/path_too_long.h"

#include "common/decimal.h"
#include "platform/path_limit.h"

namespace morvel {

std::optional<std::u16string> pathTooLong(std::u16string_view path) {
    const platform::PathLimit limit = platform::packerPathLimit();
    const std::size_t length = platform::pathLength(path);
    // A path exactly as long as the limit still passes.
    if (length <= limit.longest) return std::nullopt;
    return u"too long for the packer (" + decimal(static_cast<std::int64_t>(length)) + u" " +
           std::u16string(limit.unit) + u", at most " + decimal(static_cast<std::int64_t>(limit.longest)) + u")";
}

}  // namespace morvel
