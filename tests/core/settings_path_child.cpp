// Prints the settings path this program would use, for tests that start it
// through a link.
#include <cstdio>

#include "platform/codepage.h"
#include "settings/modINIHandling.h"

int main() {
    const std::string path = morvel::platform::toAnsi(morvel::modINIHandling::SettingsPath());
    std::fwrite(path.data(), 1, path.size(), stdout);
    return 0;
}
