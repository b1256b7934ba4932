/*
 * Renders an error as one line of text, its number ahead of its description.
 */
#include "app/error_text.h"

#include <cstdio>

#include "platform/codepage.h"

namespace morvel {

// The unsigned cast shows negative numbers in two's complement: -1 gives 0xFFFFFFFF, 380 gives
// 0x0000017C.
std::u16string errorText(const Error& e) {
    char hex[16];
    std::snprintf(hex, sizeof hex, "%08X", static_cast<unsigned>(e.number()));
    return platform::fromAnsi("Error " + std::to_string(e.number()) + " (0x" + hex + "): ") + e.description();
}

}  // namespace morvel
