#pragma once
// The program's error object: a number, a source and a description, carried
// unchanged from where a failure arises to where it is shown.
#include <cstdint>
#include <stdexcept>
#include <string>

namespace morvel {

class Error : public std::runtime_error {
public:
    Error(std::int32_t number, std::u16string source, std::u16string description);

    std::int32_t number() const noexcept { return number_; }
    const std::u16string& source() const noexcept { return source_; }
    const std::u16string& description() const noexcept { return description_; }

private:
    std::int32_t number_;
    std::u16string source_;
    std::u16string description_;
};

// The object-error range: the program's own errors are 0x80040000 + n.
constexpr std::int32_t objectError(std::int32_t n) {
    return static_cast<std::int32_t>(0x80040000u + static_cast<std::uint32_t>(n));
}

}  // namespace morvel
