/*
 * Finds a file's newest backup by trying names in the order makeBackup fills them, then copies it
 * over the file through the same services.
 */
#include "files/backup_restore.h"

namespace morvel {

std::optional<std::u16string> latestBackup(const std::u16string& file, const BackupServices& services) {
    const std::optional<platform::FileIdentity> original = services.identity(file);
    std::optional<std::u16string> latest;
    for (int number = 0; number <= kMostBackupNumbers; ++number) {
        const std::u16string name = backupName(file, number);
        // Tested before the attributes, so a link is passed over and cannot end the search.
        if (services.isLink(name)) continue;
        const std::optional<std::uint32_t> attributes = services.attributes(name);
        // The first free name ends the search: with .bak and .bak.2 present but no .bak.1, the
        // result is .bak.
        if (!attributes) break;
        if (*attributes & platform::kAttrDirectory) continue;
        // A missing file has no identity: any backup of its own is then
        // one to have it back from.
        const std::optional<platform::FileIdentity> identity = services.identity(name);
        if (!identity || (original && *identity == *original)) continue;
        latest = name;
    }
    return latest;
}

RestoreOutcome restoreFromBackup(const std::u16string& file, const BackupServices& services) {
    const std::optional<std::u16string> backup = latestBackup(file, services);
    if (!backup) return {RestoreOutcome::Kind::NoBackup, {}, {}};
    // The copy gives a value only on failure; an empty one falls through to Restored.
    if (auto failure = services.copyReplacing(*backup, file))
        return {RestoreOutcome::Kind::Failed, *backup, failure->description};
    return {RestoreOutcome::Kind::Restored, *backup, {}};
}

}  // namespace morvel
