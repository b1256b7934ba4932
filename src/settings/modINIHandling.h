#pragma once
// The settings file Settings.ini beside the program, and the two path tests.
#include <optional>
#include <string>
#include <vector>

namespace morvel::modINIHandling {

// Program folder + "/Settings.ini" ("\Settings.ini" on Windows), formed
// afresh for every call.
std::u16string SettingsPath();

// One value of the settings file, read whole; def when the file, the section
// or the key is missing. A key present with an empty value gives "".
std::u16string ReadINI(const std::u16string& section, const std::u16string& key, const std::u16string& def);

// Writes one value, changing nothing else in the file; false on failure.
bool WriteINI(const std::u16string& section, const std::u16string& key, const std::u16string& value);

struct IniValue {
    std::u16string section, key, value;
};

// Writes every value, in order, in one replacement of the settings file, so
// that a kill at any moment leaves the old file or the new one. nullopt on
// success, else the system's reason for the failure ("Permission denied").
std::optional<std::u16string> WriteINIValues(const std::vector<IniValue>& values);

// True when path names an existing ordinary file (not hidden or system)
// whose length can be read. Never fails: any failure gives false.
bool FileExists(const std::u16string& path);

// True when path names an existing entry that the ordinary-file search does
// not report: a folder, or a hidden or system file. Never fails.
bool FolderExists(const std::u16string& path);

}  // namespace morvel::modINIHandling
