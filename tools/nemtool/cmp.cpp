// cmp encode|decode: the Huffman coding of .cmp pictures; also the file helpers of the tools.
#include <unistd.h>

#include <CLI/CLI.hpp>
#include <filesystem>
#include <fstream>
#include <memory>

#include "nemtool/families.h"
#include "resource/huffman.h"

namespace nem::tool {

// Bridges the two ways of reporting errors: the operations return a Result so tests can inspect
// it, while command callbacks have to throw to make nemtool fail.
void Check(const Result<void>& result) {
  if (!result) throw ToolError(result.error());
}

Result<std::vector<uint8_t>> ReadFileBytes(const std::string& path) {
  // A folder opens as a stream on this system and only fails on the first read.
  std::error_code ec;
  // The error-code overload does not throw. A missing path counts as no folder here and is
  // reported by the open below.
  if (std::filesystem::is_directory(path, ec)) return Fail(path + " is a folder, not a file");
  std::ifstream in(path, std::ios::binary);
  if (!in) return Fail("cannot open " + path);
  std::vector<uint8_t> bytes{std::istreambuf_iterator<char>(in), {}};
  if (in.bad()) return Fail("cannot read " + path);
  return bytes;
}

// An existing target stays untouched until the rename, so each failure before it leaves the old
// contents in place.
Result<void> WriteFileBytes(const std::string& path, std::span<const uint8_t> bytes) {
  // The process id keeps two simultaneous runs from sharing a temporary file: for process 4321,
  // a.cmp is first written as a.cmp.tmp4321. Staying in the target's folder keeps the rename
  // within one file system.
  const std::string temp = path + ".tmp" + std::to_string(::getpid());
  {
    // The inner scope closes the stream before the file is renamed.
    std::ofstream out(temp, std::ios::binary | std::ios::trunc);
    if (!out) return Fail("cannot create " + path);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    // Buffered bytes are pushed out now so that a full disk shows in the stream state before the
    // old file is replaced.
    out.flush();
    if (!out) {
      out.close();
      std::filesystem::remove(temp);
      return Fail("cannot write " + path);
    }
  }
  std::error_code ec;
  std::filesystem::rename(temp, path, ec);
  if (ec) {
    // Reuses ec only to keep the removal from throwing; the message below does not depend on it.
    std::filesystem::remove(temp, ec);
    return Fail("cannot write " + path);
  }
  return {};
}

Result<void> CmpEncode(const std::string& in, const std::string& out) {
  auto plain = ReadFileBytes(in);
  if (!plain) return Fail(plain.error());
  // Checked before anything is written; an input of exactly the limit is accepted.
  if (plain->size() > kHuffmanMaxUnpacked) {
    return Fail(in + " is " + std::to_string(plain->size()) + " bytes; the engine unpacks at most " +
                std::to_string(kHuffmanMaxUnpacked));
  }
  return WriteFileBytes(out, HuffmanEncode(*plain));
}

Result<void> CmpDecode(const std::string& in, const std::string& out) {
  auto coded = ReadFileBytes(in);
  if (!coded) return Fail(coded.error());
  auto plain = HuffmanDecodeAll(*coded);
  // The decoder sees only bytes, so the path is added to its message here.
  if (!plain) return Fail(in + ": " + plain.error());
  return WriteFileBytes(out, *plain);
}

void AddCmpCommands(CLI::App& app) {
  CLI::App* cmp = app.add_subcommand("cmp", "Huffman coding of .cmp files");
  cmp->require_subcommand(1);
  // The options store into these strings during parsing, after this function has returned. The
  // callbacks hold copies of the pointers, which keeps the strings alive. Both subcommands can
  // share them because exactly one is run.
  auto in = std::make_shared<std::string>(), out = std::make_shared<std::string>();
  CLI::App* encode = cmp->add_subcommand("encode", "code IN into OUT");
  encode->add_option("IN", *in)->required();
  encode->add_option("OUT", *out)->required();
  encode->callback([in, out] { Check(CmpEncode(*in, *out)); });
  CLI::App* decode = cmp->add_subcommand("decode", "unpack IN into OUT");
  decode->add_option("IN", *in)->required();
  decode->add_option("OUT", *out)->required();
  decode->callback([in, out] { Check(CmpDecode(*in, *out)); });
}

}  // namespace nem::tool
