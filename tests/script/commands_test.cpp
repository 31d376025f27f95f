// Declarations, containers, globals and the system and state commands.
#include "script_fixture.h"

namespace nem::test {
namespace {

using CommandsTest = ScriptTest;

TEST_F(CommandsTest, BuiltInTablesInOrder) {
  ASSERT_GE(script().vars.size(), 3u);
  EXPECT_EQ(script().vars[0].name, "reg");
  EXPECT_EQ(script().vars[1].name, "dbg");
  EXPECT_EQ(script().vars[2].name, "bgm");
  EXPECT_EQ(script().call_stack[0].name, "top");
  // NON is held as the positive number 65523, the 16-bit pattern of -13 without its sign, whereas
  // ALL is a true -1. A script value of -13 would therefore not equal NON.
  EXPECT_EQ(script().constants.Find("NON")->i, 65523);
  EXPECT_EQ(script().constants.Find("ALL")->i, -1);
  EXPECT_EQ(script().constants.Find("EF_RRL")->i, 17);
}

TEST_F(CommandsTest, DeclarationsKeepExistingValues) {
  // Commands need no space before the name. The second var%a comes after %a=4, so it must report
  // the repeat and leave the 4 alone. In the same way, the second def of 名前 is refused and the
  // first text stays.
  Run("var%a,$b,!c\n%a=4\nvar%a,&x\ndef名前\"太郎\"\ndef数-3\ndef率-1.5\ndef名前\"x\"\ndef値5\n");
  EXPECT_EQ(script().vars.Find("b")->type, '$');
  EXPECT_EQ(script().vars.Find("c")->type, '!');
  EXPECT_EQ(Int("a"), 4);
  EXPECT_EQ(Text("名前"), "太郎");
  EXPECT_EQ(Int("数"), -3);
  EXPECT_FLOAT_EQ(script().vars.Find(Utf8ToSjis("率"))->f, -1.5f);
  EXPECT_EQ(Int("値5"), 0);  // digits belong to the name: only a sign or a quote ends it
  EXPECT_EQ(Boxes(), (std::vector<std::string>{
                         "デバッグ|変数 a が再宣言されました。",
                         "デバッグ|変数&xの宣言に不正な識別子が使用されています。",
                         "デバッグ|定数 名前 が再宣言されているか、同じ名前の変数が存在します。"}));
}

TEST_F(CommandsTest, QueuesAndStacks) {
  // The queue holds 1, 2, "three" and deque puts the oldest, 1, in %reg. The stack gives back 8
  // before 7. Each result is copied out of %reg at once because the next pop overwrites it. The
  // third pop, the repeated que(q) and deque(none) each raise one box.
  Run("var%first,%last\nque(q,1)\nenque(q,2,\"three\")\ndeque(q)\n%first=%reg\nstack(s)\npush(s,7,8)\npop(s)"
      "\n"
      "%last=%reg\npop(s)\npop(s)\nque(q)\ndeque(none)\n");
  EXPECT_EQ(Int("first"), 1);
  EXPECT_EQ(Int("last"), 8);
  // The 7 is from the second pop: neither the pop on the empty stack nor the deque of an
  // undeclared queue touches %reg.
  EXPECT_EQ(RegInt(), 7);
  const VarTable& q = *script().vars.Find("q")->table;
  // The repeated que(q) reports but does not empty the queue, so the two elements left after deque
  // are still there.
  ASSERT_EQ(q.size(), 2u);
  EXPECT_EQ(q[0].name, "que");
  EXPECT_EQ(q[0].i, 2);
  EXPECT_EQ(q[1].s, "three");
  EXPECT_TRUE(script().vars.Find("s")->table->empty());
  EXPECT_EQ(Boxes(),
            (std::vector<std::string>{"デバッグ|s は空です。", "デバッグ|キュー変数 q が再宣言されました。",
                                      "デバッグ|キュー変数 none が宣言されていません。"}));
}

TEST_F(CommandsTest, GlobalsReadAndWrite) {
  // A write leaves the previous value in %reg: -1 when flag is new, then 1 when 2 replaces it. A
  // second argument of -1 reads instead, giving 2 and storing nothing. Reading a missing global
  // also gives -1 and does not create it.
  Run("var%a,%b,%c,$s\nglobal(%flag,1)\n%a=%reg\nglobal(%flag,2)\n%b=%reg\nglobal(%flag,-1)\n%c=%reg\n"
      "$s=\"text\"\nglobal($name,$s)\nglobal(%missing,-1)\n");
  EXPECT_EQ(Int("a"), -1);
  EXPECT_EQ(Int("b"), 1);
  EXPECT_EQ(Int("c"), 2);
  EXPECT_EQ(RegInt(), -1);
  EXPECT_EQ(script().globals.Find("flag")->i, 2);
  EXPECT_EQ(script().globals.Find("name")->s, "text");
  EXPECT_EQ(script().globals.Find("missing"), nullptr);
  Run("global(&bad)\nglobal(%x,%nothere)\n");
  EXPECT_EQ(Boxes(), (std::vector<std::string>{"デバッグ|グローバル変数badの宣言に型識別子がありません。",
                                               "デバッグ|globalコマンドの引数変数が存在しません。"}));
}

TEST_F(CommandsTest, EngineAccessByName) {
  Run("var%Score,$Name\n%Score=12\n$Name=\"n\"\n");
  EXPECT_EQ(std::get<int32_t>(script().FindScriptValue("score", script().vars)), 12);
  EXPECT_EQ(std::get<std::string>(script().FindScriptValue("NAME", script().vars)), "n");
  // An unknown name gives integer 0, so a caller cannot tell it from a variable that holds 0.
  EXPECT_EQ(std::get<int32_t>(script().FindScriptValue("nothing", script().vars)), 0);
  EXPECT_EQ(script().SetScriptInteger("SCORE", 5), 1);
  EXPECT_EQ(Int("Score"), 5);
  // The result is 1 only when an integer was stored; a text variable and an unknown name both give
  // 0.
  EXPECT_EQ(script().SetScriptInteger("name", 5), 0);
  EXPECT_EQ(script().SetScriptInteger("nothing", 5), 0);

  // the second byte of a double-byte character is no letter: カ and ニ differ only by 0x20 there
  Run("var%カ,%ニ\n%カ=1\n%ニ=2\n");
  // Folding case byte by byte would make the two names equal, and this lookup could then return
  // the 1 of カ.
  EXPECT_EQ(std::get<int32_t>(script().FindScriptValue(Utf8ToSjis("ニ"), script().vars)), 2);
  EXPECT_EQ(script().SetScriptInteger(Utf8ToSjis("ニ"), 7), 1);
  EXPECT_EQ(Int("カ"), 1);
  EXPECT_EQ(Int("ニ"), 7);
}

TEST_F(CommandsTest, DebugShowsValues) {
  // The first debug(%a) runs before %dbg=1 and shows nothing, and neither does the last one, which
  // lacks parentheses. That leaves six boxes.
  Run("var%a,$s,!r,%dummy\n%a=7\n$s=\"abc\"\nque(q)\ndebug(%a)\n%dbg=1\ndebug(%a)\ndebug($s)\ndebug(!r)\n"
      "debug(%q)\ndebug(%none)\ndebug(\"hello\")\ndebug%a\n");
  EXPECT_EQ(
      Boxes(),
      (std::vector<std::string>{
          "debugコマンド実行|整数変数 a の値は 7 です。", "debugコマンド実行|文字列変数 s の値は abc です。",
          "debugコマンド実行|実数変数 r の値は 0.000000 です。", "debugコマンド実行|q は表示できません。",
          "debugコマンド実行|変数 none は宣言されていません。", "debugコマンド実行|hello"}));
}

TEST_F(CommandsTest, ValueFunctions) {
  struct Case {
    const char* statement;
    int32_t reg;
  };
  // max and min give the zero-based position of the winning argument, not its value, and the first
  // of equals wins: 3,7,7,1 gives 1. num gives 0 for an argument that is not text and clamps a
  // number too large for 32 bits.
  const Case cases[] = {{"max(3,7,7,1)", 1},
                        {"min(3,1,1)", 1},
                        {"max(-5)", 0},
                        {"num(\"0x1F\")", 31},
                        {"num(\"-12\")", -12},
                        {"num(5)", 0},
                        {"num(\"99999999999\")", 2147483647},
                        {"num(\"~0\")", -1}};
  for (const Case& c : cases) {
    Run(std::string(c.statement) + "\n");
    EXPECT_EQ(RegInt(), c.reg) << c.statement;
  }
  Run("num(\"－１２\")\n");
  EXPECT_EQ(RegInt(), -12);
  struct TextCase {
    const char* statement;
    const char* text;
  };
  // str writes full-width characters and keeps at least one decimal for a real number, so 2.0 does
  // not shrink to ２. A text argument gives ０ without a box.
  const TextCase texts[] = {{"str(-5)", "－５"},       {"str(120)", "１２０"}, {"str(1.25)", "１．２５"},
                            {"str(0.05)", "０．０５"}, {"str(2.0)", "２．０"}, {"str(\"x\")", "０"}};
  for (const TextCase& c : texts) {
    Run(std::string(c.statement) + "\n");
    EXPECT_EQ(script().Reg().type, '$');
    EXPECT_EQ(SjisToUtf8(script().Reg().s), c.text) << c.statement;
  }
  EXPECT_TRUE(Boxes().empty());
}

TEST_F(CommandsTest, RandUsesTheClockSeededGenerator) {
  platform_->clock().Sleep(1234);
  // The seed is read just before the command runs; the expected number holds only if the clock
  // stands still in between.
  const uint32_t seed = app_->Ticks();
  // One step of the linear congruential generator; bits 16 to 30 of the state form the number,
  // which is then reduced modulo the argument.
  const uint32_t state = seed * 214013u + 2531011u;
  Run("rand(6)\n");
  EXPECT_EQ(RegInt(), static_cast<int32_t>((state >> 16) & 0x7FFF) % 6);
  Run("rand(0)\n");
  EXPECT_EQ(RegInt(), 0);
  // The 9 is a marker: a refused argument must leave %reg as it was.
  Run("var%r\n%r=3\n%reg=9\nrand(\"x\")\n");
  EXPECT_EQ(RegInt(), 9);
  EXPECT_EQ(LastBox(), "デバッグ|randコマンドの引数が不正です。");
}

TEST_F(CommandsTest, TitleMemoAndCaption) {
  Run("title(\"ゲーム\")\nmemo(\"第一章\")\n");
  EXPECT_EQ(SjisToUtf8(script().caption()), "ゲーム － 第一章");
  script().SetCaption(Utf8ToSjis("ゲーム － ABC"));
  Run("memo(\"abc\")\n");
  EXPECT_EQ(SjisToUtf8(script().caption()), "ゲーム － ABC");  // same but for the letter case
  Run("memo(\"カ\")\nmemo(\"ニ\")\n");  // differ in a second byte only, as 'J' and 'j' do
  EXPECT_EQ(SjisToUtf8(script().caption()), "ゲーム － ニ");
  Run("title(\"新\")\n");
  EXPECT_EQ(script().memo_text, "");
  EXPECT_EQ(SjisToUtf8(script().caption()), "新");
  const auto captions = LogRecords(*platform_, "caption");
  ASSERT_FALSE(captions.empty());
  EXPECT_EQ(captions.back()["text"], "新");
}

TEST_F(CommandsTest, ModesPermissionsAndWaits) {
  nem().save_allowed = nem().load_allowed = 1;
  Run("savedisable\nloaddisable\n");
  EXPECT_EQ(nem().save_allowed, 0);
  EXPECT_EQ(nem().load_allowed, 0);
  // In play mode 1 saveenable has no effect, so the flag cleared above stays 0.
  Run("mode(1)\nsaveenable\nloadenable\n");
  EXPECT_EQ(script().play_mode, 1);
  EXPECT_EQ(nem().save_allowed, 0);
  script().play_mode = 0;

  // With text mode 4 pause sets no wait. After skipdisable drops the mode to 0, the same command
  // does.
  nem().text_mode = 4;
  Run("pause\n");
  EXPECT_EQ(script().wait_state, 0u);
  Run("skipdisable\npause\n");
  EXPECT_EQ(nem().text_mode, 0);
  EXPECT_EQ(script().wait_state, 4u);
  script().wait_state = 0;
  Run("skipenable\nreadal(0)\n");
  // skipenable sets mode 1 and does not bring back the earlier 4.
  EXPECT_EQ(nem().text_mode, 1);
  EXPECT_EQ(script().readal, 0);
}

TEST_F(CommandsTest, FloatOpensAddressesButNoOptions) {
  Run("float(12,\"https://example.org/\")\nfloat(12,\"--help\")\nfloat(99)\nfloat(3)\n");
  const auto opened = LogRecords(*platform_, "open");
  // Only the web address reaches the platform; the text starting with dashes and the two calls
  // without a target open nothing.
  ASSERT_EQ(opened.size(), 1u);
  EXPECT_EQ(opened[0]["target"], "https://example.org/");
}

TEST_F(CommandsTest, BacktitleLoadsTheTitleScript) {
  WriteScript("TITLE", "::START\n%reg=77\n");
  // backtitle is called inside a subroutine to show that the call stack is cut back to its single
  // base entry. The %a=1 after it must not run, hence the 0 below.
  Run("var%a\n^gsb(.SUB)\n::SUB\nbacktitle\n%a=1\n");
  EXPECT_EQ(script().script_name, "TITLE");
  EXPECT_EQ(script().wait_state, 0x1000u);
  EXPECT_EQ(script().call_stack.size(), 1u);
  EXPECT_EQ(nem().step_routine, CNemBase::StepRoutine::kReset);
  EXPECT_EQ(Int("a"), 0);
  ASSERT_NE(script().globals.Find("Mode01"), nullptr);
}

}  // namespace
}  // namespace nem::test

namespace nem::test {
namespace {

// Without its type character the message names the variable whole.
TEST_F(CommandsTest, GlobalWithoutTypeNamesTheWholeVariable) {
  Run("global(flag,1)\n");
  EXPECT_EQ(Boxes(), (std::vector<std::string>{"デバッグ|グローバル変数flagの宣言に型識別子がありません。"}));
  EXPECT_EQ(script().globals.Find("flag"), nullptr);
  // Had the first letter been taken for a type character, the value would have been stored under
  // lag.
  EXPECT_EQ(script().globals.Find("lag"), nullptr);
}

}  // namespace
}  // namespace nem::test
