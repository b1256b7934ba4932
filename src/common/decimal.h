#pragma once
// A whole number as the program writes it: decimal digits, a leading minus
// for a negative number, nothing else.
#include <cstdint>
#include <string>

namespace morvel {

inline std::u16string decimal(std::int64_t n) {
    const std::string digits = std::to_string(n);
    return std::u16string(digits.begin(), digits.end());
}

}  // namespace morvel
