/*
 * Compares, folds and shortens Shift-JIS face names, and maps Windows face names to families that
 * can replace them. The Shift-JIS functions walk a name by character, because the second byte of a
 * double-byte character can have the value of an ASCII letter. The alias lookup works on UTF-8
 * instead and goes through the constant table kAliases, from which the list of offered names is
 * also derived at compile time.
 */
#include "text/font_names.h"

#include <array>

#include "platform/sjis.h"

namespace nem {
namespace {

char Lower(char c) {
  return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
}

// Length of the character at `i`: 2 for a lead byte with a byte after it, else 1.
size_t CharLength(std::string_view s, size_t i) {
  return IsSjisLead(static_cast<unsigned char>(s[i])) && i + 1 < s.size() ? 2 : 1;
}

// Families from the Debian packages fonts-ipafont-gothic and fonts-ipafont-mincho first (the
// project installs them), then other common Japanese families.
constexpr std::string_view kGothic[] = {"IPAGothic", "TakaoGothic", "VL Gothic", "Noto Sans Mono CJK JP"};
constexpr std::string_view kPGothic[] = {"IPAPGothic", "TakaoPGothic", "VL PGothic", "IPAGothic"};
constexpr std::string_view kMincho[] = {"IPAMincho", "TakaoMincho", "Noto Serif CJK JP", "IPAPMincho"};
constexpr std::string_view kPMincho[] = {"IPAPMincho", "TakaoPMincho", "IPAMincho", "Noto Serif CJK JP"};
constexpr std::string_view kMeiryo[] = {"IPAPGothic", "Noto Sans CJK JP", "IPAGothic", "VL PGothic"};

struct Entry {
  std::string_view windows_name;
  bool listed;  // fixed pitch on Windows, or "メイリオ"
  std::span<const std::string_view> families;
};

// Full-width and ASCII spellings need rows of their own, since AliasKey does not turn "ＭＳ" into
// "MS". Only one spelling of a face is marked as listed, so the face is not offered twice.
constexpr Entry kAliases[] = {
    {"ＭＳ ゴシック", true, kGothic},      {"MS Gothic", false, kGothic},
    {"ＭＳ 明朝", true, kMincho},          {"MS Mincho", false, kMincho},
    {"ＭＳ Ｐゴシック", false, kPGothic},  {"MS PGothic", false, kPGothic},
    {"ＭＳ ＵＩ Gothic", false, kPGothic}, {"MS UI Gothic", false, kPGothic},
    {"ＭＳ Ｐ明朝", false, kPMincho},      {"MS PMincho", false, kPMincho},
    {"メイリオ", true, kMeiryo},           {"Meiryo", false, kMeiryo},
    {"Meiryo UI", false, kMeiryo},
};

// The array below needs its size as a constant, so the listed rows are counted in a pass of their
// own.
constexpr size_t kListedCount = [] {
  size_t n = 0;
  for (const Entry& e : kAliases) n += e.listed ? 1 : 0;
  return n;
}();
constexpr auto kListed = [] {
  std::array<std::string_view, kListedCount> names{};
  size_t n = 0;
  for (const Entry& e : kAliases) {
    if (e.listed) names[n++] = e.windows_name;
  }
  return names;
}();

// UTF-8 names equal ignoring ASCII case and spaces (full-width spaces count as spaces too, so
// "ＭＳ　ゴシック" finds "ＭＳ ゴシック").
std::string AliasKey(std::string_view utf8) {
  std::string key;
  for (size_t i = 0; i < utf8.size(); ++i) {
    if (utf8[i] == ' ') continue;
    if (utf8.substr(i, 3) == "\xE3\x80\x80") {
      // The full-width space takes three bytes in UTF-8: two are skipped here and the third by the
      // loop.
      i += 2;
      continue;
    }
    key += Lower(utf8[i]);
  }
  return key;
}

}  // namespace

bool SameFaceName(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size();) {
    // The length from `a` serves for `b` too: the bytes before `i` matched apart from letter case,
    // so both names are at a character boundary.
    const size_t n = CharLength(a, i);
    if (n == 2) {
      if (a[i] != b[i] || a[i + 1] != b[i + 1]) return false;
    } else if (Lower(a[i]) != Lower(b[i])) {
      return false;
    }
    i += n;
  }
  return true;
}

std::string FoldFaceName(std::string_view sjis) {
  std::string out(sjis);
  // Taking the length again after the change is sound, because a lower-case ASCII letter is still
  // a single byte.
  for (size_t i = 0; i < out.size(); i += CharLength(out, i)) {
    if (CharLength(out, i) == 1) out[i] = Lower(out[i]);
  }
  return out;
}

std::string LimitFaceName(std::string_view sjis) {
  size_t end = 0;
  while (end < sjis.size()) {
    const size_t n = CharLength(sjis, end);
    // After 30 single-byte letters a double-byte character would end at 32, so the name stops at
    // 30 bytes.
    if (end + n > kFaceNameBytes) break;
    end += n;
  }
  return std::string(sjis.substr(0, end));
}

std::span<const std::string_view> FaceAliases(std::string_view face_utf8) {
  const std::string key = AliasKey(face_utf8);
  for (const Entry& e : kAliases) {
    if (AliasKey(e.windows_name) == key) return e.families;
  }
  return {};
}

std::span<const std::string_view> ListedWindowsFaces() {
  return kListed;
}

}  // namespace nem
