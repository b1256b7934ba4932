/*
 * Builds an Error; the base class converts the description for what() before the member takes the
 * string by move.
 */
#include "common/error.h"

#include "platform/codepage.h"

namespace morvel {

Error::Error(std::int32_t number, std::u16string source, std::u16string description)
    : std::runtime_error(platform::toAnsi(description)),
      number_(number),
      source_(std::move(source)),
      description_(std::move(description)) {}

}  // namespace morvel
