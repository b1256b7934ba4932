#include "files/backup_copy.h"

#include <string>

namespace morvel {
std::u16string backupName(const std::u16string& file, int number) {
    if (number == 0) return file + u".bak";
    const std::string digits = std::to_string(number);
    return file + u".bak." + std::u16string(digits.begin(), digits.end());
}

namespace {

std::u16string candidate(const std::u16string& file, int number) { return backupName(file, number); }

BackupOutcome failed(std::u16string path, std::u16string reason) {
    return {BackupOutcome::Kind::Failed, std::move(path), std::move(reason)};
}

}  // namespace

BackupOutcome makeBackup(const std::u16string& file, const BackupServices& services) {
    const std::optional<platform::FileIdentity> original = services.identity(file);
    for (int number = 0; number <= kMostBackupNumbers; ++number) {
        const std::u16string target = candidate(file, number);
        // What a link leads to is no copy: it may be the file itself, which
        // the packer is about to change, or change later on its own.
        if (services.isLink(target)) continue;
        const std::optional<std::uint32_t> attributes = services.attributes(target);
        if (!attributes) {
            if (auto failure = services.copyNew(file, target)) return failed(target, failure->description);
            return {BackupOutcome::Kind::Copied, target, {}};
        }
        if (*attributes & platform::kAttrDirectory) {
            // The backup's own name taken by a folder is a fault to show;
            // a numbered name is only passed over.
            if (number == 0) return failed(target, u"Cannot write the backup " + target + u": it is a folder");
            continue;
        }
        // The file under a second name holds the same bytes only until the
        // packer writes; when either side's identity is unknown the name
        // might be that, so it is no backup either.
        const std::optional<platform::FileIdentity> identity = services.identity(target);
        if (!original || !identity || *identity == *original) continue;
        const platform::ContentsCompared compared = services.compare(file, target);
        if (compared.failure) return failed(target, compared.failure->description);
        if (compared.same) return {BackupOutcome::Kind::Identical, target, {}};
    }
    return failed(candidate(file, kMostBackupNumbers),
                  u"Cannot find a free name for the backup of " + file + u" up to " + candidate(file, kMostBackupNumbers));
}

}  // namespace morvel
