// Each tool family adds its subcommands to nemtool's command line. The operations behind the
// subcommands are plain functions, so tests can call them directly.
#pragma once

#include <cstdint>
#include <span>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "platform/result.h"

namespace CLI {
class App;
}

namespace nem::tool {

void AddAosCommands(CLI::App& app);   // aos pack|list|extract
void AddCmpCommands(CLI::App& app);   // cmp encode|decode
void AddScrCommands(CLI::App& app);   // scr compile|decompile
void AddSjisCommands(CLI::App& app);  // sjis to|from
void AddPicCommands(CLI::App& app);   // pic encode|decode
void AddListCommands(CLI::App& app);  // list encode|decode

// Thrown by a subcommand that failed; nemtool prints the message and exits with status 1.
struct ToolError : std::runtime_error {
  using std::runtime_error::runtime_error;
};
// Throws ToolError with the result's message when it failed.
void Check(const Result<void>& result);

// Whole files of the tools' own inputs and outputs. Writing goes to a temporary file beside the
// target that is renamed over it, so a failed run leaves no half-written output.
Result<std::vector<uint8_t>> ReadFileBytes(const std::string& path);
Result<void> WriteFileBytes(const std::string& path, std::span<const uint8_t> bytes);

// aos: the archive header's unused bytes carry nemtool's mark: bytes 0-3 "NEMA", bytes 12-27 the
// text "nem archive 1" padded with zeros; the rest is zero. Data follows the index directly.
struct AosEntry {
  std::string name;               // UTF-8
  uint32_t offset = 0, size = 0;  // offset from the data start
};
Result<void> AosPack(const std::string& archive, const std::vector<std::string>& files);
Result<std::vector<AosEntry>> AosList(const std::string& archive);
// All members, or the named ones (UTF-8 names), into `outdir`; names that would leave it are refused.
Result<void> AosExtract(const std::string& archive, const std::string& outdir,
                        const std::vector<std::string>& names);

Result<void> CmpEncode(const std::string& in, const std::string& out);
Result<void> CmpDecode(const std::string& in, const std::string& out);
Result<void> ScrCompile(const std::string& in_txt, const std::string& out_scr);
Result<void> ScrDecompile(const std::string& in_scr, const std::string& out_txt);

// UTF-8 text -> Shift-JIS (a leading byte-order mark is dropped) and back; a character that has
// no counterpart is refused with its line number.
Result<std::string> Utf8TextToSjis(std::string_view utf8);
Result<std::string> SjisTextToUtf8(std::string_view sjis);
Result<void> SjisTo(const std::string& in, const std::string& out);
Result<void> SjisFrom(const std::string& in, const std::string& out);

// list: the gallery ("cg") and recollection ("hm") list files from their text form (UTF-8 lines
// of a number and a picture name) and back.
Result<std::vector<uint8_t>> ListEncode(const std::string& kind, std::string_view text);
Result<std::string> ListDecode(const std::string& kind, std::span<const uint8_t> bytes);

}  // namespace nem::tool
