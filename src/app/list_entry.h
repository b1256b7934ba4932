#pragma once
// Which entry of an editable combo box (the compression level, the silence
// level) a run uses, and which one a saved setting restores. The boxes may
// hold typed text and no selected entry; the packer must never get a level
// that is not one of the box's entries.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace morvel {

// The entries a first start selects: "1" and "None (display all output)".
inline constexpr std::int16_t kFirstStartCompressionIndex = 0;
inline constexpr std::int16_t kFirstStartSilenceIndex = 0;

// The entry a run uses: the selected one (listIndex 0 or more), or, with no
// entry selected (-1, the user typed), the entry whose text the typed text
// is, blanks around it and ASCII letter case aside, as the system's own
// exact search of a combo box matches. Empty when there is no such entry:
// the run has no valid level and must not start.
std::optional<std::int16_t> chosenEntryIndex(std::int16_t listIndex, std::u16string_view typed,
                                             const std::vector<std::u16string>& entries);

// The entry a saved list index selects: the text as a whole number that
// names an entry (0 to entryCount - 1), or firstStart for -1, which the
// program saves itself for a box left with typed text. Empty for anything
// else: the box then takes firstStart and the load names the bad value.
std::optional<std::int16_t> savedEntryIndex(std::u16string_view saved, std::int32_t entryCount,
                                            std::int16_t firstStart);

}  // namespace morvel
