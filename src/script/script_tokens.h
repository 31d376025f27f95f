// Token readers of statement lines. Statement text is always zero-terminated (it lives in a
// std::string), so a reader looks one byte ahead safely and stops at the terminator.
#pragma once

#include <cstdint>
#include <string>

namespace nem {

struct ScriptArg;

struct ScriptCursor {
  const char* p;
  unsigned char peek(int ahead = 0) const { return static_cast<unsigned char>(p[ahead]); }
  bool at_end() const { return *p == '\0'; }
};

namespace script_tokens {

inline constexpr size_t kMaxToken = 255;

// A double-byte character's first byte, as the script reader counts them.
inline bool IsLead(unsigned char c) {
  return (c >= 0x81 && c <= 0x9F) || (c >= 0xE0 && c <= 0xEF);
}
inline bool IsAsciiNameChar(unsigned char c) {
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_';
}
inline bool IsDigit(unsigned char c) {
  return c >= '0' && c <= '9';
}

// ASCII letters, digits and '_', at most 32 characters (more are consumed but not kept).
std::string ReadCommandName(ScriptCursor& c);
// An optional '-' or '~', an optional 0x, then digits; a '.' makes a real where `allow_real`.
// false (nothing consumed) when no digit follows.
bool ReadNumber(ScriptCursor& c, bool allow_real, ScriptArg& out);
// An operator character with an optional '='; the index in the operator table or -1. `text`
// receives what was read.
int ReadOperator(ScriptCursor& c, std::string* text = nullptr);
// The number of `text` with the conversion rules of the number token (clamped to 32 bits).
// Reading stops at `limit` when one is given.
int32_t ParseInteger(const char* text, const char** end = nullptr, const char* limit = nullptr);

}  // namespace script_tokens
}  // namespace nem
