/*
 * Turns the stored setting into a number of packers and into menu entries; both treat a core count
 * below 1 as 1.
 */
#include "app/packers_setting.h"

#include <algorithm>

#include "app/form_table.h"
#include "common/decimal.h"

namespace morvel {

std::int32_t packersFor(std::int32_t setting, std::int32_t cores) {
    if (setting == kOnePerCore) return std::max(cores, 1);
    // Only explicit counts get here: -5 becomes 1 and 100 becomes 64, while a core count above 64
    // is not cut.
    return std::clamp(setting, 1, kMaxPackers);
}

std::vector<PackersMenuEntry> packersMenu(std::int32_t setting, std::int32_t cores) {
    std::vector<PackersMenuEntry> entries;
    const bool listed = setting == kOnePerCore || std::ranges::find(form::kPackersCounts, setting) !=
                                                      form::kPackersCounts.end();
    bool placed = listed;
    for (const std::int32_t count : form::kPackersCounts) {
        // This relies on the counts ascending: where 2 and 4 are neighbours, a setting of 3 goes
        // in just before 4.
        if (!placed && setting < count) {
            entries.push_back({decimal(setting), setting, true});
            placed = true;
        }
        entries.push_back({decimal(count), count, count == setting});
    }
    if (!placed) entries.push_back({decimal(setting), setting, true});
    entries.push_back({std::u16string(form::kPackersPerCore) + u" (" + decimal(std::max(cores, 1)) + u")",
                       kOnePerCore, setting == kOnePerCore});
    return entries;
}

}  // namespace morvel
