// Script lines of every kind, the line and label tables, macros and the script sources.
#include <chrono>

#include "resource/huffman.h"
#include "script_fixture.h"

namespace nem::test {
namespace {

using LoaderTest = ScriptTest;

// The line table of `utf8` (a whole script), in UTF-8.
std::vector<std::string> LinesOf(ScriptEngine& s, std::string_view utf8) {
  s.LoadScriptText(Utf8ToSjis(utf8), "T");
  std::vector<std::string> out;
  for (std::string_view line : s.lines) out.push_back(SjisToUtf8(line));
  return out;
}

using Lines = std::vector<std::string>;

TEST_F(LoaderTest, LineKinds) {
  struct Case {
    const char* script;
    Lines lines;
  };
  const Case cases[] = {
      // comments do not count, empty lines do; statements lose every blank
      {"::START\r\n# note\r\n\r\n  %a = 1 + 2 # c\r\n", {"::START", "", "%a=1+2"}},
      {"::START\r\n$s = \"a b\"\r\n", {"::START", "$s=\"ab\""}},
      // consecutive text lines join with a line-break escape
      {"::START\r\nあい\r\nうえ\r\n\r\nお\r\n", {"::START", "あい\\nうえ", "", "お"}},
      // a speaker name on its own line joins its text without a break
      {"::START\r\n[太郎]\r\nこんにちは\r\n", {"::START", "[太郎]こんにちは"}},
      {"::START\r\n[太郎] こんにちは\r\n", {"::START", "[太郎]こんにちは"}},
      // escapes: kept, voice mark running on over the line end, variable mark, dropped ones
      {"::START\r\nあ@n@F\\1\r\n", {"::START", "あ@n@F\\1"}},
      {"::START\r\n@Cv001\r\nあ\r\n", {"::START", "@Cv001あ"}},
      {"::START\r\n@Sname\r\nい\r\n", {"::START", "@Sname\\nい"}},
      {"::START\r\nあ@Hい@tう\\Vえ\r\n", {"::START", "あいうえ"}},
      {"::START\r\nあ # comment\r\nい\r\n", {"::START", "あ", "い"}},
      // choices may run over several lines; single-byte characters are dropped
      {"::START\r\n/はい/\r\n いいえ # c\r\n//x\r\n%a=1\r\n", {"::START", "/はい/いいえ//", "%a=1"}},
      // the window select is a statement
      {"::START\r\n> 2\r\n", {"::START", ">2"}},
      // lines of other kinds read as empty; ::END ends the table
      {"::START\r\n*junk\r\n::END\r\n%a=1\r\n", {"::START", "", "::END"}},
      // a lone LF and no final line end are read as well
      {"::START\n%a=1", {"::START", "%a=1"}},
  };
  for (const Case& c : cases) EXPECT_EQ(LinesOf(script(), c.script), c.lines) << c.script;
  EXPECT_TRUE(Boxes().empty());
}

TEST_F(LoaderTest, PlayModeTwoKeepsTextLinesApart) {
  script().play_mode = 2;
  EXPECT_EQ(LinesOf(script(), "::START\r\nあ\r\nい\r\n[名]\r\nう\r\nえ\r\n"),
            (Lines{"::START", "あ", "い", "[名]う\\nえ"}));
}

TEST_F(LoaderTest, BadTextReportsWithTheLineSoFar) {
  EXPECT_EQ(LinesOf(script(), "::START\r\nあ@Xい\r\nう\r\n"), (Lines{"::START", "あ@X", "う"}));
  EXPECT_EQ(LastBox(), "表示文字列が不正です|あ@X");
  // a choice list that never closes takes in the rest of the script, and says so
  EXPECT_EQ(LinesOf(script(), "::START\r\n/はい/いいえ/\r\n%a=1\r\n"), (Lines{"::START", "/はい/いいえ/"}));
  EXPECT_EQ(LastBox(), "デバッグ|選択肢の終わり // が見つかりません。");
  // an escape before a double-byte character shows that character whole
  EXPECT_EQ(LinesOf(script(), "::START\r\nあ@い\r\n"), (Lines{"::START", "あ@い"}));
  EXPECT_EQ(LastBox(), "表示文字列が不正です|あ@い");
  EXPECT_EQ(LinesOf(script(), "::START\r\nあa い\r\n"), (Lines{"::START", "あa"}));
  EXPECT_EQ(LastBox(), "表示文字列が不正です。|あa");
  EXPECT_EQ(LinesOf(script(), "::START\r\n[名前\r\nあ\r\n"), (Lines{"::START", "[名前\\nあ"}));
  EXPECT_EQ(LastBox(), "デバッグ|名前表示指定が不正です。");
}

TEST_F(LoaderTest, OverlongLinesAreCut) {
  std::string text = "::START\r\n%a=" + std::string(70000, '1') + "\r\n";
  script().LoadScriptText(text, "T");
  ASSERT_EQ(script().lines.size(), 2u);
  EXPECT_EQ(script().lines[1].size(), 65536u);
  std::string story = "::START\r\n";
  for (int k = 0; k < 20000; ++k) story += Utf8ToSjis("あいう\r\n");
  script().LoadScriptText(story, "T");
  // 160,000 bytes of joined text: two cut texts of at most 65,535 bytes, then the rest
  ASSERT_EQ(script().lines.size(), 4u);
  EXPECT_LE(script().lines[1].size(), 65535u);
  EXPECT_LE(script().lines[2].size(), 65535u);
  EXPECT_EQ(Boxes().size(), 3u);
}

TEST_F(LoaderTest, LabelsAndStartPosition) {
  script().LoadScriptText(Utf8ToSjis("::A\r\n:x\r\n::B\r\n:y\r\n%a=1\r\n:z\r\n::C\r\n:w\r\n"), "T", "B");
  EXPECT_EQ(script().sections.Find("A"), 1);
  EXPECT_EQ(script().sections.Find("C"), 7);
  EXPECT_EQ(script().sections.Find("b"), -1);  // case matters
  EXPECT_EQ(script().line_number, 3);          // the next step runs line 4
  EXPECT_EQ(script().locals.Find("y"), 4);
  EXPECT_EQ(script().locals.Find("z"), 6);
  EXPECT_EQ(script().locals.Find("x"), -1);
  EXPECT_EQ(script().locals.Find("w"), -1);
  EXPECT_EQ(script().section_label, "B");
}

TEST_F(LoaderTest, MissingLabelRunsTheBuiltInScript) {
  script().LoadScriptText("::START\r\n%a=1\r\n", "FILE", "NOPE");
  EXPECT_EQ(LastBox(), "エラー|「 NOPE 」ラベルは存在しません。\n「 FILE 」ファイルを無効化します。");
  EXPECT_EQ(script().lines, (std::vector<std::string>{"::START", "^ret", "::END"}));
  script().ExecuteStep();
  EXPECT_TRUE(script().Halted());
  EXPECT_EQ(LastBox(),
            "デバッグ|^gsb / ^jsb のない ^ret が発行されました。\n        スクリプトの実行を終了します。");
}

TEST_F(LoaderTest, MacroDefinitionsAndRefusals) {
  script().LoadScriptText(
      "::START\r\n^macro(\"twice\")\r\n%n*=2\r\n^endm\r\n^macro(\"wait\")\r\n%n+=100\r\n^endm\r\n"
      "^macro(\"twice\")\r\n%n+=1000\r\n^endm\r\n%n=1\r\n",
      "T");
  ASSERT_TRUE(script().macros.contains("twice"));
  EXPECT_EQ(script().macros["twice"], (std::vector<std::string>{"%n*=2", "^endm"}));
  EXPECT_FALSE(script().macros.contains("wait"));
  // the refused bodies stay in the script as ordinary lines; definitions take no line numbers
  EXPECT_EQ(script().lines,
            (std::vector<std::string>{"::START", "%n+=100", "^endm", "%n+=1000", "^endm", "%n=1"}));
  EXPECT_EQ(Boxes(),
            (std::vector<std::string>{"マクロ名設定エラー|マクロ名にキーワード wait は使用できません。",
                                      "マクロ名設定エラー|マクロ名 twice は既に使用されています。"}));
}

// A script read again meets its own macro definitions: they are the same ones and keep their
// bodies out of the line table, so returns and restored positions land on the right line.
TEST_F(LoaderTest, ReloadedScriptKeepsItsLineNumbers) {
  WriteScript("SUB", "::START\n^ret\n");
  Run("^macro(\"inc\")\nnop\n%r+=1\n^endm\nvar%r\ninc\n^gsb(SUB)\n%r+=10\n");  // "nop": not executed
  EXPECT_EQ(Int("r"), 11);
  EXPECT_TRUE(Boxes().empty()) << LastBox();
  EXPECT_EQ(script().lines.size(), 5u);

  script().RestorePosition("TEST", "START", "", 3);  // after "inc"
  Continue();
  EXPECT_EQ(Int("r"), 21);
  EXPECT_TRUE(Boxes().empty()) << LastBox();

  // another definition under a used name is still refused
  WriteScript("OTHER", "::START\n^macro(\"inc\")\n%r+=100\n^endm\n");
  script().LoadScript("OTHER");
  EXPECT_EQ(script().lines, (std::vector<std::string>{"::START", "%r+=100", "^endm"}));
  EXPECT_EQ(LastBox(), "マクロ名設定エラー|マクロ名 inc は既に使用されています。");
}

TEST_F(LoaderTest, SourcesInOrderAndMissingScript) {
  const std::string plain = Utf8ToSjis("::START\r\n%a=1\r\n");
  const std::string coded_text = Utf8ToSjis("::START\r\n%a=2\r\n");
  const std::vector<uint8_t> coded =
      HuffmanEncode(std::span(reinterpret_cast<const uint8_t*>(coded_text.data()), coded_text.size()));
  WriteFile(dir_ / "SCR/ONE.scr", std::string(coded.begin(), coded.end()));
  script().LoadScript("ONE");
  EXPECT_EQ(script().lines[1], "%a=2");
  WriteFile(dir_ / "txt/ONE.TXT", plain);
  script().LoadScript("ONE");
  EXPECT_EQ(script().lines[1], "%a=1");  // the text file comes first
  EXPECT_TRUE(Boxes().empty());

  WriteFile(dir_ / "SCR/BAD.scr", std::string(coded.begin(), coded.begin() + 6));
  script().LoadScript("BAD");
  EXPECT_EQ(script().lines, (std::vector<std::string>{"::START", "^ret", "::END"}));
  EXPECT_EQ(Boxes().size(), 1u);

  script().LoadScript("NONE");
  EXPECT_EQ(LastBox(), "エラー|「 NONE 」スクリプトファイルは存在しません。");
  EXPECT_EQ(script().lines, (std::vector<std::string>{"::START", "^ret", "::END"}));

  script().LoadScript("../ONE");
  EXPECT_EQ(script().lines, (std::vector<std::string>{"::START", "^ret", "::END"}));
  EXPECT_EQ(Boxes().size(), 3u);
}

}  // namespace
}  // namespace nem::test

namespace nem::test {
namespace {

// Loading a file that defines macros again: the identical definition is passed over silently,
// messages of its body included; a different one is refused once and its lines are read once, as
// ordinary lines.
TEST_F(LoaderTest, DefinitionsMetAgainOnReload) {
  WriteScript("DEF", "::START\n^macro(\"q\")\nあ@Xい\n%r+=1\n^endm\n%r=5\n");
  script().LoadScript("DEF");
  const std::vector<std::string> first = Boxes();
  EXPECT_EQ(first, (std::vector<std::string>{"表示文字列が不正です|あ@X"}));
  const std::vector<std::string> lines(script().lines.begin(), script().lines.end());
  script().LoadScript("DEF");
  EXPECT_EQ(Boxes(), first);
  EXPECT_EQ(script().lines, lines);

  WriteScript("DEF", "::START\n^macro(\"q\")\nあ@Xい\n%r+=2\n^endm\n%r=5\n");
  script().LoadScript("DEF");
  EXPECT_EQ(Boxes(), (std::vector<std::string>{"表示文字列が不正です|あ@X",
                                               "マクロ名設定エラー|マクロ名 q は既に使用されています。",
                                               "表示文字列が不正です|あ@X"}));
  EXPECT_EQ(SjisToUtf8(std::string(script().lines[1])), "あ@X");
  EXPECT_EQ(script().lines.size(), 5u);
  EXPECT_EQ(script().macros["q"], (std::vector<std::string>{Utf8ToSjis("あ@X"), "%r+=1", "^endm"}));
}

// The check of a definition met again takes time linear in its body: a script of refused
// definitions loads about as fast as the same script without them (reading on to the end for each
// of them took seconds).
TEST_F(LoaderTest, RefusedDefinitionsLoadInLinearTime) {
  WriteScript("DEF", "::START\n^macro(\"m\")\n%r+=1\n^endm\n");
  script().LoadScript("DEF");
  std::string refused = "::START\n", plain = "::START\n";
  for (int k = 0; k < 400; ++k) {
    refused += "^macro(\"m\")\n";
    plain += "%a=2\n";
    for (int n = 0; n < 1000; ++n) {
      refused += "%a=1\n";
      plain += "%a=1\n";
    }
  }
  WriteScript("REFUSED", refused);
  WriteScript("PLAIN", plain);
  auto load_time = [&](const char* name) {
    const auto start = std::chrono::steady_clock::now();
    script().LoadScript(name);
    return std::chrono::steady_clock::now() - start;
  };
  const auto plain_time = load_time("PLAIN");
  const auto refused_time = load_time("REFUSED");
  EXPECT_LT(refused_time, plain_time * 10 + std::chrono::milliseconds(100))
      << std::chrono::duration<double>(refused_time).count() << " s against "
      << std::chrono::duration<double>(plain_time).count() << " s";
  EXPECT_EQ(Boxes().size(), 400u);
  EXPECT_EQ(script().lines.size(), 400001u);
}

// The lines live in one buffer: a million short lines cost a few bytes each beyond their text.
TEST_F(LoaderTest, LinesAreHeldCompactly) {
  std::string text = "::START\r\n";
  for (int k = 0; k < 1000000; ++k) text += "%a=1\r\n";
  script().LoadScriptText(text, "T");
  ASSERT_EQ(script().lines.size(), 1000001u);
  EXPECT_EQ(script().lines[1000000], "%a=1");
  EXPECT_EQ(std::string(script().lines.c_str(5)), "%a=1");
  EXPECT_LT(script().lines.HeldBytes(), 1000001u * (5 + 4) * 9 / 8 + 1024);
  EXPECT_TRUE(Boxes().empty());
}

// A script of more lines than a table holds is refused like a damaged file: six coded bytes that
// unpack to the largest size the format allows, every byte a CR.
TEST_F(LoaderTest, ScriptWithTooManyLinesIsRefused) {
  const uint32_t size = static_cast<uint32_t>(kHuffmanMaxUnpacked);
  const uint8_t crs[] = {'\r', '\r'};
  std::vector<uint8_t> coded = HuffmanEncode(crs);  // a tree of one leaf: the size, then two bytes
  ASSERT_EQ(coded.size(), 6u);
  for (int k = 0; k < 4; ++k) coded[k] = static_cast<uint8_t>(size >> (8 * k));
  WriteFile(dir_ / "SCR/START.scr", std::string(coded.begin(), coded.end()));
  script().macros.clear();
  script().LoadScript("START");
  EXPECT_EQ(script().lines, (std::vector<std::string>{"::START", "^ret", "::END"}));
  EXPECT_EQ(LastBox(),
            "エラー|「 START 」スクリプトファイルが壊れています。\n行が多すぎます（8388608 行まで）。");
  EXPECT_EQ(Boxes().size(), 1u);
  EXPECT_EQ(script().line_number, 1);

  // macros the refused script defined are gone with it
  std::string defining =
      "::START\r\n^macro(\"gone\")\r\n%a=1\r\n^endm\r\n" + std::string(ScriptLines::kMaxLines, '\n');
  script().LoadScriptText(defining, "T");
  EXPECT_FALSE(script().macros.contains("gone"));
  EXPECT_EQ(script().lines.size(), 3u);
}

}  // namespace
}  // namespace nem::test
