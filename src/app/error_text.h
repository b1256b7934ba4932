#pragma once
// How an error is shown to the user, in a message box and in the log.
#include <string>

#include "common/error.h"

namespace morvel {

// "Error <number> (0x<number in hex>): <description>".
std::u16string errorText(const Error& e);

}  // namespace morvel
