// sjis to|from: UTF-8 text <-> Shift-JIS text, refusing characters that have no counterpart.
#include "platform/sjis.h"

#include <CLI/CLI.hpp>
#include <memory>
#include <utility>

#include "nemtool/families.h"

namespace nem::tool {
namespace {

// Length of the UTF-8 character at `i`, 0 when the bytes there are not UTF-8.
size_t Utf8Length(std::string_view s, size_t i) {
  const auto c = static_cast<unsigned char>(s[i]);
  const size_t len = c < 0x80                 ? 1
                     : c >= 0xC2 && c <= 0xDF ? 2
                     : c >= 0xE0 && c <= 0xEF ? 3
                     : c >= 0xF0 && c <= 0xF4 ? 4
                                              : 0;
  if (len == 0 || i + len > s.size()) return 0;
  for (size_t k = 1; k < len; ++k) {
    if ((static_cast<unsigned char>(s[i + k]) & 0xC0) != 0x80) return 0;
  }
  return len;
}

// Seven Shift-JIS characters have two Unicode spellings: the JIS one, which editors and input
// methods outside Windows produce (the wave dash of "ねぇ〜" above all), and the Windows one that
// the code page table knows. The JIS spellings are turned into the Windows ones first, so both
// give the same Shift-JIS bytes.
std::string WindowsSpellings(std::string_view utf8) {
  static constexpr std::pair<std::string_view, std::string_view> kSpellings[] = {
      {"\xE3\x80\x9C", "\xEF\xBD\x9E"},  // U+301C wave dash -> U+FF5E (0x8160)
      {"\xE2\x80\x96", "\xE2\x88\xA5"},  // U+2016 double vertical line -> U+2225 (0x8161)
      {"\xE2\x88\x92", "\xEF\xBC\x8D"},  // U+2212 minus sign -> U+FF0D (0x817C)
      {"\xC2\xA2", "\xEF\xBF\xA0"},      // U+00A2 cent sign -> U+FFE0 (0x8191)
      {"\xC2\xA3", "\xEF\xBF\xA1"},      // U+00A3 pound sign -> U+FFE1 (0x8192)
      {"\xC2\xAC", "\xEF\xBF\xA2"},      // U+00AC not sign -> U+FFE2 (0x81CA)
      {"\xE2\x80\x94", "\xE2\x80\x95"},  // U+2014 em dash -> U+2015 (0x815C)
  };
  std::string out;
  out.reserve(utf8.size());
  for (size_t i = 0; i < utf8.size();) {
    if (static_cast<unsigned char>(utf8[i]) < 0x80) {
      out += utf8[i++];
      continue;
    }
    bool replaced = false;
    for (const auto& [jis, windows] : kSpellings) {
      if (utf8.substr(i).starts_with(jis)) {
        out += windows;
        i += jis.size();
        replaced = true;
        break;
      }
    }
    if (!replaced) out += utf8[i++];
  }
  return out;
}

}  // namespace

Result<std::string> Utf8TextToSjis(std::string_view text) {
  if (text.starts_with("\xEF\xBB\xBF")) text.remove_prefix(3);
  const std::string spelled = WindowsSpellings(text);
  const std::string_view utf8 = spelled;
  std::string out;
  if (Utf8ToSjisStrict(utf8, out)) return out;
  // Find the culprit for the message.
  int line = 1;
  for (size_t i = 0; i < utf8.size();) {
    const size_t len = Utf8Length(utf8, i);
    if (len == 0) return Fail("line " + std::to_string(line) + ": the text is not valid UTF-8");
    std::string one;
    if (!Utf8ToSjisStrict(utf8.substr(i, len), one)) {
      return Fail("line " + std::to_string(line) + ": \"" + std::string(utf8.substr(i, len)) +
                  "\" cannot be written in Shift-JIS");
    }
    if (utf8[i] == '\n') ++line;
    i += len;
  }
  return Fail("the text cannot be written in Shift-JIS");
}

Result<std::string> SjisTextToUtf8(std::string_view sjis) {
  std::string out;
  out.reserve(sjis.size() * 3 / 2);
  int line = 1;
  for (size_t i = 0; i < sjis.size();) {
    const auto c = static_cast<unsigned char>(sjis[i]);
    const size_t len = IsSjisLead(c) ? 2 : 1;
    if (i + len > sjis.size())
      return Fail("line " + std::to_string(line) + ": the text ends inside a character");
    const std::string_view one = sjis.substr(i, len);
    if (c < 0x80) {
      out += static_cast<char>(c);
    } else {
      const std::string converted = SjisToUtf8(one);
      if (converted == "?") {
        char code[8];
        std::snprintf(code, sizeof code, len == 2 ? "%02X%02X" : "%02X", c,
                      len == 2 ? static_cast<unsigned char>(sjis[i + 1]) : 0);
        return Fail("line " + std::to_string(line) + ": the code 0x" + code +
                    " is not a Shift-JIS character");
      }
      out += converted;
    }
    if (c == '\n') ++line;
    i += len;
  }
  return out;
}

namespace {

Result<void> Convert(const std::string& in, const std::string& out,
                     Result<std::string> (*convert)(std::string_view)) {
  auto bytes = ReadFileBytes(in);
  if (!bytes) return Fail(bytes.error());
  auto text = convert(std::string_view(reinterpret_cast<const char*>(bytes->data()), bytes->size()));
  if (!text) return Fail(in + ": " + text.error());
  return WriteFileBytes(out, std::span(reinterpret_cast<const uint8_t*>(text->data()), text->size()));
}

}  // namespace

Result<void> SjisTo(const std::string& in, const std::string& out) {
  return Convert(in, out, Utf8TextToSjis);
}
Result<void> SjisFrom(const std::string& in, const std::string& out) {
  return Convert(in, out, SjisTextToUtf8);
}

void AddSjisCommands(CLI::App& app) {
  CLI::App* sjis = app.add_subcommand("sjis", "UTF-8 text <-> Shift-JIS text");
  sjis->require_subcommand(1);
  auto in = std::make_shared<std::string>(), out = std::make_shared<std::string>();
  CLI::App* to = sjis->add_subcommand("to", "convert UTF-8 IN into Shift-JIS OUT");
  to->add_option("IN", *in)->required();
  to->add_option("OUT", *out)->required();
  to->callback([in, out] { Check(SjisTo(*in, *out)); });
  CLI::App* from = sjis->add_subcommand("from", "convert Shift-JIS IN into UTF-8 OUT");
  from->add_option("IN", *in)->required();
  from->add_option("OUT", *out)->required();
  from->callback([in, out] { Check(SjisFrom(*in, *out)); });
}

}  // namespace nem::tool
