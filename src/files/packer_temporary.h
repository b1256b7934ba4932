#pragma once
// The packer's temporary file. The packer writes a file's new contents to a
// temporary beside it and renames that over the file at its end: the name
// with its last extension replaced by ".upx" ("big1.exe" -> "big1.upx",
// "a.tar.gz" -> "a.tar.upx", "ls" -> "ls.upx"; the last dot starts the
// extension even when it leads the name: ".profile" -> ".upx"), or, when
// that name is taken, the first free of STEM.000, STEM.001, ... STEM.999.
// With none free it refuses the file. A packer ended in the middle leaves
// its temporary behind.
#include <functional>
#include <optional>
#include <string>
#include <string_view>

namespace morvel {

inline constexpr std::u16string_view kPackerTemporaryExtension = u".upx";
// STEM.000 up to STEM.999 after STEM.upx.
inline constexpr int kPackerTemporaryNumbers = 1000;

// A file name without its last extension: "a.tar" for "a.tar.gz", "ls" for
// "ls", "" for ".profile".
std::u16string_view packerStem(std::u16string_view fileName);

// STEM when fileName has the shape of one of the packer's temporaries,
// STEM followed by upx (".upx", or its form in the caller's comparison of
// names) or by "." and three digits.
std::optional<std::u16string_view> packerTemporaryStem(std::u16string_view fileName,
                                                       std::u16string_view upx = kPackerTemporaryExtension);

// The name the packer tries first for the file at path, in the same folder.
std::u16string packerTemporaryCandidate(std::u16string_view path);

// The temporary the packer will use for the file at path when it starts
// now: the first name of its sequence that taken reports free; empty when
// all are taken.
std::optional<std::u16string> packerTemporary(std::u16string_view path,
                                              const std::function<bool(const std::u16string&)>& taken);

}  // namespace morvel
