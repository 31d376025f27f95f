// The commands that draw nothing: debug, title, memo, mode, exit, pause, wait, backtitle, float,
// the permissions, skip switches, max, min, num, str, rand, clrbacklog and readal.
#include <algorithm>
#include <cstdio>

#include "app/app_base.h"
#include "app/nem_base.h"
#include "commands/handlers.h"
#include "commands/quick_save.h"
#include "commands/system_screens.h"
#include "core/modes.h"
#include "core/persist.h"
#include "core/sound.h"
#include "core/text.h"
#include "platform/sjis.h"
#include "script/script_engine.h"

namespace nem {

using namespace script_tokens;

namespace commands {

constexpr Caption kDebug = Caption::kDebug;
// Counted in bytes of Shift-JIS text, where a full-width character takes two, so 255 is not a
// character count.
constexpr size_t kMaxTitle = 255;

std::string CutText(std::string text) {
  if (text.size() > kMaxTitle) text.resize(kMaxTitle);
  return text;
}

// Joins title and memo for the window caption; with an empty memo the title stands alone, without
// the separator. The result can exceed kMaxTitle, since each part is cut separately before it gets
// here.
std::string FormedCaption(const ScriptEngine& s) {
  if (s.memo_text.empty()) return s.title_text;
  return s.title_text + Sjis(" － ") + s.memo_text;
}

// Parses the raw command text instead of `args`, because the box needs the variable's name and not
// just its value.
void Debug(CNemBase& nem) {
  ScriptEngine& s = nem.script;
  const VarRecord* dbg = s.vars.Find("dbg");
  ScriptCursor c{s.command_text.c_str()};
  // Shows nothing unless the script variable `dbg` exists and holds a nonzero number; a text
  // variable of that name counts as off.
  if (!dbg || (dbg->type == '%' ? dbg->i == 0 : dbg->type == '!' ? dbg->f == 0 : true)) return;
  if (c.peek() != '(') return;
  ++c.p;
  while (c.peek() == ' ' || c.peek() == '\t') ++c.p;
  std::string text;
  const unsigned char b = c.peek();
  if (b == '!' || b == '$' || b == '%') {
    ++c.p;
    const std::string name = s.ReadName(c);
    const VarRecord* record = s.vars.Find(name);
    // The sign in front only marks a variable. The record's own type picks the wording, so `$x` on
    // an integer x is reported as an integer.
    if (!record) {
      text = s.Format("変数 %s は宣言されていません。", {name});
    } else if (record->type == '%') {
      text = s.Format("整数変数 %s の値は %d です。", {name, std::to_string(record->i)});
    } else if (record->type == '$') {
      text = s.Format("文字列変数 %s の値は %s です。", {name, record->s});
    } else if (record->type == '!') {
      char number[64];
      std::snprintf(number, sizeof number, "%f", static_cast<double>(record->f));
      text = s.Format("実数変数 %s の値は %f です。", {name, number});
    } else {
      text = s.Format("%s は表示できません。", {name});
    }
  } else if (b == '"' || b == '\'') {
    s.ReadStringLiteral(c, text);
  } else {
    // A number is shown as the value it reads as.
    ScriptArg number;
    // An argument that doesn't read as a number leaves `text` empty, and the box still appears.
    if (ReadNumber(c, true, number)) {
      char buffer[64];
      if (number.IsReal()) {
        std::snprintf(buffer, sizeof buffer, "%f", static_cast<double>(number.f));
      } else {
        std::snprintf(buffer, sizeof buffer, "%d", number.i);
      }
      text = buffer;
    }
  }
  nem.messages().Show(Caption::kDebugCommand, text, platform::BoxButtons::kOk,
                      platform::BoxIcon::kInformation);
}

void Title(CNemBase& nem) {
  ScriptEngine& s = nem.script;
  // Anything but text leaves title, memo and caption as they were. A new title also drops the
  // memo, which belonged to the old one.
  if (!s.args[0].IsText()) return;
  s.title_text = CutText(s.args[0].s);
  s.memo_text.clear();
  s.SetCaption(s.title_text);
}

void Memo(CNemBase& nem) {
  ScriptEngine& s = nem.script;
  // An argument that isn't text clears the memo, which brings the caption back to the bare title.
  s.memo_text = s.args[0].IsText() ? CutText(s.args[0].s) : std::string();
  const std::string caption = FormedCaption(s);
  const std::string current = s.caption().substr(0, kMaxTitle);
  // The caption is set only when its first 255 bytes differ, ASCII case ignored, so repeating the
  // same memo doesn't touch the window.
  if (!EqualsAsciiNoCase(current, caption.substr(0, kMaxTitle))) s.SetCaption(caption);
}

void Mode(CNemBase& nem) {
  nem.script.play_mode = nem.script.args[0].AsInt();
}

// Only queues a close message; the program is still running when this handler returns.
void Exit(CNemBase& nem) {
  platform::Message close;
  close.type = platform::MsgType::kClose;
  nem.platform().PostMessage(close);
}

void Pause(CNemBase& nem) {
  const int mode = nem.text_mode;
  // In the instant and skip modes the command does nothing, so skipping runs straight past a
  // pause.
  if (mode == kTextIdle || mode == kTextTyping) nem.wait_state = kWaitPause;
}

void Wait(CNemBase& nem) {
  ScriptEngine& s = nem.script;
  s.wait_start = nem.app().Ticks();
  // A negative argument becomes 0 before the unsigned cast; -1 would otherwise turn into
  // 4294967295 ms, about 49 days.
  s.wait_duration = static_cast<uint32_t>(std::max(0, s.args[0].AsInt()));  // no endless wait
  s.wait_state = kWaitTimed;
}

void BackTitle(CNemBase& nem) {
  ScriptEngine& s = nem.script;
  // Typing mode ends any skipping, and the wait state set next holds the interpreter while the
  // title return is under way.
  nem.text_mode = 1;
  s.wait_state = kWaitMovieOrTitle;
  nem.sound.StopForTitle();  // music, ambient, voice, first effect slot and the movie
  nem.text.ClearBacklog();
  nem.text.HomeCursor();
  nem.text.ClearPageText();
  s.LoadTitle();
  nem.persist.SaveReadText();
  s.CutCallStackToTop();
  // Uses the title alone; a memo still stored is not shown.
  s.SetCaption(s.title_text);
  // The reset isn't run here, only selected as the step routine.
  nem.step_routine = CNemBase::StepRoutine::kReset;
  nem.step_again = 0;
  nem.ApplyContentSwitch(nem.content_switch);  // its check mark and the global Mode01
}

}  // namespace commands

void OpenSaveScreen(CNemBase& nem) {
  // The order matters: the screen runs only with permission, and the wait state is read after it
  // closes, so the pointer moves only if a choice is waiting then.
  if (nem.save_allowed && nem.modes.Run(ModeId::kSave) != -1 && nem.wait_state == kWaitChoice) {
    nem.text.MovePointerToFirstChoice();
  }
}

void OpenLoadScreen(CNemBase& nem, bool pointer_back_always) {
  if (nem.load_allowed) {
    // Unlike the save screen, the result is ignored: the pointer goes back to a waiting choice
    // even when the screen returned -1.
    nem.modes.Run(ModeId::kLoad);
  } else if (!pointer_back_always) {
    return;
  }
  if (nem.wait_state == kWaitChoice) nem.text.MovePointerToFirstChoice();
}

namespace commands {

void Float(CNemBase& nem) {
  ScriptEngine& s = nem.script;
  const int value = s.args[0].AsInt();
  IModes& modes = nem.modes;
  switch (value) {
    case 1:
      OpenSaveScreen(nem);
      break;
    case 2:
      OpenLoadScreen(nem, false);
      break;
    case 3:
      modes.Run(ModeId::kCG);
      break;
    case 4:
      modes.Run(ModeId::kH);
      break;
    case 5:
      modes.Run(ModeId::kBGM);
      break;
    case 6:
      modes.Run(ModeId::kEnd);
      break;
    case 7:
      QuickSave(nem);
      break;
    case 8:
      QuickLoad(nem);
      break;
    case 9:
      modes.Run(ModeId::kConfig);
      break;
    case 10: {
      const int page = s.args[1].AsInt();
      // Any page outside 0 to 2 becomes 2, not the nearest valid page: both 5 and -1 open page 2.
      modes.Run(ModeId::kStigma, page >= 0 && page <= 2 ? page : 2);
      break;
    }
    case 12:
      // The target goes to the desktop's opener as one argument; a leading '-' would be read as
      // an option of the opener, so such targets are refused.
      if (s.args[1].IsText() && !s.args[1].s.empty() && s.args[1].s[0] != '-') {
        nem.platform().OpenExternal(s.args[1].s);
      }
      break;
    default:
      break;
  }
}

// The four permission commands act only in play mode 0; in the others they leave the current
// permission unchanged.
void SaveEnable(CNemBase& nem) {
  if (nem.play_mode == kPlayNormal) nem.save_allowed = 1;
}
void SaveDisable(CNemBase& nem) {
  if (nem.play_mode == kPlayNormal) nem.save_allowed = 0;
}
void LoadEnable(CNemBase& nem) {
  if (nem.play_mode == kPlayNormal) nem.load_allowed = 1;
}
void LoadDisable(CNemBase& nem) {
  if (nem.play_mode == kPlayNormal) nem.load_allowed = 0;
}
// Selects typing mode (1), and its counterpart idle mode (0). Either one replaces a skip mode that
// is running.
void SkipEnable(CNemBase& nem) {
  nem.text_mode = 1;
}
void SkipDisable(CNemBase& nem) {
  nem.text_mode = 0;
}

// Puts the zero-based position of the winning argument in the register, not its value, and -1 when
// there are no arguments. For 3, 7, 7 the largest gives 1 and the smallest 0.
void Extreme(CNemBase& nem, bool largest) {
  ScriptEngine& s = nem.script;
  if (s.arg_count == 0) {
    s.SetReg(ScriptArg::Int(-1));
    return;
  }
  int best = 0;
  for (int k = 1; k < s.arg_count; ++k) {
    const int32_t v = s.args[k].AsInt(), b = s.args[best].AsInt();
    // The strict comparison lets the earliest of equal arguments win.
    if (largest ? v > b : v < b) best = k;
  }
  s.SetReg(ScriptArg::Int(best));
}
void Max(CNemBase& nem) {
  Extreme(nem, true);
}
void Min(CNemBase& nem) {
  Extreme(nem, false);
}

// A full-width character's single-byte form, 0 when it has none.
char HalfWidth(std::string_view two_bytes) {
  const std::string utf8 = SjisToUtf8(two_bytes);
  size_t at = 0;
  const char32_t cp = DecodeUtf8(utf8, at);
  // Refuses input that decodes to more than one character.
  if (at != utf8.size()) return 0;
  // The full-width forms run parallel to ASCII at a fixed distance: U+FF11 less 0xFEE0 is 0x31,
  // the digit 1.
  if (cp >= 0xFF01 && cp <= 0xFF5E) return static_cast<char>(cp - 0xFEE0);
  if (cp == 0x3000) return ' ';
  if (cp == 0x2212) return '-';  // minus sign
  return 0;
}

void Num(CNemBase& nem) {
  ScriptEngine& s = nem.script;
  std::string text = s.args[0].IsText() ? s.args[0].s : Sjis("０");
  // Only text starting with a two-byte character is converted; other text goes to the parser
  // unchanged. The bytes 82 50 82 51 become "12" and give 12.
  if (!text.empty() && IsLead(static_cast<unsigned char>(text[0]))) {
    std::string half;
    for (size_t k = 0; k < text.size();) {
      // A lead byte at the very end has no partner and is copied alone, which keeps the pair read
      // inside the text.
      if (IsLead(static_cast<unsigned char>(text[k])) && k + 1 < text.size()) {
        const char ch = HalfWidth(std::string_view(text).substr(k, 2));
        half.push_back(ch ? ch : '?');
        k += 2;
      } else {
        half.push_back(text[k++]);
      }
    }
    text = std::move(half);
  }
  s.SetReg(ScriptArg::Int(ParseInteger(text.c_str())));
}

// Handles just digits, minus and point; other characters are dropped.
std::string FullWidth(std::string_view ascii) {
  std::string out;
  for (char ch : ascii) {
    if (ch >= '0' && ch <= '9') {
      out.push_back(static_cast<char>(0x82));
      // Full-width digits are consecutive in Shift-JIS from 82 4F, so 7 becomes 82 56.
      out.push_back(static_cast<char>(0x4F + (ch - '0')));
    } else if (ch == '-') {
      out += "\x81\x7C";
    } else if (ch == '.') {
      out += "\x81\x44";
    }
  }
  return out;
}

void Str(CNemBase& nem) {
  ScriptEngine& s = nem.script;
  const ScriptArg& a = s.args[0];
  std::string ascii;
  if (a.IsInt()) {
    ascii = std::to_string(a.i);
  } else if (a.IsReal()) {
    // Six fraction digits at most, trailing zeros dropped, at least one kept.
    char buffer[64];
    std::snprintf(buffer, sizeof buffer, "%.6f", static_cast<double>(a.f));
    ascii = buffer;
    // The point stops the zero trimming: "2.500000" becomes "2.5", and "3.000000" shrinks to "3."
    // and is completed to "3.0". Infinity prints without a point and skips this.
    if (ascii.find('.') != std::string::npos) {
      while (ascii.back() == '0') ascii.pop_back();
      if (ascii.back() == '.') ascii.push_back('0');
    }
  } else {
    ascii = "0";
  }
  s.SetReg(ScriptArg::Text(FullWidth(ascii)));
}

void Rand(CNemBase& nem) {
  ScriptEngine& s = nem.script;
  // On a non-integer argument the register keeps its earlier value.
  if (!s.args[0].IsInt()) {
    s.Report(kDebug, s.Format("randコマンドの引数が不正です。"));
    return;
  }
  nem.random.Seed(nem.Ticks());
  const int32_t value = nem.random.Next();
  const int32_t n = s.args[0].i;
  // The draw lies in 0 to 32767, and 0 is answered without dividing. Seed 0 draws 38, so n = 10
  // gives 8; a negative n also gives a result of 0 or more, as the remainder takes the sign of the
  // draw.
  s.SetReg(ScriptArg::Int(n == 0 ? 0 : value % n));
}

void ClearBacklog(CNemBase& nem) {
  nem.text.ClearBacklog();
  nem.text.HomeCursor();
  nem.text.ClearPageText();
}

void Readal(CNemBase& nem) {
  // Stored as 0 or 1 whatever the argument: 5 becomes 1.
  nem.script.readal = nem.script.args[0].AsInt() != 0 ? 1 : 0;
}

}  // namespace commands

}  // namespace nem
