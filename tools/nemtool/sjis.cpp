// sjis to|from: UTF-8 text <-> Shift-JIS text, refusing characters that have no counterpart.
// The conversion is the engine's own, so a script converted here reads as the engine would
// write it.
#include "platform/sjis.h"

#include <CLI/CLI.hpp>
#include <memory>

#include "nemtool/families.h"

namespace nem::tool {

// Converts text files between UTF-8 and Shift-JIS, and stops at a character it cannot convert
// instead of replacing it. Both converters work on text in memory and count lines so that an error
// can say where it arose. Convert wraps either one with reading and writing, and the subcommands
// reach it through SjisTo and SjisFrom.
Result<std::string> Utf8TextToSjis(std::string_view text) {
  // These three bytes are the UTF-8 byte order mark, which is not part of the text.
  if (text.starts_with("\xEF\xBB\xBF")) text.remove_prefix(3);
  const std::string_view utf8 = text;
  std::string out;
  // The whole text is tried in one go; the loop below runs only after a failure and serves the
  // message alone.
  if (Utf8ToSjisStrict(utf8, out)) return out;
  // Find the culprit for the message.
  int line = 1;
  for (size_t i = 0; i < utf8.size();) {
    const size_t len = Utf8SequenceLength(utf8, i);
    // Length 0 marks an invalid sequence. Returning here also matters for the loop, which would
    // not advance by 0.
    if (len == 0) return Fail("line " + std::to_string(line) + ": the text is not valid UTF-8");
    std::string one;
    if (!Utf8ToSjisStrict(utf8.substr(i, len), one)) {
      return Fail("line " + std::to_string(line) + ": \"" + std::string(utf8.substr(i, len)) +
                  "\" cannot be written in Shift-JIS");
    }
    // Counted after the character has passed, so a culprit is reported on the line it stands in.
    if (utf8[i] == '\n') ++line;
    i += len;
  }
  return Fail("the text cannot be written in Shift-JIS");
}

Result<std::string> SjisTextToUtf8(std::string_view sjis) {
  std::string out;
  // Sized for two-byte characters that become three bytes in UTF-8. It is only an estimate; the
  // string grows if more is needed.
  out.reserve(sjis.size() * 3 / 2);
  int line = 1;
  for (size_t i = 0; i < sjis.size();) {
    const auto c = static_cast<unsigned char>(sjis[i]);
    const size_t len = IsSjisLead(c) ? 2 : 1;
    // Catches a lead byte at the very end, and so guarantees that sjis[i + 1] exists below.
    if (i + len > sjis.size())
      return Fail("line " + std::to_string(line) + ": the text ends inside a character");
    const std::string_view one = sjis.substr(i, len);
    if (c < 0x80) {
      out += static_cast<char>(c);
    } else {
      const std::string converted = SjisToUtf8(one);
      // "?" is how a failed conversion shows. A real question mark is 0x3F and took the branch
      // above, so the two cannot be confused.
      if (converted == "?") {
        char code[8];
        std::snprintf(code, sizeof code, len == 2 ? "%02X%02X" : "%02X", c,
                      len == 2 ? static_cast<unsigned char>(sjis[i + 1]) : 0);
        return Fail("line " + std::to_string(line) + ": the code 0x" + code +
                    " is not a Shift-JIS character");
      }
      out += converted;
    }
    // Only first bytes are looked at, as the step below skips the second byte of a pair.
    if (c == '\n') ++line;
    i += len;
  }
  return out;
}

namespace {

// Nothing is written unless the whole text converts, so a failed run leaves an existing output
// file as it was.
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
  // One pair serves both directions, since a run takes exactly one subcommand; the callbacks keep
  // it alive until parsing.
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
