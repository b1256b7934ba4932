#pragma once
// The two sets of options that the whole-save kill test's helper saves in
// turn, and the value each key holds in the file after a save of each.
#include <array>
#include <string>
#include <string_view>

#include "app/batch_run.h"
#include "fake_controls.h"

namespace morvel::testing {

struct SaverOptions {
    std::u16string path;  // long, so that every write takes a while
    std::int16_t portable, subfolders, backups, compressionIndex, silenceIndex;
    bool compress;
    std::u16string extraOptions;
    std::int32_t packers;
};

inline const SaverOptions kSaverA{u"/opt/" + std::u16string(2000, u'a') + u"/upx", 0, 0, 0, 0, 0, true, u"", 1};
inline const SaverOptions kSaverB{u"/media/" + std::u16string(2000, u'b') + u"/upx", 1, 1, 1, 10, 3, false,
                                  u"--lzma \"a b\"", 8};

inline void applySaverOptions(FakeWindow& w, const SaverOptions& o) {
    w.txtUPXSource.value = o.path;
    w.chkPortable.state = o.portable;
    w.chkSubfolders.state = o.subfolders;
    w.chkBackups.state = o.backups;
    w.cboCompression.index = o.compressionIndex;
    w.cboSilence.index = o.silenceIndex;
    (o.compress ? w.optCompress : w.optDecompress).setValue(true);
    w.frm.run().setExtraOptions(o.extraOptions);
    w.frm.lstFiles_ChoosePackers(o.packers);
}

struct SavedKey {
    std::string section, key;
    std::array<std::string, 2> values;  // after a save of A, of B; equal when only one of them writes it
};

// Every key that saving A and B writes, in the order of the file that the
// first save of A and then of B make.
inline std::vector<SavedKey> savedKeys() {
    const auto bytes = [](const std::u16string& s) { return std::string(s.begin(), s.end()); };
    const std::string a = bytes(kSaverA.path), b = bytes(kSaverB.path);
    return {
        {"General", "Path", {a, b}},
        {"General", "Subfolders", {"0", "1"}},
        {"General", "Portable", {"0", "1"}},
        {"General", "PortablePath", {a, a}},
        {"General", "Backups", {"0", "1"}},
        {"General", "CompressionLevel", {"0", "10"}},
        {"General", "Compression", {"True", "False"}},
        {"General", "Operation", {"Compress", "Decompress"}},
        {"General", "SilenceLevel", {"0", "3"}},
        {"General", "ExtraOptions", {"", "--lzma \"a b\""}},
        {"General", "Packers", {"1", "8"}},
        {"Portable", "PortablePath", {b.substr(1), b.substr(1)}},  // B's packer lies outside the program folder
        {"Portable alpha", "PortableDrive", {"/", "/"}},
    };
}

}  // namespace morvel::testing
