// scr compile|decompile: a coded script is the plain Shift-JIS script text, Huffman-coded exactly
// as .cmp pictures are.
#include <CLI/CLI.hpp>
#include <algorithm>
#include <memory>

#include "nemtool/families.h"
#include "resource/huffman.h"

namespace nem::tool {

// Turns script text into its Huffman-coded form and back, file to file. Each direction reads the
// whole input, converts it in memory and writes the output only once that has succeeded, so
// refused input leaves an existing output file alone. AddScrCommands ties both to the command
// line, where Check receives their results.
Result<void> ScrCompile(const std::string& in_txt, const std::string& out_scr) {
  auto text = ReadFileBytes(in_txt);
  if (!text) return Fail(text.error());
  // The engine's reader stops at the first zero byte: everything after it would be lost.
  if (auto zero = std::find(text->begin(), text->end(), 0); zero != text->end()) {
    return Fail(in_txt + " holds a zero byte at offset " + std::to_string(zero - text->begin()) +
                "; the script would end there");
  }
  // Measured on the plain text, before coding; a text of exactly the limit is still accepted.
  if (text->size() > kHuffmanMaxUnpacked) return Fail(in_txt + " is too large for the engine");
  return WriteFileBytes(out_scr, HuffmanEncode(*text));
}

// Writes the unpacked bytes as they are, still in Shift-JIS and without the zero-byte test of
// ScrCompile.
Result<void> ScrDecompile(const std::string& in_scr, const std::string& out_txt) {
  auto coded = ReadFileBytes(in_scr);
  if (!coded) return Fail(coded.error());
  auto text = HuffmanDecodeAll(*coded);
  if (!text) return Fail(in_scr + ": " + text.error());
  return WriteFileBytes(out_txt, *text);
}

void AddScrCommands(CLI::App& app) {
  CLI::App* scr = app.add_subcommand("scr", "plain Shift-JIS scripts <-> coded .scr scripts");
  scr->require_subcommand(1);
  // Both subcommands share this pair, which works because exactly one of them runs. The callbacks
  // hold copies of the pointers, so the strings outlive this function and are there when parsing
  // fills them.
  auto in = std::make_shared<std::string>(), out = std::make_shared<std::string>();
  CLI::App* compile = scr->add_subcommand("compile", "code IN.TXT into OUT.scr");
  compile->add_option("IN", *in)->required();
  compile->add_option("OUT", *out)->required();
  compile->callback([in, out] { Check(ScrCompile(*in, *out)); });
  CLI::App* decompile = scr->add_subcommand("decompile", "unpack IN.scr into OUT.TXT");
  decompile->add_option("IN", *in)->required();
  decompile->add_option("OUT", *out)->required();
  decompile->callback([in, out] { Check(ScrDecompile(*in, *out)); });
}

}  // namespace nem::tool
