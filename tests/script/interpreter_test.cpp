// The interpreter: control keywords, jumps and calls, macros, the command table and waits.
#include "script_fixture.h"

namespace nem::test {
namespace {

using InterpreterTest = ScriptTest;

// Each script leaves its result in %r.
TEST_F(InterpreterTest, ControlFlowScripts) {
  struct Case {
    const char* name;
    const char* script;
    int32_t r;
  };
  const Case cases[] = {
      {"if false without else", "var%r\n^if(%r==1)\n%r=5\n^if(%r==0)\n%r=6\n^endi\n^endi\n%r+=1\n", 1},
      {"if true skips else", "var%r\n^if(%r==0)\n%r=5\n^else\n%r=6\n^endi\n", 5},
      {"elif chain",
       "var%r\n%r=2\n^if(%r==1)\n%r=10\n^elif(%r==2)\n%r=20\n^elif(%r==2)\n%r=30\n^else\n%r=40\n^endi\n", 20},
      {"else taken", "var%r\n^if(%r==1)\n%r=10\n^elif(%r==2)\n%r=20\n^else\n%r=40\n^endi\n", 40},
      {"switch integer",
       "var%r,%n\n%n=2\n^sw(%n)\n^case(1)\n%r=1\n^case(2)\n%r+=2\n^case(3)\n%r+=4\n^df\n%r+=8\n^ends\n%r+="
       "16\n",
       18},
      {"switch default", "var%r,%n\n%n=9\n^sw(%n)\n^case(1)\n%r=1\n^df\n%r=8\n^ends\n", 8},
      {"switch text with nested switch",
       "var%r,$s\n$s=\"b\"\n^sw($s)\n^case(\"a\")\n^sw($s)\n^case(\"b\")\n%r=99\n^ends\n^case(\"b\")\n%r+="
       "3\n^ends\n",
       3},
      {"while loop", "var%r,%i\n^wh(%i<10)\n%r+=%i\n%i+=1\n^endw\n", 45},
      {"while false on entry", "var%r\n^wh(%r>0)\n%r=100\n^endw\n%r+=1\n", 1},
      {"break and continue",
       "var%r,%i\n^wh(%i<10)\n%i+=1\n^if(%i==3)\n^cont\n^endi\n^if(%i==6)\n^brk\n^endi\n%r+=%i\n^endw\n",
       1 + 2 + 4 + 5},
      {"nested loops", "var%r,%i,%j\n^wh(%i<3)\n%j=0\n^wh(%j<4)\n%r+=1\n%j+=1\n^endw\n%i+=1\n^endw\n", 12},
      {"jsb and ret", "var%r\n^jsb(sub)\n%r+=10\n^jp(end)\n:sub\n%r+=1\n^ret\n:end\n", 11},
      {"go to a section", "var%r\n^go(.TWO)\n%r=1\n::TWO\n%r+=7\n", 7},
      {"sections run on", "var%r\n::NEXT\n%r=3\n", 3},
  };
  for (const Case& c : cases) {
    Run(c.script);
    EXPECT_EQ(Int("r"), c.r) << c.name;
    EXPECT_TRUE(Boxes().empty()) << c.name << ": " << LastBox();
    EXPECT_EQ(script().call_stack.size(), 1u) << c.name;
  }
}

TEST_F(InterpreterTest, PositionLabels) {
  Run("var%r\n:here\n^if(%r==1)\n^endi\n%r=1\n^wait\n");
  EXPECT_EQ(script().position_label, "^if5");  // the ^endi reached
  Run("var%r\n:here\n%r=1\n^wait\n");
  EXPECT_EQ(script().position_label, "here");
}

TEST_F(InterpreterTest, SubroutinesAcrossScripts) {
  WriteScript("SUB", "::START\n%r+=1\n^jp(inner)\n%r=1000\n:inner\n%r+=10\n^ret\n::OTHER\n%r+=100\n^ret\n");
  Run("var%r\n^gsb(SUB)\n^gsb(SUB.OTHER)\n%r+=5000\n");
  EXPECT_EQ(Int("r"), 5111);
  EXPECT_EQ(script().script_name, "TEST");
  EXPECT_EQ(script().section_label, "START");
  EXPECT_TRUE(Boxes().empty()) << LastBox();

  // a jump keeps the gsb record; ^go drops every record
  WriteScript("KEEP", "::START\n^jp(x)\n:x\n%r=script\n^wait\n");
  Run("var%r,%script\n^gsb(KEEP)\n");
  EXPECT_EQ(script().call_stack.size(), 2u);
  WriteScript("FAR", "::START\n%r=7\n^ret\n");
  Run("var%r\n^wh(%r==0)\n^jsb(a)\n:a\n^go(FAR)\n");
  EXPECT_EQ(Int("r"), 7);
  EXPECT_TRUE(script().Halted());  // its ^ret has no call left
  EXPECT_EQ(LastBox(),
            "デバッグ|^gsb / ^jsb のない ^ret が発行されました。\n        スクリプトの実行を終了します。");
}

TEST_F(InterpreterTest, RestoredPositionGoesOnAfterItsLine) {
  WriteScript("SAVED", "::START\n%r=1\n::SEC\n%r+=10\n%r+=100\n");
  Run("var%r\n");
  script().RestorePosition("SAVED", "SEC", "mark", 4);
  EXPECT_EQ(script().position_label, "mark");
  Continue();
  EXPECT_EQ(Int("r"), 100);
  script().RestorePosition("SAVED", "NOSEC", "mark", 4);
  EXPECT_EQ(script().script_name, "SAVED");
  EXPECT_EQ(script().lines.size(), 3u);  // the built-in script after the message
}

TEST_F(InterpreterTest, JumpTargetsFromStringVariables) {
  WriteScript("DEST", "::START\n%r=1\n^ret\n::SEC\n%r=2\n^ret\n");
  Run("var%r,$t\n$t=\"DEST.SEC\"\n^gsb($t)\n");
  EXPECT_EQ(Int("r"), 2);
  Run("var%r,$t\n$t=\"lab\"\n^jp($t)\n%r=9\n:lab\n");
  EXPECT_EQ(Int("r"), 0);
}

TEST_F(InterpreterTest, BadJumpsReportAndGoOn) {
  Run("var%r\n^jp(nowhere)\n^go()\n^go(.NOSECTION)\n^gsb(A234567890123456789012345678901234)\n^jsb(none)\n"
      "%r=1\n");
  EXPECT_EQ(Int("r"), 1);
  const auto boxes = Boxes();
  ASSERT_EQ(boxes.size(), 5u);
  EXPECT_EQ(boxes[0], "スクリプトエラー|^jp のジャンプ先ラベル nowhere は存在しません。");
  EXPECT_EQ(boxes[1], "スクリプトエラー|^go のジャンプ先指定が間違っています。");
  EXPECT_EQ(script().call_stack.size(), 1u);

  Run("var%r\n^if(%r==1)\n%r=2\n");
  EXPECT_EQ(LastBox(), "スクリプトエラー|^if に対応する ^endi が見つかりません。");
  EXPECT_TRUE(script().Halted());
  Run("^endw\n^ret\n");
  EXPECT_EQ(Boxes()[Boxes().size() - 2], "スクリプトエラー|^wh のない ^endw が発行されました。");
}

// A call runs the body from its second line: the first body line is never executed. So "addtwo"
// adds one, "nest" calls it once, and the body returns to the caller's next line at ^endm.
TEST_F(InterpreterTest, MacrosReturnAtTheirEnd) {
  Run("^macro(\"addtwo\")\n%r+=1\n%r+=1\n^endm\n^macro(\"nest\")\naddtwo\naddtwo\n^endm\nvar%"
      "r\nnest\naddtwo\n%r*=10\n");
  EXPECT_EQ(Int("r"), 20);
  EXPECT_EQ(script().MacroDepth(), 0u);
  EXPECT_TRUE(Boxes().empty()) << LastBox();
}

TEST_F(InterpreterTest, JumpsInsideMacrosLeaveThem) {
  Run("^macro(\"leave\")\n^wh(%r<100)\n%r+=1\n^jp(out)\n^endw\n^endm\nvar%r\nleave\n%r=-1\n:out\n%r+=1000\n");
  EXPECT_EQ(Int("r"), 1001);
  EXPECT_EQ(script().MacroDepth(), 0u);
  EXPECT_EQ(script().call_stack.size(), 1u);
}

TEST_F(InterpreterTest, RecursiveMacroIsStopped) {
  Run("^macro(\"loop\")\nnop\nloop\n^endm\nvar%r\nloop\n%r=1\n", 2000);  // "nop": not executed
  EXPECT_EQ(Int("r"), 1);
  EXPECT_EQ(LastBox(), "デバッグ|マクロ loop の呼び出しが深すぎます。");
}

TEST_F(InterpreterTest, CommandTable) {
  struct Case {
    int number;
    const char* name;
  };
  const Case cases[] = {{0, "nop"},     {1, "debug"},       {16, "global"},  {17, "dummy"},   {127, "dummy"},
                        {128, "title"}, {141, "backtitle"}, {158, "dummy"},  {171, "cv"},     {185, "movie"},
                        {206, "dummy"}, {209, "readal"},    {240, "anmnum"}, {253, "filter"}, {254, "dummy"}};
  for (const Case& c : cases) EXPECT_EQ(script().CommandName(c.number), c.name) << c.number;
  EXPECT_EQ(script().FindCommand("dummy"), 17);
  EXPECT_EQ(script().FindCommand("wndoff"), 225);
  EXPECT_EQ(script().FindCommand("Title"), -1);
  EXPECT_EQ(script().CommandName(255), "");
}

TEST_F(InterpreterTest, RegisteredHandlersGetTheirArguments) {
  static std::vector<std::string> seen;
  seen.clear();
  script().RegisterCommand(164, [](CNemBase& nem) {
    seen.push_back(std::to_string(nem.script.arg_count) + ":" + std::to_string(nem.script.args[1].i));
  });
  script().RegisterCommand(12, [](CNemBase& nem) { seen.push_back(nem.script.command_text); });
  Run("bg(1,2)\nbg\npick(a b)\nnosuch\n");
  EXPECT_EQ(seen, (std::vector<std::string>{"2:2", "0:0", "(ab)"}));
  EXPECT_EQ(LastBox(), "デバッグ|コマンドまたはマクロ nosuch は存在しません。");
}

TEST_F(InterpreterTest, StepAgainAndSuspendingLines) {
  std::string many = "var%r\n";
  for (int k = 0; k < 20; ++k) many += "%r+=1\n";
  script().LoadScriptText("::START\n" + many + "wait(100)\n%r=0\n", "T");
  int steps = 0;
  do {
    script().ExecuteStep();
    ++steps;
  } while (nem().step_again == 1);
  EXPECT_EQ(steps, 22);  // var, twenty statements and the wait in one frame
  EXPECT_EQ(Int("r"), 20);
  EXPECT_EQ(script().wait_state, 2u);
  EXPECT_EQ(script().wait_duration, 100u);
}

TEST_F(InterpreterTest, ScriptStepEndsTimedWaits) {
  Run("var%r\nwait(50)\n%r=1\n");
  ASSERT_EQ(script().wait_state, 2u);
  nem().frame_toggle = 0;
  script().ScriptStep();
  EXPECT_EQ(script().wait_state, 2u);
  EXPECT_EQ(nem().frame_toggle, 0);
  platform_->clock().Sleep(60);
  script().ScriptStep();
  EXPECT_EQ(script().wait_state, 0u);
  EXPECT_EQ(nem().frame_toggle, 1);
  EXPECT_EQ(Int("r"), 1);

  Run("var%r\nwait(100000)\n%r=2\n");
  nem().text_mode = 8;  // skipping ends the wait at once
  script().ScriptStep();
  EXPECT_EQ(Int("r"), 2);

  nem().text_mode = 1;
  Run("var%r\nwait(-5)\n%r=3\n");  // a negative time waits for nothing
  script().ScriptStep();
  EXPECT_EQ(Int("r"), 3);
}

TEST_F(InterpreterTest, TextAndChoiceWithoutWindowGoOn) {
  Run("var%r\nこんにちは\n/はい/いいえ//\n%r=1\n");
  EXPECT_EQ(Int("r"), 1);
  EXPECT_EQ(script().wait_state, 0u);
  EXPECT_EQ(Boxes(), (std::vector<std::string>{
                         "デバッグ|テキストを表示するカレントウィンドウが設定されていません。",
                         "デバッグ|名前ラベルを表示するカレントウィンドウが設定されていません。"}));
}

}  // namespace
}  // namespace nem::test

namespace nem::test {
namespace {

TEST_F(InterpreterTest, PrintTextFillsInNamesAndVariables) {
  Run("var$who,$place\n$who=\"花子\"\n$place=\"駅\"\n");
  struct Case {
    const char* line;
    const char* print;
    const char* speaker;
    int characters;
  };
  const Case cases[] = {
      {"[太郎]こんにちは", "[太郎]こんにちは", "太郎", 5},
      {"[\\who]やあ", "[\\who]やあ", "花子", 2},
      {"@Splaceへ行く\\n@Cv01そう", "駅へ行く\\n@Cv01そう", "", 5},
      {"あ\\Splace", "あ駅", "", 1},
  };
  for (const Case& c : cases) {
    std::string speaker;
    int characters = -1;
    const std::string print = script().PrintText(Utf8ToSjis(c.line), speaker, characters);
    EXPECT_EQ(SjisToUtf8(print), c.print) << c.line;
    EXPECT_EQ(SjisToUtf8(speaker), c.speaker) << c.line;
    EXPECT_EQ(characters, c.characters) << c.line;
  }
}

TEST_F(InterpreterTest, ChoiceLists) {
  bool complete = false;
  EXPECT_EQ(ScriptEngine::ChoiceList(Utf8ToSjis("/はい/いいえ//"), complete),
            (std::vector<std::string>{Utf8ToSjis("はい"), Utf8ToSjis("いいえ")}));
  EXPECT_TRUE(complete);
  std::string sixteen = "/";
  for (int k = 0; k < 16; ++k) sixteen += Utf8ToSjis("あ") + "/";
  EXPECT_EQ(ScriptEngine::ChoiceList(sixteen + "/", complete).size(), 15u);
  EXPECT_FALSE(complete);  // the list stops at fifteen without waiting
  ScriptEngine::ChoiceList(Utf8ToSjis("/あ/い"), complete);
  EXPECT_FALSE(complete);
}

}  // namespace
}  // namespace nem::test

namespace nem::test {
namespace {

// Endless recursion through ^jsb or ^gsb stops at 10,000 call records: the call that does not fit
// shows its message, is not made, and the script goes on with the next line.
TEST_F(InterpreterTest, CallStackDepthIsBounded) {
  const char* const scripts[] = {
      "var%r\n:l\n%r+=1\n^jsb(l)\n%r=-1\n",
      "var%r\n::L\n%r+=1\n^gsb(.L)\n%r=-1\n",
  };
  for (const char* text : scripts) {
    const size_t before = Boxes().size();
    Run(text, 40000);
    EXPECT_EQ(Int("r"), -1) << text;
    EXPECT_EQ(script().call_stack.size(), 10001u) << text;  // top and 10,000 calls
    EXPECT_EQ(Boxes().size(), before + 1) << text;
    EXPECT_EQ(LastBox(), "スクリプトエラー|呼び出しが深すぎます。") << text;
    EXPECT_TRUE(script().Halted()) << text;
  }
}

// A jump that cannot be made inside a macro goes on with the macro's next line, as it would at the
// root; the body then returns at its ^endm.
TEST_F(InterpreterTest, FailedJumpsInsideMacrosGoOnInTheMacro) {
  const char* const jumps[] = {
      "^jp(nowhere)",    "^jsb(nowhere)",    "^go()",
      "^go(.NOSECTION)", "^gsb(.NOSECTION)", "^jsb(A2345678901234567890123456789012)"};
  int n = 0;
  for (const char* jump : jumps) {
    const size_t before = Boxes().size();
    const std::string name = "m" + std::to_string(n++);  // macros outlive a load: one name each
    Run("^macro(\"" + name + "\")\nnop\n" + jump + "\n%r+=1\n^endm\nvar%r\n" + name + "\n%r+=10\n");
    EXPECT_EQ(Int("r"), 11) << jump;
    EXPECT_EQ(Boxes().size(), before + 1) << jump;
    EXPECT_EQ(script().MacroDepth(), 0u) << jump;
    EXPECT_EQ(script().call_stack.size(), 1u) << jump;
  }
}

// A saved position holds names of at most 31 bytes: local jumps refuse longer names too, even to a
// label that exists.
TEST_F(InterpreterTest, LocalJumpNamesOverThirtyOneBytesAreRefused) {
  const std::string name = "A2345678901234567890123456789012";  // 32 bytes
  for (const char* keyword : {"jp", "jsb"}) {
    Run("var%r\n^" + std::string(keyword) + "(" + name + ")\n%r=1\nwait(1)\n:" + name + "\n%r=2\n");
    EXPECT_EQ(Int("r"), 1) << keyword;
    EXPECT_EQ(LastBox(), "スクリプトエラー|^" + std::string(keyword) + " のジャンプ先 " + name +
                             " の名前が長すぎます（31 バイトまで）。");
    EXPECT_EQ(script().call_stack.size(), 1u) << keyword;
  }
  Run("var%r\n^jp(A234567890123456789012345678901)\n%r=1\n:A234567890123456789012345678901\n%r+=2\n");
  EXPECT_EQ(Int("r"), 2);  // 31 bytes are fine
}

// A story line waits for the page when an empty line follows it, in a macro body as at the root.
TEST_F(InterpreterTest, TextBeforeAnEmptyLineWaitsForThePage) {
  struct Case {
    const char* script;
    const char* handed;
  };
  const Case cases[] = {
      {"こんにちは\n\n%r=1\n", "こんにちは\\f"},
      {"こんにちは\n%r=1\n", "こんにちは"},
      {"^macro(\"say\")\nnop\nこんにちは\n\n^endm\nsay\n%r=1\n", "こんにちは\\f"},
      {"^macro(\"say2\")\nnop\nこんにちは\n^endm\nsay2\n\n%r=1\n", "こんにちは"},
  };
  for (const Case& c : cases) {
    text().has_current_window = true;
    text().last_text.clear();
    Run(std::string("var%r\n") + c.script);
    EXPECT_EQ(script().wait_state, 128u) << c.script;
    EXPECT_EQ(SjisToUtf8(text().last_text), c.handed) << c.script;
    EXPECT_EQ(Int("r"), 0) << c.script;
  }
}

// A choice list waits for the player whether it was cut at fifteen choices or never closed; a list
// without a single choice has nothing to wait for.
TEST_F(InterpreterTest, EveryChoiceListWaits) {
  std::string sixteen = "/";
  for (int k = 0; k < 16; ++k) sixteen += "あ/";
  struct Case {
    std::string line;
    size_t choices;
    uint32_t wait;
  };
  const Case cases[] = {
      {"/はい/いいえ//", 2, 32},
      {sixteen + "/", 15, 32},
      {"/はい/いいえ/", 2, 32},  // the last line: the list runs to the end of the script
      {"///", 0, 0},
  };
  for (const Case& c : cases) {
    text().has_current_window = true;
    text().last_choices = {"stale"};
    Run("var%r\n" + c.line + "\n");
    EXPECT_EQ(script().wait_state, c.wait) << c.line;
    EXPECT_EQ(text().last_choices.size(), c.choices) << c.line;
    EXPECT_EQ(nem().step_again, 0) << c.line;
  }
  EXPECT_EQ(Boxes(),
            (std::vector<std::string>{"デバッグ|選択肢の終わり // が見つかりません。"}));  // the loader's
}

// Call records come back from saved games: a line number outside the table is held to it as a
// restored position is, never used to index the table.
TEST_F(InterpreterTest, ReturnHoldsSavedLinesToTheTable) {
  struct Case {
    const char* kind;
    int32_t line;
    bool halted;
  };
  const Case cases[] = {
      {"jsb", -50, false}, {"jsb", 1000000, true}, {"gsb", -7, false}, {"gsb", 1000000, true}};
  for (const Case& c : cases) {
    Run("var%r\nwait(1)\n%r+=1\n^ret\n");
    ASSERT_EQ(script().wait_state, 2u);
    VarRecord& record = script().call_stack.Add('*', c.kind);
    if (std::string_view(c.kind) == "gsb") {
      record.table->Add('$', "script").s = "TEST";
      record.table->Add('$', "label").s = "START";
      record.table->Add('%', "line").i = c.line;
      record.table->Add('$', "position").s = "";
    } else {
      record.table->Add('$', "label").s = "START";
      record.table->Add('%', "line").i = c.line;
    }
    script().wait_state = 0;
    Continue(20);
    EXPECT_EQ(script().Halted(), c.halted) << c.kind << " " << c.line;
    if (!c.halted) {  // from the top again: up to the wait
      EXPECT_EQ(script().wait_state, 2u) << c.kind << " " << c.line;
      EXPECT_EQ(script().line_number, 3) << c.kind << " " << c.line;
    }
  }
}

// A frame ends after a bounded amount of script work, whatever the loop that never waits does;
// the string statements cost what they write.
TEST_F(InterpreterTest, FrameOfARunawayLoopIsBounded) {
  std::string block;
  for (int k = 0; k < 20000; ++k) block += "%i+=1\n";
  struct Case {
    std::string script;
    int most_steps;
  };
  const Case cases[] = {
      {"^wh(1<2)\n%i+=1\n^endw\n", 150000},
      {"$t=\"ab\"\n^wh(1<2)\n$t+=$t\n^endw\n", 150000},
      {"$t=\"ab\"\n^wh(%i<16)\n$t+=$t\n%i+=1\n^endw\n^wh(1<2)\n$u=$t\n^endw\n", 2000},
      {":top\n^if(1>2)\n" + block + "^endi\n^jp(top)\n", 2000},
  };
  for (const Case& c : cases) {
    Run("var%i,$t,$u\n" + c.script, 0);
    for (int frame = 0; frame < 3; ++frame) {
      nem().frame_toggle = 0;
      int steps = 0;
      do {
        nem().step_again = 0;
        script().ScriptStep();
        ++steps;
      } while (nem().step_again == 1 && steps <= c.most_steps);
      EXPECT_LE(steps, c.most_steps) << c.script.substr(0, 40);
      EXPECT_GT(steps, 20) << c.script.substr(0, 40);
    }
    EXPECT_FALSE(script().Halted());
    EXPECT_TRUE(Boxes().empty()) << LastBox();
  }
}

}  // namespace
}  // namespace nem::test
