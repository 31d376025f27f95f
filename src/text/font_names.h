// Face names: how they compare, how long they may be, and which installed faces stand in for the
// Windows faces that games name.
#pragma once

#include <span>
#include <string>
#include <string_view>

namespace nem {

// A face name holds at most 31 bytes (32 with its terminator).
inline constexpr size_t kFaceNameBytes = 31;

// Shift-JIS names equal when they differ only in the case of single-byte letters. The second
// byte of a double-byte character is compared as it is, even where it looks like a letter.
bool SameFaceName(std::string_view a, std::string_view b);
// The name as a key: single-byte letters in lower case, double-byte characters as they are.
std::string FoldFaceName(std::string_view sjis);
// The name cut to kFaceNameBytes without splitting a double-byte character.
std::string LimitFaceName(std::string_view sjis);

// Installed families (UTF-8, in the order to try) that stand in for a face a game names (UTF-8,
// compared without regard to case and spaces). Empty for a face the table does not know.
std::span<const std::string_view> FaceAliases(std::string_view face_utf8);
// The Windows names of the table whose stand-ins have fixed pitch (or that are "メイリオ"): the
// faces the settings screen may offer under their Windows name.
std::span<const std::string_view> ListedWindowsFaces();
// The face used when a name finds nothing.
inline constexpr std::string_view kFallbackFace = "ＭＳ ゴシック";

}  // namespace nem
