/*
 * Reads one named file whole, applies one of four operations to its bytes and reports the result
 * as an Outcome. The magic at the start of the bytes decides whether the file counts as packed,
 * and each operation checks it before anything else. Compressing and decompressing build the
 * complete new contents in memory before replaceFile is called, so damage found while unpacking
 * leaves the file as it was. Testing and listing write nothing.
 */
#include "actions.h"

#include <cstring>

#include "file_io.h"
#include "packed_format.h"

namespace fakeupx {
namespace {

Outcome error(std::string reason) { return {Outcome::Kind::Error, std::move(reason), 0, 0, {}}; }

// Nothing to do, as the real packer's exit code 2 says.
Outcome alreadyPacked() { return {Outcome::Kind::Warning, "AlreadyPackedException: already packed by UPX", 0, 0, {}}; }
Outcome notPacked() { return {Outcome::Kind::Warning, "NotPackedException: not packed by UPX", 0, 0, {}}; }

// What the real packer makes of data that is no program, for a name the
// tests can choose: any text file of theirs would otherwise pack.
bool looksLikeText(const std::string& name) { return name.size() >= 4 && name.compare(name.size() - 4, 4, ".txt") == 0; }

// The unpacked size comes first whichever way the operation went: unpacking 400 bytes into 1000
// reports original 1000, packed 400, just as packing them did.
Outcome done(std::uint64_t original, std::uint64_t packed, std::string format) {
    return {Outcome::Kind::Done, {}, original, packed, std::move(format)};
}

// Reads the file, turning every way of not getting its bytes into an Outcome.
bool load(const std::string& name, FileContents& file, Outcome& failed) {
    // The caller's failed is set only when this returns false; after true it still holds its
    // default, which is an Error, and must not be reported.
    file = readWholeFile(name);
    switch (file.status) {
        case FileContents::Status::Ok: return true;
        case FileContents::Status::NotFound: failed = error("not found"); break;
        case FileContents::Status::NotAFile: failed = error("not a regular file"); break;
        case FileContents::Status::Failed:
            failed = error(std::string("cannot read: ") + std::strerror(file.error));
            break;
    }
    return false;
}

Outcome compress(const FileContents& file, int level, const std::function<void()>& halfway) {
    // The order decides which result wins: a packed file named a.txt gets the warning, and an
    // empty a.txt gets the format error, not the empty-file warning.
    if (startsWithMagic(file.bytes)) return alreadyPacked();
    if (looksLikeText(file.path)) return error("UnknownExecutableFormatException");
    if (file.bytes.empty()) {
        return {Outcome::Kind::Warning, "empty file, nothing to pack; left as it is", 0, 0, {}};
    }
    const std::vector<std::uint8_t> packed = pack(file.bytes, level);
    // An empty string from replaceFile means success; otherwise it is the reason, passed on as it
    // stands.
    if (std::string failed = replaceFile(file.path, packed, file.mode, halfway); !failed.empty()) {
        return error(failed);
    }
    return done(file.bytes.size(), packed.size(), formatName(*readHeader(packed).header));
}

Outcome decompress(const FileContents& file, const std::function<void()>& halfway) {
    if (!startsWithMagic(file.bytes)) return notPacked();
    const Unpacked unpacked = unpack(file.bytes);
    if (!unpacked.damage.empty()) return error("damaged: " + unpacked.damage);
    if (std::string failed = replaceFile(file.path, unpacked.bytes, file.mode, halfway); !failed.empty()) {
        return error(failed);
    }
    return done(unpacked.bytes.size(), file.bytes.size(), formatName(*readHeader(file.bytes).header));
}

Outcome test(const FileContents& file) {
    if (!startsWithMagic(file.bytes)) return notPacked();
    const Unpacked unpacked = unpack(file.bytes);
    if (!unpacked.damage.empty()) {
        Outcome failed = error("Exception: compressed data violation");
        // Marks a file that was read and failed its test, unlike one that could not be read, whose
        // error leaves this false.
        failed.tested = true;
        return failed;
    }
    return done(unpacked.bytes.size(), file.bytes.size(), formatName(*readHeader(file.bytes).header));
}

// Lists what the header says; checking the data is -t's job.
Outcome list(const FileContents& file) {
    if (!startsWithMagic(file.bytes)) return notPacked();
    const HeaderRead read = readHeader(file.bytes);
    if (!read.header) return error("damaged: " + read.damage);
    // The original size is the header's own figure, with nothing unpacked to confirm it, so a file
    // with a damaged body can still be listed.
    return done(read.header->originalSize, file.bytes.size(), formatName(*read.header));
}

}  // namespace

Outcome runOperation(Operation operation, int level, const std::string& name,
                     const std::function<void()>& halfway) {
    FileContents file;
    Outcome failed;
    if (!load(name, file, failed)) return failed;
    switch (operation) {
        case Operation::Compress: return compress(file, level, halfway);
        case Operation::Decompress: return decompress(file, halfway);
        case Operation::Test: return test(file);
        case Operation::List: return list(file);
    }
    // Each case above returns, so only a value that matches none of them gets here.
    return error("unknown operation");
}

}  // namespace fakeupx
