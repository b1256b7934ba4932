// Reading and writing single values of the settings file.
#include "platform/codepage.h"
#include "platform/conventions.h"
#include "platform/profile_file.h"
#include "platform/program_folder.h"
#include "settings/modINIHandling.h"

namespace morvel::modINIHandling {

using platform::fromAnsi;
using platform::toAnsi;

std::u16string SettingsPath() {
    // Kept as formed even at the root ("//Settings.ini"): the file services
    // take the doubled separator.
    return platform::programFolder() + platform::pathSeparator() + u"Settings.ini";
}

std::u16string ReadINI(const std::u16string& section, const std::u16string& key, const std::u16string& def) {
    const std::optional<std::string> value =
        platform::readProfileString(toAnsi(section), toAnsi(key), toAnsi(SettingsPath()));
    // The default takes the same road through the code page as a value read,
    // so both builds give the same text for it.
    return fromAnsi(value ? *value : toAnsi(def));
}

bool WriteINI(const std::u16string& section, const std::u16string& key, const std::u16string& value) {
    return platform::writeProfileString(toAnsi(section), toAnsi(key), toAnsi(value), toAnsi(SettingsPath()));
}

std::optional<std::u16string> WriteINIValues(const std::vector<IniValue>& values) {
    std::vector<platform::ProfileValue> bytes;
    bytes.reserve(values.size());
    for (const IniValue& v : values) bytes.push_back({toAnsi(v.section), toAnsi(v.key), toAnsi(v.value)});
    const platform::ProfileWriteResult result = platform::writeProfileStrings(bytes, toAnsi(SettingsPath()));
    if (result.ok) return std::nullopt;
    return fromAnsi(result.reason);
}

}  // namespace morvel::modINIHandling
