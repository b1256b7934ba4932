#pragma once
// A file put back as its latest backup copy had it.
#include <optional>
#include <string>

#include "files/backup_copy.h"

namespace morvel {

// The latest backup of file. makeBackup takes FILE.bak, FILE.bak.1, ... in
// turn up to the first free name, so the latest is the highest-numbered of
// those before the first free name that is a file of its own: by its rule a
// link (even to nowhere), a folder, the file itself under another name, or
// a name whose identity cannot be read is passed over.
std::optional<std::u16string> latestBackup(const std::u16string& file, const BackupServices& services = {});

struct RestoreOutcome {
    enum class Kind {
        Restored,  // the file holds the backup's bytes now
        NoBackup,  // there is none: the file is as it was
        Failed,    // reason says why; the file is as it was
    };
    Kind kind = Kind::Failed;
    std::u16string backup;  // the backup taken, for Restored and Failed
    std::u16string reason;  // the system's reason, naming the step and the path
};

// Replaces file with its latest backup's bytes in one step: a copy beside
// it, flushed, renamed over it, so the file is either the backup's whole or
// as it was. The file gets the backup's permission bits (on Windows its
// attributes) and modification time, which are the file's from before it
// was packed. The backup stays. A link at the file's name is replaced, not
// followed.
RestoreOutcome restoreFromBackup(const std::u16string& file, const BackupServices& services = {});

}  // namespace morvel
