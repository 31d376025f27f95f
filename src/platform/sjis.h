// Shift-JIS (code page 932) <-> UTF-8. The tables are built once from the C library's converter.
#pragma once

#include <string>
#include <string_view>

namespace nem {

// Lead byte of a two-byte Shift-JIS character.
inline bool IsSjisLead(unsigned char c) {
  return (c >= 0x81 && c <= 0x9F) || (c >= 0xE0 && c <= 0xFC);
}

// Characters that have no counterpart become '?'.
std::string SjisToUtf8(std::string_view sjis);
std::string Utf8ToSjis(std::string_view utf8);
// false when some character of the input cannot be converted.
bool Utf8ToSjisStrict(std::string_view utf8, std::string& out);

}  // namespace nem

namespace nem {
// The engine's own message texts are written in UTF-8 in the source and shown in Shift-JIS.
inline std::string Sjis(std::string_view utf8) {
  return Utf8ToSjis(utf8);
}
}  // namespace nem
