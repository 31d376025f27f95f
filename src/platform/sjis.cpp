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
  std::unordered_map<char32_t, uint16_t> from_unicode;
};

char32_t ConvertOne(iconv_t cd, const char* in, size_t len) {
  char out[8];
  char* inp = const_cast<char*>(in);
  char* outp = out;
  size_t inleft = len, outleft = sizeof out;
  iconv(cd, nullptr, nullptr, nullptr, nullptr);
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
    if (cd == reinterpret_cast<iconv_t>(-1)) return t;
    for (int b = 0; b < 0x100; ++b) {
      if (IsSjisLead(static_cast<unsigned char>(b))) continue;
      char c = static_cast<char>(b);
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

// Decodes one UTF-8 character at `i`; a malformed byte counts as one unknown character.
char32_t NextUtf8(std::string_view s, size_t& i) {
  unsigned char c = static_cast<unsigned char>(s[i]);
  int extra = c < 0x80 ? 0 : (c >> 5) == 6 ? 1 : (c >> 4) == 14 ? 2 : (c >> 3) == 30 ? 3 : -1;
  if (extra < 0 || i + extra >= s.size() + (extra == 0 ? 1 : 0)) {
    ++i;
    return 0xFFFD;
  }
  char32_t cp = extra == 0 ? c : c & (0x3F >> extra);
  for (int k = 1; k <= extra; ++k) {
    unsigned char t = static_cast<unsigned char>(s[i + k]);
    if ((t & 0xC0) != 0x80) {
      ++i;
      return 0xFFFD;
    }
    cp = cp << 6 | (t & 0x3F);
  }
  i += extra + 1;
  return cp;
}

}  // namespace

std::string SjisToUtf8(std::string_view sjis) {
  const Tables& t = GetTables();
  std::string out;
  out.reserve(sjis.size() * 3 / 2);
  for (size_t i = 0; i < sjis.size(); ++i) {
    unsigned char c = static_cast<unsigned char>(sjis[i]);
    char32_t cp;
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
  out.clear();
  out.reserve(utf8.size());
  for (size_t i = 0; i < utf8.size();) {
    char32_t cp = NextUtf8(utf8, i);
    if (cp < 0x80) {
      out += static_cast<char>(cp);
      continue;
    }
    auto it = t.from_unicode.find(cp);
    if (it == t.from_unicode.end()) {
      out += '?';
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
