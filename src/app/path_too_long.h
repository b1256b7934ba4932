#pragma once
// Whether a path is too long to hand to the packer (platform/path_limit.h),
// in the words that the log and the row's tool tip use.
#include <optional>
#include <string>
#include <string_view>

namespace morvel {

// "too long for the packer (300 characters, at most 259)" for a path past
// the limit, nothing for one within it.
std::optional<std::u16string> pathTooLong(std::u16string_view path);

}  // namespace morvel
