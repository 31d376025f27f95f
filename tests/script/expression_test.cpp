// Integer expressions, conditions, argument lists and assignments.
#include "script_fixture.h"

namespace nem::test {
namespace {

using ExpressionTest = ScriptTest;

TEST_F(ExpressionTest, IntegerExpressions) {
  struct Case {
    const char* text;
    int32_t value;
  };
  const Case cases[] = {
      {"1+2*3", 7},
      {"1+2&3", 3},
      {"(1+2)*3", 9},
      {"2`-1", 0},
      {"2`10", 1024},
      {"0x1F", 31},
      {"~0", -1},
      {"12AB", 12},
      {"3--5", 8},
      {"-7/2", -3},
      {"-7%2", -1},
      {"7^5|8", 10},
      {"-(2)", -2},
      {"2147483647+1", -2147483647 - 1},
      {"(-2)`3", -8},
      {"99999999999", 2147483647},
      {"-2147483648/-1", -2147483647 - 1},
  };
  for (const Case& c : cases) EXPECT_EQ(script().EvalExpression(c.text), c.value) << c.text;
  EXPECT_TRUE(Boxes().empty());
}

TEST_F(ExpressionTest, ZeroDivisionAndMissingParenthesisReportAndGoOn) {
  EXPECT_EQ(script().EvalExpression("7/0"), 1);
  EXPECT_EQ(script().EvalExpression("7%0"), 0);
  EXPECT_EQ(script().EvalExpression("(1+2"), 3);
  EXPECT_EQ(Boxes(),
            (std::vector<std::string>{"ゼロ除算エラー|式の記述に誤りがあります。正しい値は返りません。",
                                      "ゼロ除算エラー|式の記述に誤りがあります。正しい値は返りません。",
                                      "文法エラー|閉じカッコが見つかりません。"}));
}

// A line of tens of thousands of parentheses once overflowed the stack.
TEST_F(ExpressionTest, DeepParenthesesAreRefusedOnce) {
  const int kDeep = 200;
  EXPECT_EQ(script().EvalExpression(std::string(kDeep, '(') + "6" + std::string(kDeep, ')') + "*7"), 42);
  EXPECT_TRUE(Boxes().empty());
  Run("var%a\n%a=5\n%a=" + std::string(60000, '(') + "1\n%a+=1\n");
  EXPECT_EQ(Int("a"), 6);  // the refused assignment leaves the variable as it was
  EXPECT_EQ(Boxes(), (std::vector<std::string>{"文法エラー|式のカッコの入れ子が深すぎます。"}));
}

TEST_F(ExpressionTest, Conditions) {
  Run("var%a,!r,$s,$t\n%a=1\n$s=\"abc\"\n$t=\"abd\"\n");
  script().vars.Find("r")->f = 2.5f;
  struct Case {
    const char* text;
    bool value;
  };
  const Case cases[] = {
      {"(%a==1)", true},  {"(%a==1.5)", false}, {"(%a<1.5)", true}, {"(!r>2)", true},
      {"(%a!=1)", false}, {"(%a>=1)", true},    {"(2<=%a)", false}, {"($s==\"abc\")", true},
      {"($s<$t)", true},  {"($t<$s)", false},   {"($s>$s)", false}, {"(\"\x82\xa0\">$s)", true},
      {"($s!=$t)", true},
  };
  for (const Case& c : cases) EXPECT_EQ(script().EvalCondition(c.text), c.value) << c.text;
  EXPECT_TRUE(Boxes().empty());
  EXPECT_FALSE(script().EvalCondition("(%a+=1)"));
  EXPECT_FALSE(script().EvalCondition("($s+=$t)"));
  EXPECT_EQ(Boxes(),
            (std::vector<std::string>{"デバッグ|数値の関係演算に使えない演算子が使用されています。",
                                      "デバッグ|文字列の関係演算に使えない演算子が使用されています。"}));
}

TEST_F(ExpressionTest, ArgumentListValuesAndTypes) {
  Run("var%n,$s\n%n=5\n$s=\"x\"\n");
  script().ReadArgs("(%n,$s,\"a\\\"b\",-1.5,~0,0x10,LEFT,ADD)");
  const auto& a = script().args;
  EXPECT_EQ(script().arg_count, 8);
  EXPECT_EQ(a[0].type, '%');
  EXPECT_EQ(a[0].i, 5);
  EXPECT_EQ(a[1].s, "x");
  EXPECT_EQ(a[2].s, "a\"b");
  EXPECT_EQ(a[3].type, '!');
  EXPECT_FLOAT_EQ(a[3].f, -1.5f);
  EXPECT_EQ(a[4].i, -1);
  EXPECT_EQ(a[5].i, 16);
  EXPECT_EQ(a[6].i, 65520);
  EXPECT_EQ(a[7].i, 5);
  EXPECT_EQ(a[8].type, 0);
  EXPECT_TRUE(Boxes().empty());
  script().ReadArgs("");  // no list clears the buffers
  EXPECT_EQ(script().arg_count, 0);
  EXPECT_EQ(a[0].type, 0);
}

TEST_F(ExpressionTest, ArgumentListFailures) {
  script().ReadArgs("(1,2,3,4,5,6,7,8,9,10)");
  EXPECT_EQ(script().arg_count, 10);
  EXPECT_TRUE(Boxes().empty());
  script().ReadArgs("(1,2,3,4,5,6,7,8,9,10,11,12)");
  EXPECT_EQ(script().arg_count, 10);
  EXPECT_EQ(script().args[9].i, 10);
  EXPECT_EQ(Boxes(),
            std::vector<std::string>{"デバッグ|パラメータが多すぎます。以降のパラメータは捨てられます。"});

  script().ReadArgs("(%nothere,NOCONST,5)");
  EXPECT_EQ(script().arg_count, 1);  // the unknown constant skips the rest
  EXPECT_EQ(script().args[0].type, 0);
  auto boxes = Boxes();
  ASSERT_EQ(boxes.size(), 3u);
  EXPECT_EQ(boxes[1], "デバッグ|引数リスト中の変数%nothereは宣言されていません。");
  EXPECT_EQ(boxes[2], "デバッグ|名前付き定数 NOCONST は定義されていません。");
}

TEST_F(ExpressionTest, OverlongTokensAreCut) {
  const std::string long_name(300, 'a');
  script().ReadArgs("(\"" + std::string(300, 'b') + "\")");
  EXPECT_EQ(script().args[0].s.size(), 255u);
  script().ReadArgs("(" + long_name + ")");
  auto boxes = Boxes();
  ASSERT_EQ(boxes.size(), 3u);
  EXPECT_EQ(boxes[0].substr(0, boxes[0].find('|')), "文字列取得エラー");
  EXPECT_EQ(boxes[1], "トークン取得エラー|" + std::string(255, 'a'));
  script().ReadArgs("(\"unterminated");
  EXPECT_EQ(script().args[0].s, "unterminated");
}

TEST_F(ExpressionTest, IntegerAssignmentOperators) {
  struct Case {
    const char* statement;
    int32_t value;
  };
  const Case cases[] = {
      {"%v=10", 10}, {"%v+=5", 15}, {"%v-=3", 12}, {"%v*=2", 24},      {"%v/=5", 4},
      {"%v%=3", 1},  {"%v=3", 3},   {"%v`=3", 27}, {"%v&=10", 10},     {"%v|=5", 15},
      {"%v^=1", 14}, {"%v~=0", -1}, {"%v+7", -1},  {"%v=2*(3+4)", 14},
  };
  Run("var%v\n");
  for (const Case& c : cases) {
    script().ExecuteStatement(c.statement);
    EXPECT_EQ(Int("v"), c.value) << c.statement;
  }
  EXPECT_TRUE(Boxes().empty());
  script().ExecuteStatement("%v==3");
  EXPECT_EQ(Int("v"), 14);
  EXPECT_EQ(LastBox(), "NEM|不正なオペレータ【==】が指定されています。");
}

TEST_F(ExpressionTest, StringAssignment) {
  Run("var$s,$t\n$s=\"ab\"+\"cd\"\n$t=\"X\"\n$s+=$t+\"Y\"\n$t-=\"Z\"\n");
  EXPECT_EQ(Text("s"), "abcdXY");
  EXPECT_EQ(Text("t"), "X");
  script().ExecuteStatement(Utf8ToSjis("$t=\"あ\"+LEFT"));
  EXPECT_EQ(Text("t"), "あ65520");

  // joined text keeps at most 65,535 bytes and never ends in half a double-byte character
  const std::string wide = "\"" + [] {
    std::string s;
    for (int k = 0; k < 127; ++k) s += "あ";
    return s;
  }() + "\"";
  std::string many = "$s=$t";
  for (int k = 0; k < 300; ++k) many += "+$t";
  Run("var$t,$s,%i\n$t=" + wide + "\n^wh(%i<9)\n$t+=$t\n%i+=1\n^endw\n" + many + "+\"x\"\n");
  const VarRecord* t = script().vars.Find("t");
  const VarRecord* joined = script().vars.Find("s");
  ASSERT_TRUE(t && joined);
  EXPECT_EQ(t->s.size(), 65534u);
  EXPECT_EQ(joined->s, t->s);
  EXPECT_TRUE(Boxes().empty()) << LastBox();
}

}  // namespace
}  // namespace nem::test

namespace nem::test {
namespace {

// A literal without its closing quote ends with the line, without a message: a '#' ends a
// statement line before the literal is read, and games ran silently that way.
TEST_F(ExpressionTest, UnclosedLiteralEndsSilentlyAtTheLineEnd) {
  Run("var$s\ntitle(\"Game #1\")\n$s=\"ab #c\"\n");
  EXPECT_EQ(script().title_text, "Game");
  EXPECT_EQ(Text("s"), "ab");
  EXPECT_TRUE(Boxes().empty()) << LastBox();
}

// The cut of a text longer than the work area as the plain reading from the start makes it: the
// longest start of at most 65,535 bytes that ends between two characters.
std::string CutFromTheStart(const std::string& s) {
  if (s.size() <= 65535) return s;
  size_t k = 0;
  while (k < s.size()) {
    const size_t len = script_tokens::IsLead(static_cast<unsigned char>(s[k])) ? 2 : 1;
    if (k + len > 65535) break;
    k += len;
  }
  return s.substr(0, k);
}

// Appending in place gives the texts that joining and cutting would: the variable's own text is
// read as it was before the statement, and the cut falls between characters.
TEST_F(ExpressionTest, SelfAppendingKeepsTheJoinedText) {
  using Apply = std::string (*)(const std::string&);
  struct Case {
    const char* start;      // UTF-8
    const char* statement;  // UTF-8, run `times` times
    Apply spelled_out;      // the same on the old text, before the cut
    int times;
  };
  const Apply twice = [](const std::string& t) { return t + t; };
  const Case cases[] = {
      {"ab", "$t+=$t+$t", [](const std::string& t) { return t + t + t; }, 1},
      {"ab", "$t=$t+\"x\"", [](const std::string& t) { return t + "x"; }, 1},
      {"ab", "$t=\"x\"+$t+$t", [](const std::string& t) { return "x" + t + t; }, 2},
      {"ab", "$t+=$t", twice, 17},
      {"aあ", "$t+=$t", twice, 17},
      {"＝", "$t+=$t", twice, 17},  // lead bytes only: 0x81 0x81
      {"a＝", "$t+=$t", twice, 17},
      {"＝a", "$t+=$t+\"b\"", [](const std::string& t) { return t + t + "b"; }, 17},
      {"ab", "$t+=\"＝\"+$t", [](const std::string& t) { return t + Utf8ToSjis("＝") + t; }, 17},
  };
  for (const Case& c : cases) {
    Run("var$t\n$t=\"" + std::string(c.start) + "\"\n");
    std::string want = Utf8ToSjis(c.start);
    for (int k = 0; k < c.times; ++k) {
      script().ExecuteStatement(Utf8ToSjis(c.statement));
      want = CutFromTheStart(c.spelled_out(want));
      ASSERT_EQ(script().vars.Find("t")->s, want) << c.start << " " << c.statement << " #" << k;
    }
  }
  EXPECT_TRUE(Boxes().empty()) << LastBox();
}

}  // namespace
}  // namespace nem::test
