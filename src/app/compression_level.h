#pragma once
// Which entry of the compression level box a run uses, and which one a
// saved setting restores. The box is editable, so it may hold typed text
// and no selected entry; the packer must never get a level that is not one
// of the box's entries.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace morvel {

// The entry of cboCompression that a first start selects ("1").
inline constexpr std::int16_t kFirstStartCompressionIndex = 0;

// The entry a run uses: the selected one (listIndex 0 or more), or, with no
// entry selected (-1, the user typed), the entry whose text the typed text
// is, blanks around it and ASCII letter case aside, as the system's own
// exact search of a combo box matches. Empty when there is no such entry:
// the run has no valid level and must not start.
std::optional<std::int16_t> chosenCompressionIndex(std::int16_t listIndex, std::u16string_view typed,
                                                   const std::vector<std::u16string>& entries);

// The entry a saved CompressionLevel selects: the text as a whole number
// that names an entry (0 to entryCount - 1). Empty for anything else, -1
// (no entry) included; the box then takes kFirstStartCompressionIndex and
// the load names the bad value.
std::optional<std::int16_t> savedCompressionIndex(std::u16string_view saved, std::int32_t entryCount);

}  // namespace morvel
