#pragma once
// The window's title during a run: the program's own, then which file of
// how many the run is at. After the run the title is the program's own.
#include <cstdint>
#include <string>

#include "app/form_table.h"
#include "common/decimal.h"

namespace morvel {

inline std::u16string runCaption(std::int32_t file, std::int32_t files) {
    return std::u16string(form::kCaption) + u" - " + decimal(file) + u" of " + decimal(files);
}

}  // namespace morvel
