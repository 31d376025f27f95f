/*
 * Converts text between UTF-8 and Shift-JIS, using iconv's CP932 converter only to fill a pair of
 * lookup tables. The first conversion in either direction builds the tables, and later ones only
 * read them. Shift-JIS input is looked up by code and written out as UTF-8; UTF-8 input is decoded
 * one code point at a time and looked up the other way, with a second try under a Windows
 * spelling. Characters that cannot be converted become '?', and only the strict conversion reports
 * this to its caller.
 */
#include "platform/sjis.h"

#include <iconv.h>

#include <array>
#include <cstdint>
#include <mutex>
#include <unordered_map>

namespace nem {
namespace {

// Code point of every Shift-JIS code (one byte: index < 0x100; two bytes: lead << 8 | trail),
// 0 where the code has no character. Immutable once built, so it is shared by all engines.
struct Tables {
  std::array<char32_t, 0x10000> to_unicode{};
  // Inverse of to_unicode; a value below 0x100 stands for a one-byte code.
  std::unordered_map<char32_t, uint16_t> from_unicode;
};

char32_t ConvertOne(iconv_t cd, const char* in, size_t len) {
  char out[8];
  char* inp = const_cast<char*>(in);
  char* outp = out;
  size_t inleft = len, outleft = sizeof out;
  // The null call returns the shared descriptor to its initial state, so a code that failed
  // earlier cannot affect this one.
  iconv(cd, nullptr, nullptr, nullptr, nullptr);
  // UTF-32LE is written without a byte order mark, so exactly four bytes means one code point; a
  // code that expands to two is refused.
  if (iconv(cd, &inp, &inleft, &outp, &outleft) == static_cast<size_t>(-1) || inleft != 0 || outleft != 4) {
    return 0;
  }
  uint32_t cp;
  __builtin_memcpy(&cp, out, 4);
  return cp;
}

const Tables& GetTables() {
  static const Tables tables = [] {
    Tables t;
    iconv_t cd = iconv_open("UTF-32LE", "CP932");
    // Without the converter both tables stay empty: ASCII still converts, but other characters
    // become '?'.
    if (cd == reinterpret_cast<iconv_t>(-1)) return t;
    for (int b = 0; b < 0x100; ++b) {
      if (IsSjisLead(static_cast<unsigned char>(b))) continue;
      char c = static_cast<char>(b);
      // ASCII is mapped to itself without asking iconv, so 0x5C stays a backslash.
      t.to_unicode[b] = b < 0x80 ? static_cast<char32_t>(b) : ConvertOne(cd, &c, 1);
    }
    for (int lead = 0x81; lead <= 0xFC; ++lead) {
      if (!IsSjisLead(static_cast<unsigned char>(lead))) continue;
      for (int trail = 0x40; trail <= 0xFC; ++trail) {
        if (trail == 0x7F) continue;
        char pair[2] = {static_cast<char>(lead), static_cast<char>(trail)};
        t.to_unicode[lead << 8 | trail] = ConvertOne(cd, pair, 2);
      }
    }
    iconv_close(cd);
    for (uint32_t code = 0xFFFF; code > 0; --code) {  // lowest code wins for duplicates
      if (char32_t cp = t.to_unicode[code]) t.from_unicode[cp] = static_cast<uint16_t>(code);
    }
    t.from_unicode[0] = 0;
    return t;
  }();
  return tables;
}

// The Windows spelling of a JIS spelling that the code page table does not hold; 0 for others.
char32_t WindowsSpelling(char32_t cp) {
  // Consulted only after a direct lookup fails. U+301C, for example, is retried as U+FF5E, which
  // CP932 holds at 0x8160.
  switch (cp) {
    case U'\u301C':
      return U'\uFF5E';  // wave dash
    case U'\u2016':
      return U'\u2225';  // double vertical line
    case U'\u2212':
      return U'\uFF0D';  // minus sign
    case U'\u00A2':
      return U'\uFFE0';  // cent sign
    case U'\u00A3':
      return U'\uFFE1';  // pound sign
    case U'\u00AC':
      return U'\uFFE2';  // not sign
    case U'\u2014':
      return U'\u2015';  // em dash
    default:
      return 0;
  }
}

}  // namespace

// Returns 0 for a malformed or cut-off sequence; i must be less than s.size().
size_t Utf8SequenceLength(std::string_view s, size_t i) {
  const auto byte = [&](size_t k) { return static_cast<unsigned char>(s[k]); };
  const unsigned char c = byte(i);
  if (c < 0x80) return 1;
  // The second byte's range rules out overlong forms, surrogates and code points past U+10FFFF.
  size_t len;
  unsigned char low = 0x80, high = 0xBF;
  if (c >= 0xC2 && c <= 0xDF) {
    len = 2;
  } else if (c >= 0xE0 && c <= 0xEF) {
    len = 3;
    // E0 80 80 would be an overlong form, so the second byte must be at least A0; after ED, A0 and
    // above would give surrogates.
    if (c == 0xE0) low = 0xA0;
    if (c == 0xED) high = 0x9F;
  } else if (c >= 0xF0 && c <= 0xF4) {
    len = 4;
    if (c == 0xF0) low = 0x90;
    if (c == 0xF4) high = 0x8F;
  } else {
    return 0;
  }
  if (len > s.size() - i) return 0;
  if (byte(i + 1) < low || byte(i + 1) > high) return 0;
  for (size_t k = 2; k < len; ++k) {
    if ((byte(i + k) & 0xC0) != 0x80) return 0;
  }
  return len;
}

char32_t DecodeUtf8(std::string_view s, size_t& i) {
  const size_t len = Utf8SequenceLength(s, i);
  const auto c = static_cast<unsigned char>(s[i]);
  if (len == 0) {
    // Stepping a single byte guarantees progress and lets decoding resume at the next valid start,
    // so a cut-off E3 81 gives two replacement characters.
    ++i;
    return U'\uFFFD';
  }
  // The shift leaves the lead byte's payload bits: 0x1F, 0x0F or 0x07 for lengths 2, 3 and 4. E3
  // 81 82 goes 0x3, 0xC1, 0x3042.
  char32_t cp = len == 1 ? c : c & (0x7F >> len);
  for (size_t k = 1; k < len; ++k) cp = cp << 6 | (static_cast<unsigned char>(s[i + k]) & 0x3F);
  i += len;
  return cp;
}

bool IsValidUtf8(std::string_view s) {
  for (size_t i = 0; i < s.size();) {
    const size_t len = Utf8SequenceLength(s, i);
    if (len == 0) return false;
    i += len;
  }
  return true;
}

// Does not check cp: the caller must keep out surrogates and values above U+10FFFF.
void AppendUtf8(std::string& out, char32_t cp) {
  if (cp < 0x80) {
    out += static_cast<char>(cp);
  } else if (cp < 0x800) {
    out += static_cast<char>(0xC0 | (cp >> 6));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  } else if (cp < 0x10000) {
    out += static_cast<char>(0xE0 | (cp >> 12));
    out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  } else {
    out += static_cast<char>(0xF0 | (cp >> 18));
    out += static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
    out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  }
}

std::string SjisToUtf8(std::string_view sjis) {
  const Tables& t = GetTables();
  std::string out;
  out.reserve(sjis.size() * 3 / 2);
  for (size_t i = 0; i < sjis.size(); ++i) {
    unsigned char c = static_cast<unsigned char>(sjis[i]);
    char32_t cp;
    // A lead byte at the very end has no trail and falls to the one-byte branch, where its empty
    // table entry yields '?'. An unknown pair uses up both bytes and gives one '?'.
    if (IsSjisLead(c) && i + 1 < sjis.size()) {
      cp = t.to_unicode[c << 8 | static_cast<unsigned char>(sjis[i + 1])];
      ++i;
    } else {
      cp = c < 0x80 ? c : t.to_unicode[c];
    }
    AppendUtf8(out, cp ? cp : U'?');
  }
  return out;
}

bool Utf8ToSjisStrict(std::string_view utf8, std::string& out) {
  const Tables& t = GetTables();
  bool ok = true;
  // Clearing comes before the input is read, so utf8 must not view out's own storage.
  out.clear();
  // Enough for the whole result: a character of two or more UTF-8 bytes becomes at most two, and a
  // malformed byte becomes one '?'.
  out.reserve(utf8.size());
  for (size_t i = 0; i < utf8.size();) {
    const char32_t cp = DecodeUtf8(utf8, i);
    if (cp < 0x80) {
      out += static_cast<char>(cp);
      continue;
    }
    auto it = t.from_unicode.find(cp);
    if (it == t.from_unicode.end()) {
      if (const char32_t windows = WindowsSpelling(cp)) it = t.from_unicode.find(windows);
    }
    if (it == t.from_unicode.end()) {
      out += '?';
      // Conversion carries on, so out is complete even when the result is false. Malformed UTF-8
      // also ends here, as U+FFFD has no CP932 code.
      ok = false;
    } else if (it->second < 0x100) {
      out += static_cast<char>(it->second);
    } else {
      out += static_cast<char>(it->second >> 8);
      out += static_cast<char>(it->second & 0xFF);
    }
  }
  return ok;
}

std::string Utf8ToSjis(std::string_view utf8) {
  std::string out;
  Utf8ToSjisStrict(utf8, out);
  return out;
}

}  // namespace nem
