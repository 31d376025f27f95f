// The scenario interpreter with its tables: script loading, labels and macros, expressions,
// variables and containers, the interpreter loop with its control flow, and the command table
// with the system and state commands. Other subsystems plug their commands in through
// RegisterCommand.
#pragma once

#include <array>
#include <bitset>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <unordered_map>
#include <unordered_set>
#include <variant>
#include <vector>

#include "core/command_row.h"
#include "core/engine_flags.h"
#include "core/engine_loop.h"
#include "core/messages.h"
#include "core/persist.h"
#include "core/text.h"
#include "platform/platform.h"
#include "script/script_lines.h"
#include "script/script_tokens.h"
#include "script/var_table.h"

namespace nem {

class Resources;

inline constexpr int kCommandCount = 255;
inline constexpr int kMaxArgs = 10;

// One argument buffer: a type word ('%', '!', '$', or 0 when empty) and its value.
struct ScriptArg {
  char type = 0;
  int32_t i = 0;
  float f = 0.0f;
  std::string s;  // at most 255 bytes

  bool IsInt() const { return type == '%'; }
  bool IsText() const { return type == '$'; }
  bool IsReal() const { return type == '!'; }
  // The value as an integer: a real truncated, anything else 0.
  int32_t AsInt() const;
  static ScriptArg Int(int32_t v) { return {'%', v, 0.0f, {}}; }
  static ScriptArg Real(float v) { return {'!', 0, v, {}}; }
  static ScriptArg Text(std::string v) { return {'$', 0, 0.0f, std::move(v)}; }
};

// Label name -> line number, first definition wins, in file order.
struct LabelTable {
  std::vector<std::pair<std::string, int>> order;
  std::unordered_map<std::string, int> lines;
  void Clear() {
    order.clear();
    lines.clear();
  }
  void Add(std::string_view name, int line) {
    order.emplace_back(std::string(name), line);
    lines.try_emplace(std::string(name), line);
  }
  int Find(std::string_view name) const {
    auto it = lines.find(std::string(name));
    return it == lines.end() ? -1 : it->second;
  }
};

class ScriptEngine {
 public:
  ScriptEngine(platform::Platform& platform, EngineFlags& flags, Messages& messages, IEngineLoop& loop,
               Resources& resources, ITextSystem& text, IPersistence& persist);
  // The command table and the object its handlers receive (the engine core). Until it is set no
  // command name is known.
  void SetCommands(std::span<const CommandRow> rows, CNemBase& owner);

  // ---- state other subsystems read and write ---------------------------------------------------
  // The interpreter's names for its engine flags.
  uint32_t& wait_state;
  int& play_mode;
  uint32_t wait_start = 0, wait_duration = 0;
  std::string title_text;  // the caption's title (Shift-JIS, at most 255 bytes)
  std::string memo_text;   // the scene memo (Shift-JIS, at most 255 bytes)
  int readal = 1;          // read-text display flag
  int& picture_change;     // a picture changed since the last transition
  int& transition_mark;

  // Script position of the root context.
  std::string script_name, section_label, position_label;
  int line_number = 0;

  // Tables. `vars` starts with reg, dbg, bgm; `call_stack` with top.
  VarTable vars, constants, globals, call_stack{false};
  ScriptLines lines;  // line n is lines[n - 1]
  LabelTable sections, locals;
  std::unordered_map<std::string, ScriptLines> macros;
  std::vector<std::string> macro_order;

  // Argument buffers filled for commands numbered 128 and above, and the statement text after
  // the command name for the others.
  std::array<ScriptArg, kMaxArgs> args;
  // Argument i of the command being run, and its value as an integer (for the command families).
  const ScriptArg& Arg(int i) const { return args[i]; }
  int32_t IntArg(int i) const { return args[i].AsInt(); }
  int arg_count = 0;
  std::string command_text;

  // ---- the engine core's entry points ---------------------------------------------------------
  // The step routine once the reset step has run: timed waits, then one interpreter step.
  void ScriptStep();
  // Script START at START (engine data start-up); script TITLE at START (return to the title).
  void LoadStart();
  void LoadTitle();
  // A saved position: the script loaded at its section, then the position label and line number
  // restored (the next step runs the line after `line`).
  void RestorePosition(std::string_view script, std::string_view section, std::string_view position,
                       int line);
  // true once a `^ret` without a call has ended script execution; a load starts it again.
  bool Halted() const { return halted_; }

  // ---- loading --------------------------------------------------------------------------------
  // Finds the script (txt/NAME.TXT, SCR/NAME.scr, NAME.SCR in the script archive), builds the line
  // and label tables and places the position on the section label. Failures fall back to the
  // built-in script whose START returns at once.
  void LoadScript(std::string_view name, std::string_view label = "START");
  // The same on given script text (used by LoadScript and by tools and tests).
  void LoadScriptText(std::string_view text, std::string_view name, std::string_view label = "START");

  // ---- the interpreter ------------------------------------------------------------------------
  void ExecuteStep();
  // Runs steps until one clears the step-again flag, sets a wait state or `max_steps` ran.
  // Returns the number of steps run. For tools, benchmarks and tests.
  int RunSteps(int max_steps);
  // Replaces one command's handler (tests).
  void RegisterCommand(int number, CommandHandler handler);
  std::string_view CommandName(int number) const;
  // The command number of `name`, -1 for none.
  int FindCommand(std::string_view name) const;
  // Macro contexts currently running (0 in the root context).
  size_t MacroDepth() const { return macro_stack_.size(); }
  void CutCallStackToTop();

  // ---- expressions (statement text with blanks already removed) --------------------------------
  int32_t EvalExpression(std::string_view text);
  // A condition written after a keyword: `(` left op right `)`.
  bool EvalCondition(std::string_view text);
  void ReadArgs(std::string_view text);
  void ExecuteStatement(std::string_view line);
  // A text line as the printer receives it: speaker name and text variables filled in; the
  // speaker name and the number of double-byte characters are returned beside it.
  std::string PrintText(const std::string& line, std::string& speaker, int& characters);
  // The choices of a choice line (at most 15); `complete` when its "//" ends them.
  static std::vector<std::string> ChoiceList(const std::string& line, bool& complete);

  // ---- values ---------------------------------------------------------------------------------
  void SetReg(const ScriptArg& value);
  const VarRecord& Reg();
  // Engine access by name without regard to ASCII case: text or integer, 0 otherwise.
  std::variant<int32_t, std::string> FindScriptValue(std::string_view name, const VarTable& table) const;
  int SetScriptInteger(std::string_view name, int32_t value);
  // The `global` command, also used by the engine for `Mode01`: `value` of type `%`, `!` or `$`
  // is written (reg := the previous value, or -1 for a new global; the global file is saved);
  // a value of type 0 reads the global into reg as `type` (-1 when it does not exist).
  void GlobalCommand(char type, std::string_view name, const ScriptArg& value);
  // Re-creates the built-in variables, the named constants and the call stack.
  void ResetTables();

  // Caption handling of `title` and `memo`.
  void SetCaption(std::string caption);
  const std::string& caption() const { return caption_; }

  // ---- helpers shared by the command families -------------------------------------------------
  // Shows `text` (Shift-JIS) in a warning box.
  void Report(Caption caption, std::string_view text_sjis);
  // The message `utf8` in Shift-JIS with each %s, %d or %c replaced by the next value.
  static std::string Format(std::string_view utf8, std::initializer_list<std::string_view> values = {});

 private:
  struct MacroContext {
    const ScriptLines* lines;
    int line;
    size_t stack_depth;
  };

  // loading
  // false when the lines cannot be held (the tables are then left empty).
  bool BuildTables(std::string_view text);
  void BuildLocalLabels(int from_line);
  bool ReadScriptLine(std::string_view text, size_t& pos, std::string& out);
  void ReadStatementLine(std::string_view text, size_t& pos, std::string& out);
  void ReadChoiceLine(std::string_view text, size_t& pos, std::string& out);
  void ReadTextLine(std::string_view text, size_t& pos, std::string& out);
  void DefineMacro(std::string_view line, std::string_view text, size_t& pos);
  // Whether the definition at `pos` has the body `body` line for line; `pos` goes past it.
  bool SameMacroBody(const ScriptLines& body, std::string_view text, size_t& pos);
  // Counts a line of the load in progress; false once the load holds too many.
  bool CountLoadLine();
  std::vector<uint8_t> ReadScriptSource(std::string_view name);

  // interpreter
  // The current line; its text is zero-terminated in the line table.
  std::string_view CurrentLine() const;
  int CurrentLineNumber() const;
  const ScriptLines& CurrentLines() const;
  void SetCurrentLineNumber(int line);
  void ExecuteKeyword(const std::string& line);
  void ExecuteCommand(const std::string& line);
  void ExecuteTextLine(const std::string& line);
  void ExecuteChoiceLine(const std::string& line);
  void SelectWindow(const std::string& line);
  bool SkipBlock(int kind, bool stop_at_branch);
  void LeaveMacros();
  void ReturnFromMacro();
  // The checks of a jump target (with their messages), then the jump itself.
  bool CheckLocalTarget(std::string_view keyword, std::string_view target);
  void JumpLocal(std::string_view target, bool cut_stack);
  bool CheckScriptTarget(std::string_view keyword, std::string_view target, std::string& file,
                         std::string& label);
  void JumpScript(const std::string& file, const std::string& label);
  // Whether one more jsb or gsb record fits on the call stack (a message when not).
  bool CallAllowed();
  int FindLastCall() const;
  void Return();
  int FindLastRecord(std::string_view name) const;
  void IfFalse(int if_line);
  void Switch(const std::string& line);
  void WhileEnd(bool is_cont);

  // expressions
  int32_t Expression(ScriptCursor& c);
  int32_t Term(ScriptCursor& c);
  int32_t Factor(ScriptCursor& c);
  bool Condition(ScriptCursor& c);
  bool ReadArgValue(ScriptCursor& c, ScriptArg& out, bool& stop);
  void IntegerAssignment(ScriptCursor& c);
  void StringAssignment(ScriptCursor& c);
  int32_t Divide(int32_t a, int32_t b, bool remainder);
  static constexpr int kMaxParenDepth = 256;
  int paren_depth_ = 0;
  bool expression_too_deep_ = false;
  // The same as the public readers, on zero-terminated text in place.
  bool ConditionAt(const char* text);
  void ReadArgsAt(const char* text);
  void StatementAt(const char* text);

 public:
  // Token readers shared by the command families. Messages go through this engine.
  std::string ReadName(ScriptCursor& c);
  bool ReadStringLiteral(ScriptCursor& c, std::string& out);
  // One value as the argument reader takes it; false when none could be read. `stop` is set when
  // the rest of the statement must be skipped.
  bool ReadValue(ScriptCursor& c, ScriptArg& out, bool& stop) { return ReadArgValue(c, out, stop); }

 private:
  platform::Platform& platform_;
  EngineFlags& flags_;
  Messages& messages_;
  IEngineLoop& loop_;
  Resources& resources_;
  ITextSystem& text_;
  IPersistence& persist_;
  CNemBase* command_owner_ = nullptr;
  std::array<CommandHandler, kCommandCount> handlers_{};
  std::array<std::string_view, kCommandCount> names_{};
  std::array<uint32_t, kCommandCount> command_flags_{};
  std::unordered_map<std::string_view, int> numbers_;
  std::bitset<kCommandCount> unsupported_reported_;
  std::vector<MacroContext> macro_stack_;
  std::unordered_set<std::string> macros_this_load_;  // macros met by the load in progress
  std::vector<std::string> macros_created_this_load_;
  size_t load_lines_ = 0;      // lines read by the load in progress, macro bodies included
  bool load_refused_ = false;  // the load in progress has more lines than a table holds
  bool quiet_ = false;         // Report shows nothing while a text is read only to compare it
  std::string caption_;
  std::string step_line_;     // the line being executed (a load may replace the table under it)
  std::string scratch_text_;  // where a string assignment with `=` builds its text
  bool halted_ = false;
  // Script work of the current frame, in units of roughly a nanosecond of this machine's time:
  // a frame ends once it has done kFrameWork of it, whatever the script does.
  static constexpr size_t kFrameWork = 10'000'000;
  static constexpr size_t kWorkPerStep = 48;     // a step's own cost
  static constexpr size_t kWorkPerLineByte = 8;  // reading a byte of the executed line
  static constexpr size_t kWorkPerLine = 4;      // a line passed over by a skip or a label scan
  static constexpr size_t kWorkPerLoadedByte = 4;
  size_t work_this_frame_ = 0;
  void AddWork(size_t units) { work_this_frame_ += units; }
  friend struct ScriptCommands;
};

}  // namespace nem
