// Shift-JIS (code page 932) <-> UTF-8. The tables are built once from the C library's converter.
#pragma once

#include <string>
#include <string_view>

namespace nem {

// Lead byte of a two-byte Shift-JIS character.
inline bool IsSjisLead(unsigned char c) {
  return (c >= 0x81 && c <= 0x9F) || (c >= 0xE0 && c <= 0xFC);
}

// ---- UTF-8 ----------------------------------------------------------------------------------
// The one reading of UTF-8 in the program. A character is well formed when it is the shortest
// form of a code point up to U+10FFFF that is no surrogate.

// Length in bytes (1 ... 4) of the well-formed character that starts at `i` (< s.size()), 0
// when none starts there (a stray or cut-off byte, an overlong form, a surrogate).
size_t Utf8SequenceLength(std::string_view s, size_t i);
// The code point that starts at `i`, and `i` moved past it; a byte that starts no well-formed
// character gives U+FFFD and moves `i` by one.
char32_t DecodeUtf8(std::string_view s, size_t& i);
bool IsValidUtf8(std::string_view s);
void AppendUtf8(std::string& out, char32_t cp);

// ---- Shift-JIS ------------------------------------------------------------------------------
// Characters that have no counterpart become '?'. Shift-JIS is read as Windows does, so the
// UTF-8 it gives uses the Windows spellings of the seven characters below.
std::string SjisToUtf8(std::string_view sjis);
// Seven characters have two Unicode spellings: the Windows one of the code page and the JIS one
// that editors and input methods outside Windows produce (the wave dash of "ねぇ〜" above all).
// Both give the same Shift-JIS bytes: U+301C/U+FF5E 0x8160, U+2016/U+2225 0x8161,
// U+2212/U+FF0D 0x817C, U+00A2/U+FFE0 0x8191, U+00A3/U+FFE1 0x8192, U+00AC/U+FFE2 0x81CA,
// U+2014/U+2015 0x815C.
std::string Utf8ToSjis(std::string_view utf8);
// false when some character of the input cannot be converted (it becomes '?' in `out`).
bool Utf8ToSjisStrict(std::string_view utf8, std::string& out);

}  // namespace nem

namespace nem {
// The engine's own message texts are written in UTF-8 in the source and shown in Shift-JIS.
inline std::string Sjis(std::string_view utf8) {
  return Utf8ToSjis(utf8);
}
}  // namespace nem
