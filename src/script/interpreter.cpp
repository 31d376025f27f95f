// The interpreter loop: one step per line, the line kinds, the control keywords with the block
// skipper, the command table and macro contexts.
#include <algorithm>

#include "core/text.h"
#include "platform/sjis.h"
#include "script/script_engine.h"

namespace nem {

using namespace script_tokens;

namespace {

constexpr Caption kDebug = Caption::kDebug;
constexpr Caption kScriptError = Caption::kScriptError;
// ExecuteCommand refuses to nest deeper than this, so a macro that calls itself ends in a message
// and goes on with the next line instead of growing macro_stack_ without end.
constexpr size_t kMaxMacroDepth = 256;
constexpr size_t kMaxPositionName = 31;
constexpr size_t kMaxCallRecords = 10000;  // jsb and gsb records on the call stack

// Control keywords; the first 17 act when executed, the rest matter to the block skipper.
enum Keyword {
  // The order carries meaning. Each value must equal the index of its text in kKeywords, because
  // ReadKeyword casts the index, and ExecuteKeyword compares ranges: values up to kRet are jumps,
  // and from kFor on only kEndm acts.
  kJp,
  kGo,
  kJsb,
  kGsb,
  kRet,
  kIf,
  kElif,
  kElse,
  kEndi,
  kSw,
  kCase,
  kDf,
  kEnds,
  kWh,
  kCont,
  kBrk,
  kEndw,
  kFor,
  kEndf,
  kDo,
  kUntl,
  kMacro,
  kEndm,
  kNoKeyword
};
constexpr std::string_view kKeywords[] = {"jp",   "go",  "jsb",  "gsb", "ret",  "if",    "elif", "else",
                                          "endi", "sw",  "case", "df",  "ends", "wh",    "cont", "brk",
                                          "endw", "for", "endf", "do",  "untl", "macro", "endm"};

// The keyword of a `^` line and the length of its text.
Keyword ReadKeyword(std::string_view line, size_t* length = nullptr) {
  if (line.empty() || line[0] != '^') return kNoKeyword;
  // Lowercase letters alone belong to the keyword. For "^if(" the scan stops at index 3, so the
  // size is 2 and the length handed back is 3, the index of the opening character.
  size_t k = 1;
  while (k < line.size() && line[k] >= 'a' && line[k] <= 'z') ++k;
  const size_t size = k - 1;
  // The length is given for an unknown word as well, but it stays untouched when the line does not
  // start with '^', so callers set it to 0 first.
  if (length) *length = k;
  for (int n = 0; n < static_cast<int>(std::size(kKeywords)); ++n) {
    const std::string_view keyword = kKeywords[n];
    // Sizes must agree before the letters are compared, otherwise "^endif" would pass for "^endi".
    if (keyword.size() != size) continue;
    size_t m = 0;
    while (m < size && keyword[m] == line[1 + m]) ++m;
    if (m == size) return static_cast<Keyword>(n);
  }
  return kNoKeyword;
}

// Blocks the skipper knows: opening keyword, closing keyword.
struct BlockKind {
  Keyword open, close;
  // The texts serve the message SkipBlock shows when no closing keyword is found; matching itself
  // goes by open and close.
  std::string_view open_text, close_text;
};
constexpr BlockKind kBlocks[] = {{kIf, kEndi, "^if", "^endi"}, {kSw, kEnds, "^sw", "^ends"},
                                 {kWh, kEndw, "^wh", "^endw"}, {kFor, kEndf, "^for", "^endf"},
                                 {kDo, kUntl, "^do", "^untl"}, {kMacro, kEndm, "^macro", "^endm"}};
// These are indexes into kBlocks, so the first three rows there must stay in this order.
enum BlockIndex { kBlockIf, kBlockSw, kBlockWh };

// The target text after the keyword's opening character, up to a closing parenthesis.
std::string TargetText(const std::string& line, size_t keyword_length) {
  // For "^jp(abc)" the keyword length is 3, so start is 4, the parenthesis is found at 7 and the
  // result is "abc". A bare "^jp" is held to its own size and gives an empty target, where substr
  // would otherwise throw.
  size_t start = std::min(line.size(), keyword_length + 1);
  size_t end = line.find(')', start);
  return line.substr(start, end == std::string::npos ? std::string::npos : end - start);
}

}  // namespace

// Rebuilds the whole table: each slot first becomes a "dummy" without flags or handler, then the
// rows fill in theirs, the later of two rows with one number winning. The owner is kept by address
// and handed to the handlers, so it must live as long as commands can run.
void ScriptEngine::SetCommands(std::span<const CommandRow> rows, CNemBase& owner) {
  command_owner_ = &owner;
  names_.fill("dummy");
  command_flags_.fill(0);
  handlers_.fill(nullptr);
  numbers_.clear();
  for (const CommandRow& row : rows) {
    if (row.number < 0 || row.number >= kCommandCount) continue;
    names_[row.number] = row.name;
    command_flags_[row.number] = row.flags;
    handlers_[row.number] = row.handler;
  }
  // Built last, from the final names. try_emplace keeps the first entry, so when several numbers
  // share a name, as the unused "dummy" slots do, the lowest number is found.
  for (int n = 0; n < kCommandCount; ++n) numbers_.try_emplace(names_[n], n);
}

std::string_view ScriptEngine::CommandName(int number) const {
  if (number < 0 || number >= kCommandCount) return {};
  return names_[number];
}

int ScriptEngine::FindCommand(std::string_view name) const {
  auto it = numbers_.find(name);
  return it == numbers_.end() ? -1 : it->second;
}

// Replaces the handler alone and leaves name and flags as they were. It has to come after
// SetCommands, which clears the handlers.
void ScriptEngine::RegisterCommand(int number, CommandHandler handler) {
  if (number >= 0 && number < kCommandCount) handlers_[number] = handler;
}

// ---- positions and contexts -----------------------------------------------------------------

const ScriptLines& ScriptEngine::CurrentLines() const {
  // The innermost running macro supplies the lines; without one they come from the script. Table
  // and line number must be taken from the same context, which is why the control code goes
  // through these accessors.
  return macro_stack_.empty() ? lines : *macro_stack_.back().lines;
}

int ScriptEngine::CurrentLineNumber() const {
  // While a macro runs, line_number stays on the root line that called it, so the script goes on
  // after the call once the last context is gone.
  return macro_stack_.empty() ? line_number : macro_stack_.back().line;
}

void ScriptEngine::SetCurrentLineNumber(int line) {
  if (macro_stack_.empty()) {
    line_number = line;
  } else {
    macro_stack_.back().line = line;
  }
}

std::string_view ScriptEngine::CurrentLine() const {
  const ScriptLines& table = CurrentLines();
  const int n = CurrentLineNumber();
  // Lines are numbered from 1, so line n sits at index n - 1. A number outside the table, 0
  // included, gives an empty line.
  return n >= 1 && n <= static_cast<int>(table.size()) ? table[n - 1] : std::string_view("", 0);
}

void ScriptEngine::ReturnFromMacro() {
  // Drops what the macro left on the call stack, an open wh record for instance, by going back to
  // the size noted at the call. The lower bound of 1 keeps the "top" record. A macro must be
  // running here.
  call_stack.Truncate(std::max<size_t>(macro_stack_.back().stack_depth, 1));
  macro_stack_.pop_back();
}

// Ends the contexts from the innermost outwards, after which line_number is the current position
// again. The jumps need this because they write line_number directly.
void ScriptEngine::LeaveMacros() {
  while (!macro_stack_.empty()) ReturnFromMacro();
}

void ScriptEngine::CutCallStackToTop() {
  call_stack.Truncate(1);
}

int ScriptEngine::FindLastRecord(std::string_view name) const {
  // Searches from the newest record down, so the innermost of several nested loops or calls is
  // found. The test comes before the decrement, which keeps the unsigned index from being used
  // after it wraps.
  for (size_t k = call_stack.size(); k-- > 0;) {
    if (call_stack[k].name == name) return static_cast<int>(k);
  }
  return -1;
}

// ---- the step -------------------------------------------------------------------------------

void ScriptEngine::ExecuteStep() {
  // A step goes on to the next one by default; whatever has to wait or give up the frame clears
  // this later in the step.
  flags_.step_again = 1;
  if (halted_) {
    flags_.step_again = 0;
    return;
  }
  SetCurrentLineNumber(CurrentLineNumber() + 1);
  const int n = CurrentLineNumber();
  if (n > static_cast<int>(CurrentLines().size())) {
    if (!macro_stack_.empty()) {  // the body ran out without ^endm: return all the same
      ReturnFromMacro();
      return;
    }
    // Past the last line (normally ::END): nothing is left to run.
    SetCurrentLineNumber(static_cast<int>(lines.size()));
    // With the position held on the last line and this flag set, later calls do nothing, and
    // RunSteps and ScriptStep stop as well.
    halted_ = true;
    flags_.step_again = 0;
    return;
  }
  // Lines of a macro body are not marked, as line_number does not move while they run.
  if (macro_stack_.empty()) text_.MarkRead();
  // Copy: a command may load another script and replace the table under the line.
  step_line_.assign(CurrentLines()[n - 1]);
  const std::string& line = step_line_;
  // Long lines cost more than short ones. ScriptStep compares the sum with its limit for the
  // frame.
  AddWork(kWorkPerStep + line.size() * kWorkPerLineByte);
  if (line.empty()) {
    if (play_mode == kPlayNovel) text_.AddPendingLineBreak();
    return;
  }
  const unsigned char first = static_cast<unsigned char>(line[0]);
  // The first byte decides the kind of line. A line whose first byte fits no case does nothing,
  // and the run goes on with the next one.
  if (IsLead(first) || first == '@' || first == '\\' || first == '[') {
    ExecuteTextLine(line);
  } else if (first == '$' || first == '%') {
    StatementAt(line.c_str());
  } else if (first == '/') {
    ExecuteChoiceLine(line);
  } else if (first == ':') {
    // ":abc" makes "abc" the position label, while a line with two colons leaves the label alone.
    if (line.size() < 2 || line[1] != ':') position_label = line.substr(1);
  } else if (first == '>') {
    SelectWindow(line);
  } else if (first == '^') {
    ExecuteKeyword(line);
  } else if (IsAsciiNameChar(first)) {
    ExecuteCommand(line);
  }
}

// Runs steps in one go, without the timed wait and the work limit that ScriptStep applies. It ends
// at a halt, a wait, the given maximum or a step that clears step_again, and that last step is
// included in the count returned.
int ScriptEngine::RunSteps(int max_steps) {
  int steps = 0;
  while (steps < max_steps && !halted_ && wait_state == kWaitRunning) {
    ExecuteStep();
    ++steps;
    if (flags_.step_again == 0) break;
  }
  return steps;
}

void ScriptEngine::ExecuteStatement(std::string_view line) {
  // The view need not end in a zero byte, but the cursor reads a C string. The temporary copy
  // lives until the call is done.
  StatementAt(std::string(line).c_str());
}

void ScriptEngine::StatementAt(const char* text) {
  ScriptCursor c{text};
  if (c.peek() == '%') {
    IntegerAssignment(c);
  } else if (c.peek() == '$') {
    StringAssignment(c);
  }
}

void ScriptEngine::ScriptStep() {
  if (wait_state == kWaitTimed) {
    const int mode = flags_.text_mode;
    // With a start of 1000 and a duration of 500 the wait ends at 1500, or at once while skipping.
    // The same call then carries on and runs a step.
    if (loop_.Ticks() - wait_start >= wait_duration || IsSkipping(mode)) wait_state = kWaitRunning;
  }
  if (wait_state != kWaitRunning || halted_) return;
  // The frame step clears the frame toggle before its first step: count the work of this frame
  // and end the frame once it is large, so a script looping without end leaves the window alive.
  // The count is of work done, not of time, so a run goes the same way on every machine.
  if (flags_.frame_toggle == 0) work_this_frame_ = 0;
  flags_.frame_toggle = 1;
  ExecuteStep();
  // Tested after the step, so even a single step above the limit runs whole and each frame makes
  // some progress.
  if (work_this_frame_ >= kFrameWork) flags_.step_again = 0;
}

// ---- commands and macros --------------------------------------------------------------------

void ScriptEngine::ExecuteCommand(const std::string& line) {
  ScriptCursor c{line.c_str()};
  std::string full;
  const char* start = c.p;
  while (IsAsciiNameChar(c.peek())) ++c.p;
  full.assign(start, c.p);
  const char* rest = c.p;
  // A longer name is not looked up as a command but may still be a macro. Where both exist under
  // one name, the command wins.
  const int number = full.size() <= 32 ? FindCommand(full) : -1;
  if (number >= 0) {
    const uint32_t flags = command_flags_[number];
    // The flags take effect before the handler is called, so a handler finds these values set and
    // can still change them.
    if (flags & kCmdSuspends) flags_.step_again = 0;
    if (flags & kCmdChangesPicture) picture_change = 1;
    // Comes after the test for kCmdChangesPicture, so a command with both flags ends with
    // picture_change at 0.
    if (flags & kCmdTransition) picture_change = transition_mark = 0;
    // Commands 0 to 127 get the rest of the line as raw text in command_text; from 128 on it is
    // read into arguments first.
    if (number < 128) {
      command_text.assign(rest);
    } else {
      ReadArgsAt(rest);
    }
    if (handlers_[number] && command_owner_) {
      handlers_[number](*command_owner_);
    } else if (!(flags & kCmdNoOp) && names_[number] != "dummy" && !unsupported_reported_[number]) {
      // A command whose work is not built yet says so once, instead of doing nothing unseen.
      unsupported_reported_[number] = true;
      Report(kDebug, Format("コマンド %s にはまだ対応していません。", {names_[number]}));
    }
    return;
  }
  auto macro = macros.find(full);
  if (macro == macros.end()) {
    Report(kDebug, Format("コマンドまたはマクロ %s は存在しません。", {full}));
    return;
  }
  if (macro_stack_.size() >= kMaxMacroDepth) {
    Report(kDebug, Format("マクロ %s の呼び出しが深すぎます。", {full}));
    return;
  }
  // The nested context starts on the body's line 1, so its first step runs line 2: the first
  // body line is never executed. Scripts were written against this.
  macro_stack_.push_back(MacroContext{&macro->second, 1, call_stack.size()});
}

void ScriptEngine::SelectWindow(const std::string& line) {
  ScriptCursor c{line.c_str() + 1};
  int32_t number = 0;
  ScriptArg value;
  // The window may be given as an integer variable (">%abc"), a number (">3") or a named constant.
  // A name that is missing or not an integer is reported, and the current window stays as it is.
  if (c.peek() == '%') {
    ++c.p;
    const std::string name = ReadName(c);
    const VarRecord* record = vars.Find(name);
    if (!record || record->type != '%') {
      Report(kDebug, Format("変数%c%sは宣言されていません。", {"%", name}));
      return;
    }
    number = record->i;
  } else if (ReadNumber(c, false, value)) {
    number = value.i;
  } else {
    const std::string name = ReadName(c);
    const VarRecord* record = constants.Find(name);
    if (!record || record->type != '%') {
      Report(kDebug, Format("名前付き定数 %s は定義されていません。", {name}));
      return;
    }
    number = record->i;
  }
  text_.SelectWindow(number);
}

// ---- text and choices -----------------------------------------------------------------------

std::string ScriptEngine::PrintText(const std::string& line, std::string& speaker, int& characters) {
  std::string print;
  speaker.clear();
  // Counts the double-byte characters written in the line itself; single bytes, the bracketed
  // speaker and text from variables are not counted.
  characters = 0;
  auto string_var = [&](std::string_view name) -> std::string {
    const VarRecord* record = vars.Find(name);
    // A missing variable or one that holds no text prints as nothing, without a message.
    return record && record->type == '$' ? record->s : std::string();
  };
  size_t k = 0;
  while (k < line.size()) {
    const unsigned char c = static_cast<unsigned char>(line[k]);
    // Double-byte characters are taken first and whole, because the second byte of a Shift-JIS
    // character can equal '@', '[' or '\' and must not be read as a mark here.
    if (IsLead(c) && k + 1 < line.size()) {
      print.append(line, k, 2);
      ++characters;
      k += 2;
    } else if (c == '[') {
      // The speaker: copied with its brackets; \name puts a text variable into the stored name.
      const size_t close = line.find(']', k);
      const size_t end = close == std::string::npos ? line.size() : close;
      print.append(line, k, end - k + (close == std::string::npos ? 0 : 1));
      // Cleared at each bracket, so the last one in a line decides the speaker.
      speaker.clear();
      for (size_t m = k + 1; m < end;) {
        const unsigned char b = static_cast<unsigned char>(line[m]);
        if (b == '\\') {
          size_t e = m + 1;
          while (e < end) {
            const unsigned char n = static_cast<unsigned char>(line[e]);
            if (IsLead(n) && e + 1 < end) {
              e += 2;
            } else if (IsAsciiNameChar(n)) {
              ++e;
            } else {
              break;
            }
          }
          // With abc holding "X", "[\abc]" leaves print with "[\abc]" unchanged while speaker
          // becomes "X".
          speaker += string_var(std::string_view(line).substr(m + 1, e - m - 1));
          m = e;
        } else {
          const size_t len = IsLead(b) && m + 1 < end ? 2 : 1;
          speaker.append(line, m, len);
          m += len;
        }
      }
      k = close == std::string::npos ? line.size() : close + 1;
    } else if ((c == '@' || c == '\\') && k + 1 < line.size() && (line[k + 1] == 'S' || line[k + 1] == 's')) {
      // The variable name runs up to the next double-byte character, '@', '\' or '[', so blanks
      // and ASCII signs count as part of it. In "\Sabc@" the name spans indexes 2 to 4 and is
      // "abc".
      size_t e = k + 2;
      while (e < line.size()) {
        const unsigned char b = static_cast<unsigned char>(line[e]);
        if (IsLead(b) || b == '@' || b == '\\' || b == '[') break;
        ++e;
      }
      print += string_var(std::string_view(line).substr(k + 2, e - k - 2));
      k = e;
    } else {
      // Any other mark, such as "\f", passes through byte by byte and is left to the text system.
      print.push_back(static_cast<char>(c));
      ++k;
    }
  }
  return print;
}

void ScriptEngine::ExecuteTextLine(const std::string& line) {
  if (!text_.HasCurrentWindow()) {
    // The line is dropped and step_again stays set, so the script goes on instead of waiting for
    // text that was never begun.
    Report(kDebug, Format("テキストを表示するカレントウィンドウが設定されていません。"));
    return;
  }
  if (line.find('[') != std::string::npos) text_.ShowCurrentWindow();
  std::string speaker;
  int characters = 0;
  std::string print = PrintText(line, speaker, characters);
  if (play_mode != kPlayNovel) {  // an empty line after the text makes it wait for the page, in a macro too
    const ScriptLines& table = CurrentLines();
    const int next = CurrentLineNumber() + 1;
    if (next <= static_cast<int>(table.size()) && table[next - 1].empty()) print += "\\f";
  }
  text_.BeginText(print, speaker, characters);
  // This state keeps ScriptStep and RunSteps from reaching the next line while the text is
  // printing.
  wait_state = kWaitPrinting;
  flags_.step_again = 0;
  flags_.SetSaveLoadAllowedInNormalPlay(0);
}

std::vector<std::string> ScriptEngine::ChoiceList(const std::string& line, bool& complete) {
  // At most 15 choices; the list waits only when its closing "//" comes within them.
  std::vector<std::string> choices;
  complete = false;
  // Index 0 is the opening slash. For "/A/B//" the slash at 2 yields "A", the one at 4 yields "B",
  // and the slash at 5 marks the list complete.
  size_t k = 1;
  while (k < line.size() && choices.size() < 15) {
    const size_t slash = line.find('/', k);
    // Text without a slash after it is dropped, so "/A/B" yields just "A". An empty entry at the
    // very start gives no choices.
    if (slash == std::string::npos || slash == k) break;
    choices.push_back(line.substr(k, slash - k));
    k = slash + 1;
    if (k < line.size() && line[k] == '/') {
      complete = true;
      break;
    }
  }
  return choices;
}

void ScriptEngine::ExecuteChoiceLine(const std::string& line) {
  flags_.step_again = 0;
  if (!text_.HasCurrentWindow()) {
    flags_.step_again = 1;
    Report(kDebug, Format("名前ラベルを表示するカレントウィンドウが設定されていません。"));
    return;
  }
  // A list cut at fifteen choices or without its closing "//" is shown and waited for like any
  // other; only a list without a single choice has nothing to wait for.
  bool complete = false;
  const std::vector<std::string> choices = ChoiceList(line, complete);
  text_.ShowCurrentWindow();
  text_.BeginChoice(choices);
  // With an empty list the state stays running: the frame ends here and the script goes on in the
  // next one.
  if (!choices.empty()) wait_state = kWaitChoice;
  // Skipping everything ends at a choice, so the text that follows it is typed again.
  if (flags_.text_mode == kTextSkipAll) flags_.text_mode = kTextTyping;
}

// ---- control keywords -----------------------------------------------------------------------

bool ScriptEngine::SkipBlock(int kind, bool stop_at_branch) {
  // Looks for the end of the block around the current line, starting on the line after it; the
  // opening line itself is therefore not counted. With ^if on 10 and 12 and ^endi on 14 and 16, a
  // search from 10 has depth 1 after 12 and 0 after 14, and stops on 16.
  const BlockKind& block = kBlocks[kind];
  const ScriptLines& table = CurrentLines();
  int depth = 0;
  const int from = CurrentLineNumber();
  for (int n = from + 1; n <= static_cast<int>(table.size()); ++n) {
    const std::string_view line = table[n - 1];
    if (line.empty() || line[0] != '^') continue;
    const Keyword keyword = ReadKeyword(line);
    // Keywords of the other kinds are passed over, so a ^brk inside an ^if still finds the ^endw
    // of its loop.
    if (keyword == block.open) {
      ++depth;
    } else if (keyword == block.close) {
      if (depth == 0) {
        AddWork(static_cast<size_t>(n - from) * kWorkPerLine);
        // The position rests on the line found, and the next step runs the one after it. The
        // closing keyword itself is not executed, so callers set the position label themselves.
        SetCurrentLineNumber(n);
        return true;
      }
      --depth;
    } else if (depth == 0 && stop_at_branch && (keyword == kElse || keyword == kElif)) {
      AddWork(static_cast<size_t>(n - from) * kWorkPerLine);
      SetCurrentLineNumber(n);
      return true;
    }
  }
  AddWork(table.size() * kWorkPerLine);
  Report(kScriptError, Format("%s に対応する %s が見つかりません。", {block.open_text, block.close_text}));
  // Resting on the last line makes the next step run out of lines, which ends the macro or halts
  // the script. The false result keeps IfFalse from searching on.
  SetCurrentLineNumber(static_cast<int>(table.size()));
  return false;
}

void ScriptEngine::IfFalse(int if_line) {
  (void)if_line;
  while (SkipBlock(kBlockIf, true)) {
    const std::string_view line = CurrentLine();  // zero-terminated in the line table
    position_label = "^if" + std::to_string(CurrentLineNumber());
    if (ReadKeyword(line) != kElif) return;  // ^else or ^endi: go on after it
    // 5 is the length of "^elif", so the condition is read from its opening character. When it
    // holds, the position stays on this line and its body runs next; when not, the search goes on
    // from here to the next branch.
    if (ConditionAt(line.data() + std::min<size_t>(5, line.size()))) return;
  }
}

void ScriptEngine::Switch(const std::string& line) {
  // The value: the text of $name or the integer of %name.
  const std::string operand = TargetText(line, 3);
  const bool is_text = !operand.empty() && operand[0] == '$';
  std::string text_value;
  int32_t int_value = 0;
  {
    std::string name_text = operand.size() > 1 ? operand.substr(1) : std::string();
    const VarRecord* record = vars.Find(name_text);
    if (!record) {
      // The search goes on after this message with an empty text or 0, so a ^case with that value,
      // or ^df, can still be chosen.
      Report(kDebug, Format("変数%c%sは宣言されていません。", {operand.substr(0, 1), name_text}));
    } else if (is_text) {
      text_value = record->type == '$' ? record->s : std::string();
    } else {
      int_value = record->type == '%' ? record->i : 0;
    }
  }
  const ScriptLines& table = CurrentLines();
  int depth = 0;
  const int from = CurrentLineNumber();
  for (int n = from + 1; n <= static_cast<int>(table.size()); ++n) {
    const std::string_view candidate = table[n - 1];
    if (candidate.empty() || candidate[0] != '^') continue;
    size_t length = 0;
    const Keyword keyword = ReadKeyword(candidate, &length);
    if (keyword == kSw) {
      ++depth;
    } else if (keyword == kEnds && depth > 0) {
      --depth;
    } else if (depth == 0 && keyword == kCase) {
      // Steps over the keyword and its opening character: in "^case(5)" the length is 5 and the
      // cursor starts at index 6, on the digit.
      ScriptCursor c{table.c_str(n - 1) + std::min(candidate.size(), length + 1)};
      bool equal;
      if (is_text) {
        std::string literal;
        ReadStringLiteral(c, literal);
        equal = literal == text_value;
      } else {
        ScriptArg number;
        // A ^case whose number cannot be read matches nothing, not even the value 0.
        equal = ReadNumber(c, false, number) && number.i == int_value;
      }
      if (equal) {
        AddWork(static_cast<size_t>(n - from) * kWorkPerLine);
        // The body after the ^case runs until the next ^case, ^df or ^ends. Executing a ^case or
        // ^df skips to ^ends, so one body does not fall through into the next.
        SetCurrentLineNumber(n);
        return;
      }
    } else if (depth == 0 && (keyword == kDf || keyword == kEnds)) {
      // ^df is taken as soon as it is met, so a ^case written after it is not compared.
      AddWork(static_cast<size_t>(n - from) * kWorkPerLine);
      SetCurrentLineNumber(n);
      if (keyword == kEnds) position_label = "^sw" + std::to_string(n);
      return;
    }
  }
  AddWork(table.size() * kWorkPerLine);
  Report(kScriptError, Format("%s に対応する %s が見つかりません。", {"^sw", "^ends"}));
  SetCurrentLineNumber(static_cast<int>(table.size()));
}

void ScriptEngine::WhileEnd(bool is_cont) {
  const int record = FindLastRecord("wh");
  if (record < 0 || call_stack[record].type != '%') {
    Report(kScriptError, Format("^wh のない %s が発行されました。", {is_cont ? "^cont" : "^endw"}));
    return;
  }
  // Keeps the loop's own record and drops whatever lies above it.
  call_stack.Truncate(record + 1);
  const int wh_line = call_stack[record].i;
  const ScriptLines& table = CurrentLines();
  // The line was stored when the loop began and must still fit the table in use now; if not, the
  // loop is dropped and the run goes on below.
  if (wh_line < 1 || wh_line > static_cast<int>(table.size())) {
    call_stack.PopBack();
    return;
  }
  AddWork(table[wh_line - 1].size() * kWorkPerLineByte);
  // The condition is read again from the ^wh line, where 3 is the length of "^wh". When it holds,
  // the position goes to that line and the next step runs the first body line; ^wh is not executed
  // again, so no second record is pushed.
  if (ConditionAt(table.c_str(wh_line - 1) + std::min<size_t>(3, table[wh_line - 1].size()))) {
    SetCurrentLineNumber(wh_line);
    return;
  }
  call_stack.PopBack();
  // ^endw already stands at the end of the loop and needs no move. ^cont stands inside it and must
  // get past the matching ^endw, which is searched for from the ^wh line.
  if (is_cont) {
    SetCurrentLineNumber(wh_line);
    SkipBlock(kBlockWh, false);
  }
}

bool ScriptEngine::CheckLocalTarget(std::string_view keyword, std::string_view target) {
  // A saved position holds names of at most 31 bytes, so no jump may lead to a longer one.
  if (target.size() > kMaxPositionName) {
    Report(kScriptError,
           Format("%s のジャンプ先 %s の名前が長すぎます（31 バイトまで）。", {keyword, target}));
    return false;
  }
  if (locals.Find(target) < 0) {
    Report(kScriptError, Format("%s のジャンプ先ラベル %s は存在しません。", {keyword, target}));
    return false;
  }
  return true;
}

void ScriptEngine::JumpLocal(std::string_view target, bool cut_stack) {
  position_label = std::string(target);
  // The target must have passed CheckLocalTarget, since an unknown name gives a negative line, and
  // macros must be left first because this is the root position.
  line_number = locals.Find(target);
  if (cut_stack) {
    // ^jp gives up open loops and jsb calls but keeps the newest gsb record, so ^ret can still go
    // back to the calling script. With top, gsb, wh, jsb on the stack the first two remain.
    const int gsb = FindLastRecord("gsb");
    call_stack.Truncate(gsb >= 0 ? gsb + 1 : 1);
  }
}

bool ScriptEngine::CheckScriptTarget(std::string_view keyword, std::string_view target, std::string& file,
                                     std::string& label) {
  // "a.b" means label b in file a, ".b" a section of the loaded script, and "a" the label START in
  // file a. An empty target and "a." are refused below.
  const size_t dot = target.find('.');
  file.assign(target.substr(0, dot));
  label.assign(dot == std::string_view::npos ? std::string_view("START") : target.substr(dot + 1));
  if (label.empty() || (dot == std::string_view::npos && file.empty())) {
    Report(kScriptError, Format("%s のジャンプ先指定が間違っています。", {keyword}));
    return false;
  }
  if (file.size() > kMaxPositionName || label.size() > kMaxPositionName) {
    Report(kScriptError,
           Format("%s のジャンプ先 %s の名前が長すぎます（31 バイトまで）。", {keyword, target}));
    return false;
  }
  // Just the loaded script's sections can be checked beforehand; a label in another file is handed
  // to LoadScript unchecked.
  if (file.empty() && sections.Find(label) < 0) {
    Report(kScriptError, Format("「 %s 」ラベルは存在しません。", {label}));
    return false;
  }
  return true;
}

void ScriptEngine::JumpScript(const std::string& file, const std::string& label) {
  if (file.empty()) {  // .label: a section of the loaded script
    line_number = sections.Find(label);
    // ^jp and ^jsb look up their targets in the local labels, so these must be rebuilt for the new
    // section.
    BuildLocalLabels(line_number + 1);
    section_label = label;
    position_label.clear();
    return;
  }
  LoadScript(file, label);
}

bool ScriptEngine::CallAllowed() {
  // The table holds a top record, so below the limit in size it is below it in calls too.
  if (call_stack.size() < kMaxCallRecords) return true;
  size_t calls = 0;
  // Open loops share the stack but do not count as calls, so a large stack alone is no reason to
  // refuse.
  for (const VarRecord& record : call_stack) calls += record.name == "jsb" || record.name == "gsb";
  AddWork(call_stack.size());
  if (calls < kMaxCallRecords) return true;
  Report(kScriptError, Format("呼び出しが深すぎます。"));
  return false;
}

int ScriptEngine::FindLastCall() const {
  // Open wh records are passed over, so ^ret also works from inside a loop.
  for (size_t k = call_stack.size(); k-- > 0;) {
    if (call_stack[k].name == "jsb" || call_stack[k].name == "gsb") return static_cast<int>(k);
  }
  return -1;
}

void ScriptEngine::Return() {
  int record = FindLastCall();
  if (record < 0 || !call_stack[record].table) {
    Report(kDebug,
           Format("^gsb / ^jsb のない ^ret が発行されました。\n        スクリプトの実行を終了します。"));
    halted_ = true;
    flags_.step_again = 0;
    return;
  }
  LeaveMacros();  // the return moves the root position
  // Leaving macros shortens the call stack, so the record is looked up again instead of trusting
  // the old index.
  record = FindLastCall();
  if (record < 0) return;
  // Moved out before the cut destroys the record, because fields below refers to the table it
  // owns.
  VarRecord saved = std::move(call_stack[record]);
  call_stack.Truncate(record);
  const VarTable& fields = *saved.table;
  // A table with fewer fields than expected gives empty text or 0 instead of being read past its
  // end.
  auto text = [&](size_t k) { return k < fields.size() ? fields[k].s : std::string(); };
  auto number = [&](size_t k) { return k < fields.size() ? fields[k].i : 0; };
  // Saved line numbers may come from a saved game: they are held to the table as a restored
  // position is.
  if (saved.name == "jsb") {
    position_label.clear();
    // ^jsb stays within the section, so its line number is enough to go back. The saved line is
    // that of the call, and the next step runs the one after it.
    line_number = std::clamp(number(1), 0, static_cast<int>(lines.size()));
    return;
  }
  // The indexes follow the order in which the gsb case adds its fields: script, label, line,
  // position. Both places must change together.
  RestorePosition(text(0), text(1), text(3), number(2));
}

void ScriptEngine::ExecuteKeyword(const std::string& line) {
  size_t length = 0;
  const Keyword keyword = ReadKeyword(line, &length);
  // kNoKeyword is the last value, so unknown words end here too. ^endm returns from a running
  // macro and is ignored at the root.
  if (keyword >= kFor) {
    if (keyword == kEndm && !macro_stack_.empty()) ReturnFromMacro();
    return;
  }
  const char* after = line.c_str() + length;  // from the opening character
  const int here = CurrentLineNumber();
  if (keyword <= kRet) {
    // Jumps move the root position: running macros end once the jump is sure to be made. A jump
    // that fails goes on with the next line, in a macro as at the root.
    std::string target = TargetText(line, length);
    // "^jp($abc)" takes its target from the text variable abc; a missing or non-text variable
    // leaves the target empty.
    if (!target.empty() && target[0] == '$') {
      const VarRecord* record = vars.Find(std::string_view(target).substr(1));
      target = record && record->type == '$' ? record->s : std::string();
      if (!target.empty() && target.back() == ')') target.pop_back();
    }
    const std::string_view name = std::string_view(line).substr(0, length);
    std::string file, label;
    switch (keyword) {
      case kJp:
        if (!CheckLocalTarget(name, target)) break;
        LeaveMacros();
        JumpLocal(target, true);
        break;
      case kJsb: {
        if (!CheckLocalTarget(name, target) || !CallAllowed()) break;
        LeaveMacros();
        VarRecord& record = call_stack.Add('*', "jsb");
        record.table->Add('$', "label").s = section_label;
        // Read after LeaveMacros, so for a ^jsb inside a macro this is the root line that called
        // the macro. Return reads the field by its index, 1.
        record.table->Add('%', "line").i = line_number;
        JumpLocal(target, false);
        break;
      }
      case kGo:
        if (!CheckScriptTarget(name, target, file, label)) break;
        LeaveMacros();
        JumpScript(file, label);
        // ^go gives up the open calls and loops, so a later ^ret has nothing to go back to.
        CutCallStackToTop();
        break;
      case kGsb: {
        if (!CheckScriptTarget(name, target, file, label) || !CallAllowed()) break;
        LeaveMacros();
        // The caller's position must be saved before JumpScript, which overwrites the label, line
        // and position.
        VarRecord record;
        record.name = "gsb";
        record.type = '*';
        record.table = std::make_unique<VarTable>(false);
        record.table->Add('$', "script").s = script_name;
        record.table->Add('$', "label").s = section_label;
        record.table->Add('%', "line").i = line_number;
        record.table->Add('$', "position").s = position_label;
        VarRecord& pushed = call_stack.Add('*', "gsb");
        pushed = std::move(record);
        JumpScript(file, label);
        break;
      }
      default:
        Return();
        break;
    }
    return;
  }
  switch (keyword) {
    case kIf:
      position_label = "^if" + std::to_string(here);
      if (!ConditionAt(after)) IfFalse(here);
      break;
    case kElif:
    case kElse:
      // A taken branch runs on into the next ^elif or ^else, and its condition no longer matters:
      // the rest is skipped up to ^endi. IfFalse handles the branches of a failed ^if without
      // executing these lines.
      SkipBlock(kBlockIf, false);
      position_label = "^if" + std::to_string(CurrentLineNumber());
      break;
    case kEndi:
      position_label = "^if" + std::to_string(here);
      break;
    case kSw:
      position_label = "^sw" + std::to_string(here);
      Switch(line);
      break;
    case kCase:
    case kDf:
      SkipBlock(kBlockSw, false);
      position_label = "^sw" + std::to_string(CurrentLineNumber());
      break;
    case kEnds:
      position_label = "^sw" + std::to_string(here);
      break;
    case kWh:
      // The loop record is pushed when the body is entered; WhileEnd reads the ^wh line back from
      // it. A loop that is false at once leaves nothing on the stack.
      if (ConditionAt(after)) {
        call_stack.Add('%', "wh").i = here;
      } else {
        SkipBlock(kBlockWh, false);
      }
      break;
    case kEndw:
      WhileEnd(false);
      break;
    case kCont:
      WhileEnd(true);
      break;
    case kBrk: {
      const int record = FindLastRecord("wh");
      // Removes the loop's record along with those above it, since the ^endw skipped to is not
      // executed and would not do so.
      if (record >= 0) call_stack.Truncate(record);
      SkipBlock(kBlockWh, false);
      break;
    }
    default:
      break;
  }
}

}  // namespace nem
