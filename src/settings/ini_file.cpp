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
    const std::optional<std::u16string> value = platform::readProfileText(section, key, SettingsPath());
    if (value) return *value;
    // The default takes the road through the code page that a value of a
    // file without the mark takes, so both builds give the same text for it.
    return fromAnsi(toAnsi(def));
}

bool WriteINI(const std::u16string& section, const std::u16string& key, const std::u16string& value) {
    return platform::writeProfileTexts({{section, key, value}}, SettingsPath()).ok;
}

std::optional<std::u16string> WriteINIValues(const std::vector<IniValue>& values) {
    std::vector<platform::ProfileText> texts;
    texts.reserve(values.size());
    for (const IniValue& v : values) texts.push_back({v.section, v.key, v.value});
    const platform::ProfileWriteResult result = platform::writeProfileTexts(texts, SettingsPath());
    if (result.ok) return std::nullopt;
    return fromAnsi(result.reason);
}

}  // namespace morvel::modINIHandling
