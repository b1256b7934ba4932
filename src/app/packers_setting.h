#pragma once
// How many packers a run may have at work at once: the setting as
// Settings.ini and the "Packers at once" submenu hold it, and the number a
// run gets from it.
#include <cstdint>
#include <string>
#include <vector>

namespace morvel {

// The setting: 1 to kMaxPackers packers, or kOnePerCore.
inline constexpr std::int32_t kOnePerCore = 0;
inline constexpr std::int32_t kMaxPackers = 64;
inline constexpr std::int32_t kDefaultPackers = 1;

// Whether the setting is one the program takes.
constexpr bool validPackers(std::int32_t setting) { return setting >= kOnePerCore && setting <= kMaxPackers; }

// The packers a run gets: the setting, or one per core for kOnePerCore.
std::int32_t packersFor(std::int32_t setting, std::int32_t cores);

struct PackersMenuEntry {
    std::u16string text;
    std::int32_t setting;
    bool checked;
};

// The submenu's entries, top to bottom: form::kPackersCounts, then one per
// core, the current setting checked. A setting that is none of them (a
// hand-written 3) gets an entry of its own, in its place among the counts,
// so that the menu always shows what the next run uses.
std::vector<PackersMenuEntry> packersMenu(std::int32_t setting, std::int32_t cores);

}  // namespace morvel
