// A tiny game whose start script shows values with `debug`, played by nem-run: once from a text
// script, once from a coded script packed into SCR.AOS. Both runs must say the same.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "platform/sjis.h"
#include "resource/huffman.h"
#include "support/headless_test.h"

namespace nem::test {
namespace {

constexpr const char* kStart =
    "::START\r\n"
    "# values shown one after another\r\n"
    "%dbg = 1\r\n"
    "var %a, $s, !r\r\n"
    "%a = 1 + 2 * 3\r\n"
    "debug(%a)\r\n"
    "$s = \"こんにちは\"\r\n"
    "debug($s)\r\n"
    "debug(!r)\r\n"
    "^gsb(SUB)\r\n"
    "debug(%a)\r\n"
    "debug(%none)\r\n"
    "::END\r\n";
constexpr const char* kSub =
    "::START\r\n"
    "^wh(%a < 100)\r\n"
    "%a *= 2\r\n"
    "^endw\r\n"
    "debug(\"サブルーチン\")\r\n"
    "^ret\r\n";

const std::vector<std::string> kExpected = {
    "整数変数 a の値は 7 です。",        "文字列変数 s の値は こんにちは です。",
    "実数変数 r の値は 0.000000 です。", "サブルーチン",
    "整数変数 a の値は 112 です。",      "変数 none は宣言されていません。",
};

std::string Coded(const std::string& utf8) {
  const std::string sjis = Utf8ToSjis(utf8);
  const auto coded = HuffmanEncode(std::span(reinterpret_cast<const uint8_t*>(sjis.data()), sjis.size()));
  return std::string(coded.begin(), coded.end());
}

void PutLe32(std::string& out, size_t offset, uint32_t value) {
  for (int k = 0; k < 4; ++k) out[offset + k] = static_cast<char>((value >> (8 * k)) & 0xFF);
}

// An archive: the 273-byte header, 40-byte index entries, then the members.
std::string Archive(const std::vector<std::pair<std::string, std::string>>& members) {
  const uint32_t index_size = static_cast<uint32_t>(members.size() * 40);
  std::string out(273 + index_size, '\0');
  PutLe32(out, 4, 273 + index_size);
  PutLe32(out, 8, index_size);
  uint32_t offset = 0;
  for (size_t k = 0; k < members.size(); ++k) {
    const size_t entry = 273 + k * 40;
    out.replace(entry, members[k].first.size(), members[k].first);
    PutLe32(out, entry + 32, offset);
    PutLe32(out, entry + 36, static_cast<uint32_t>(members[k].second.size()));
    offset += static_cast<uint32_t>(members[k].second.size());
  }
  for (const auto& member : members) out += member.second;
  return out;
}

struct RunLog {
  std::vector<std::string> records;      // every record, as written
  std::vector<std::string> debug_texts;  // the texts of the boxes of the debug command
};

RunLog Play(const TempDir& game) {
  const std::string log = game / "run.jsonl";
  const std::string command = std::string("'") + NEM_BINARY_DIR + "/bin/nem-run' --until 3000 --log '" + log +
                              "' '" + game.path() + "' > /dev/null 2>&1";
  EXPECT_EQ(std::system(command.c_str()), 0);
  RunLog out;
  const std::string content = ReadFile(log);
  size_t start = 0;
  while (start < content.size()) {
    size_t end = content.find('\n', start);
    if (end == std::string::npos) end = content.size();
    out.records.push_back(content.substr(start, end - start));
    const auto record = nlohmann::json::parse(out.records.back(), nullptr, false);
    if (record.is_object() && record.value("ev", "") == "msgbox" &&
        record.value("caption", "") == "debugコマンド実行") {
      out.debug_texts.push_back(record.value("text", ""));
    }
    start = end + 1;
  }
  return out;
}

TEST(ScriptScenario, DebugBoxesFromTextAndCodedScriptsAgree) {
  TempDir text_game;
  WriteFile(text_game / "txt/START.TXT", Utf8ToSjis(kStart));
  WriteFile(text_game / "txt/SUB.TXT", Utf8ToSjis(kSub));
  const RunLog text_run = Play(text_game);
  EXPECT_EQ(text_run.debug_texts, kExpected);

  TempDir coded_game;
  WriteFile(coded_game / "SCR.AOS", Archive({{"START.SCR", Coded(kStart)}, {"SUB.SCR", Coded(kSub)}}));
  const RunLog coded_run = Play(coded_game);
  EXPECT_EQ(coded_run.records, text_run.records);
}

}  // namespace
}  // namespace nem::test

namespace nem::test {
namespace {

// A script that loops for ever still lets the frame loop go on: the run reaches its time limit
// (a step bound per frame ends each frame after many steps).
TEST(ScriptScenario, EndlessLoopDoesNotFreezeTheRun) {
  TempDir game;
  WriteFile(game / "txt/START.TXT", Utf8ToSjis("::START\r\nvar%i\r\n^wh(%i>=0)\r\n%i=1\r\n^endw\r\n"));
  const std::string command = std::string("timeout 60 '") + NEM_BINARY_DIR + "/bin/nem-run' --until 20 '" +
                              game.path() + "' > /dev/null 2>&1";
  EXPECT_EQ(std::system(command.c_str()), 0);
}

}  // namespace
}  // namespace nem::test
