// Script sources, the reading of one script line of every kind, the line and label tables and
// macro definitions.
#include <algorithm>

#include "platform/sjis.h"
#include "resource/huffman.h"
#include "resource/resources.h"
#include "script/script_engine.h"

namespace nem {

using namespace script_tokens;

namespace {

constexpr std::string_view kBuiltinScript = "::START\r\n^ret\r\n::END\r\n";
constexpr size_t kMaxStatement = 65536;
constexpr size_t kMaxText = 65535;
constexpr int kLastLocalLine = 65535;

bool IsBlank(unsigned char c) {
  return c == ' ' || c == '\t';
}
bool IsLineEnd(unsigned char c) {
  return c == '\r' || c == '\n';
}

// Steps over one line end (CR LF, or a lone CR or LF).
void SkipLineEnd(std::string_view text, size_t& pos) {
  if (pos < text.size() && text[pos] == '\r') ++pos;
  if (pos < text.size() && text[pos] == '\n') ++pos;
}

// Steps to the start of the next line.
void SkipRestOfLine(std::string_view text, size_t& pos) {
  while (pos < text.size() && !IsLineEnd(static_cast<unsigned char>(text[pos]))) ++pos;
  SkipLineEnd(text, pos);
}

unsigned char At(std::string_view text, size_t pos) {
  return pos < text.size() ? static_cast<unsigned char>(text[pos]) : 0;
}

// '>' (the window select) is read as a statement too, so that the interpreter sees it.
bool IsStatementStart(unsigned char c) {
  return IsAsciiNameChar(c) || c == '^' || c == ':' || c == '$' || c == '%' || c == '!' || c == '>';
}

bool IsTextStart(unsigned char c) {
  return IsLead(c) || c == '@' || c == '\\' || c == '[';
}

bool StartsWith(std::string_view s, std::string_view prefix) {
  return s.substr(0, prefix.size()) == prefix;
}

}  // namespace

// ---- reading lines --------------------------------------------------------------------------

bool ScriptEngine::ReadScriptLine(std::string_view text, size_t& pos, std::string& out) {
  out.clear();
  while (true) {
    while (pos < text.size() && IsBlank(At(text, pos))) ++pos;
    if (pos >= text.size()) return false;
    const unsigned char c = At(text, pos);
    if (IsLineEnd(c)) {
      SkipLineEnd(text, pos);
      return true;
    }
    if (c == '#') {
      SkipRestOfLine(text, pos);
      continue;
    }
    if (IsStatementStart(c)) {
      ReadStatementLine(text, pos, out);
    } else if (c == '/') {
      ReadChoiceLine(text, pos, out);
    } else if (IsTextStart(c)) {
      ReadTextLine(text, pos, out);
    } else {
      SkipRestOfLine(text, pos);
    }
    return true;
  }
}

void ScriptEngine::ReadStatementLine(std::string_view text, size_t& pos, std::string& out) {
  bool cut = false;
  while (pos < text.size()) {
    const unsigned char c = At(text, pos);
    if (IsLineEnd(c) || c == '#') break;
    ++pos;
    if (IsBlank(c)) continue;
    if (out.size() < kMaxStatement) {
      out.push_back(static_cast<char>(c));
    } else {
      cut = true;
    }
  }
  SkipRestOfLine(text, pos);
  if (cut) {
    Report(Caption::kDebug,
           Format("文が 65536 バイトを超えています。超えた部分は捨てられます。\n%s", {out.substr(0, 64)}));
  }
}

void ScriptEngine::ReadChoiceLine(std::string_view text, size_t& pos, std::string& out) {
  out.push_back('/');
  ++pos;
  while (pos < text.size()) {
    const unsigned char c = At(text, pos);
    if (IsLead(c)) {
      if (pos + 1 < text.size()) out.append(text.substr(pos, 2));
      pos += 2;
    } else if (c == '/') {
      out.push_back('/');
      ++pos;
      if (At(text, pos) == '/') {
        out.push_back('/');
        SkipRestOfLine(text, pos);
        return;
      }
    } else if (IsLineEnd(c)) {
      SkipLineEnd(text, pos);
    } else if (c == '#') {
      SkipRestOfLine(text, pos);
    } else {
      ++pos;
    }
    if (out.size() > kMaxStatement) {
      Report(Caption::kDebug, Format("選択肢の終わり // が見つかりません。"));
      SkipRestOfLine(text, pos);
      return;
    }
  }
  if (pos > text.size()) pos = text.size();
  // The list ran to the end of the script: every line after its start went into it.
  Report(Caption::kDebug, Format("選択肢の終わり // が見つかりません。"));
}

void ScriptEngine::ReadTextLine(std::string_view text, size_t& pos, std::string& out) {
  bool name_seen = false;
  auto bad_text = [&](Caption caption) {
    Report(caption, out);
    SkipRestOfLine(text, pos);
  };
  auto too_long = [&]() {
    if (out.size() <= kMaxText) return false;
    size_t k = 0;  // cut on a character boundary
    while (k < out.size()) {
      const size_t len = IsLead(static_cast<unsigned char>(out[k])) ? 2 : 1;
      if (k + len > kMaxText) break;
      k += len;
    }
    out.resize(k);
    Report(Caption::kDebug, Format("表示文字列が 65535 バイトを超えています。超えた部分は捨てられます。"));
    SkipRestOfLine(text, pos);
    return true;
  };
  while (pos < text.size()) {
    if (too_long()) return;
    const unsigned char c = At(text, pos);
    if (IsBlank(c)) {
      ++pos;
      continue;
    }
    if (IsLineEnd(c)) {
      SkipLineEnd(text, pos);
      const bool joining = play_mode != 2 || name_seen;
      const unsigned char next = At(text, pos);
      if (joining && pos < text.size() && (IsLead(next) || next == '@')) {
        out += "\\n";
        continue;
      }
      return;
    }
    if (IsLead(c)) {
      if (pos + 1 < text.size()) out.append(text.substr(pos, 2));
      pos += 2;
      continue;
    }
    if (c == '@' || c == '\\') {
      const unsigned char e = At(text, pos + 1);
      const unsigned char upper = (e >= 'a' && e <= 'z') ? static_cast<unsigned char>(e - 32) : e;
      if (IsDigit(e) || upper == 'F' || upper == 'I' || upper == 'N' || upper == 'P') {
        out.append(text.substr(pos, 2));
        pos += 2;
        continue;
      }
      if (upper == 'H' || upper == 'T' || upper == 'V') {
        pos += 2;  // escapes without a meaning for the printer are dropped
        continue;
      }
      if (upper == 'C' || upper == 'S') {
        out.append(text.substr(pos, 2));
        pos += 2;
        while (pos < text.size()) {
          const unsigned char m = At(text, pos);
          if (IsLead(m) || m == '@' || m == '\\' || m == '[') break;
          if (IsLineEnd(m)) {
            if (upper == 'S') break;
            SkipLineEnd(text, pos);  // a voice mark goes on with the next line
            continue;
          }
          if (!IsBlank(m)) out.push_back(static_cast<char>(m));
          ++pos;
          if (out.size() > kMaxText) break;
        }
        continue;
      }
      // The escape and what follows it, a double-byte character whole.
      const size_t shown = e == 0 || IsLineEnd(e) ? 1 : !IsLead(e) ? 2 : pos + 2 < text.size() ? 3 : 1;
      out.append(text.substr(pos, shown));
      bad_text(Caption::kBadText);
      return;
    }
    if (c == '[') {
      while (pos < text.size() && At(text, pos) != ']') {
        const unsigned char m = At(text, pos);
        if (IsLineEnd(m)) break;
        const size_t len = IsLead(m) && pos + 1 < text.size() ? 2 : 1;
        out.append(text.substr(pos, len));
        pos += len;
        if (out.size() > kMaxText) break;
      }
      if (At(text, pos) != ']') {
        Report(Caption::kDebug, Format("名前表示指定が不正です。"));
        continue;  // the line end is handled as any other
      }
      out.push_back(']');
      ++pos;
      name_seen = true;
      while (pos < text.size() && IsBlank(At(text, pos))) ++pos;
      const unsigned char after = At(text, pos);
      if (pos >= text.size()) return;
      if (IsLineEnd(after) || after == '#') {
        SkipRestOfLine(text, pos);  // the name stands on its own line: join the next one
        if (pos >= text.size()) return;
        continue;
      }
      if (!IsLead(after)) Report(Caption::kDebug, Format("名前表示指定が不正です。"));
      continue;
    }
    if (c == '#') {
      SkipRestOfLine(text, pos);
      return;
    }
    out.push_back(static_cast<char>(c));
    ++pos;
    bad_text(Caption::kBadTextLine);
    return;
  }
}

// ---- macros ---------------------------------------------------------------------------------

bool ScriptEngine::CountLoadLine() {
  if (++load_lines_ > ScriptLines::kMaxLines) load_refused_ = true;
  return !load_refused_;
}

bool ScriptEngine::SameMacroBody(const ScriptLines& body, std::string_view text, size_t& pos) {
  // Read quietly: a body that differs is read again as ordinary lines, and its messages belong
  // to that reading. The first line that differs ends the comparison.
  quiet_ = true;
  std::string line;
  bool same = true;
  for (size_t k = 0; k < body.size() && same; ++k) {
    same = ReadScriptLine(text, pos, line) && body[k] == line;
  }
  // A body that ran to the end of its script without ^endm matches only the same ending.
  if (same && (body.empty() || !StartsWith(body[body.size() - 1], "^endm"))) {
    same = !ReadScriptLine(text, pos, line);
  }
  quiet_ = false;
  return same;
}

void ScriptEngine::DefineMacro(std::string_view line, std::string_view text, size_t& pos) {
  std::string name;
  for (size_t k = 8; k < line.size() && line[k] != '"' && line[k] != ')'; ++k) name.push_back(line[k]);
  if (!name.empty() && name[0] == '$') {
    if (const VarRecord* global = globals.Find(std::string_view(name).substr(1));
        global && global->type == '$') {
      name = global->s;
    }
  }
  if (FindCommand(name) >= 0) {
    Report(Caption::kMacroNameError, Format("マクロ名にキーワード %s は使用できません。", {name}));
    return;
  }
  if (auto existing = macros.find(name); existing != macros.end()) {
    // A script read again (the return of ^gsb, a restored game, the title) meets its own macros
    // once more. The same definition from an earlier load is passed over whole, so the script
    // keeps the line numbers its saved positions and call records refer to.
    size_t after = pos;
    if (!macros_this_load_.contains(name) && SameMacroBody(existing->second, text, after)) {
      macros_this_load_.insert(name);
      pos = after;
      return;
    }
    Report(Caption::kMacroNameError, Format("マクロ名 %s は既に使用されています。", {name}));
    return;
  }
  ScriptLines& body = macros[name];
  macro_order.push_back(name);
  macros_this_load_.insert(name);
  macros_created_this_load_.push_back(name);
  std::string body_line;
  while (ReadScriptLine(text, pos, body_line)) {
    if (!CountLoadLine() || !body.push_back(body_line)) {
      load_refused_ = true;
      return;
    }
    if (StartsWith(body_line, "^endm")) break;
  }
  body.Trim();
}

// ---- loading --------------------------------------------------------------------------------

std::vector<uint8_t> ScriptEngine::ReadScriptSource(std::string_view name) {
  Resources& res = resources_;
  auto builtin = [] { return std::vector<uint8_t>(kBuiltinScript.begin(), kBuiltinScript.end()); };
  auto decode = [&](const std::vector<uint8_t>& coded) {
    auto decoded = HuffmanDecodeAll(coded);
    if (!decoded) {
      Report(Caption::kError, Format("「 %s 」スクリプトファイルが壊れています。\n%s", {name, *&decoded.error()}));
      return builtin();
    }
    return std::move(*decoded);
  };
  const std::string& game = res.game_folder();
  auto txt = res.SafeJoin(game + "txt", std::string(name) + ".TXT");
  if (!txt) {
    Report(Caption::kError, txt.error());
    return builtin();
  }
  if (auto bytes = res.ReadLoose(*txt)) return std::move(*bytes);
  if (auto scr = res.SafeJoin(game + "SCR", std::string(name) + ".scr")) {
    if (auto bytes = res.ReadLoose(*scr)) return decode(*bytes);
  }
  if (auto bytes = res.ReadMember(kArcScr, std::string(name) + ".SCR")) return decode(*bytes);
  Report(Caption::kError, Format("「 %s 」スクリプトファイルは存在しません。", {name}));
  return builtin();
}

void ScriptEngine::LoadScript(std::string_view name, std::string_view label) {
  const std::vector<uint8_t> bytes = ReadScriptSource(name);
  LoadScriptText(std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()), name, label);
}

bool ScriptEngine::BuildTables(std::string_view text) {
  lines.clear();
  sections.Clear();
  locals.Clear();
  macros_this_load_.clear();
  macros_created_this_load_.clear();
  load_lines_ = 0;
  load_refused_ = false;
  size_t pos = 0;
  std::string line;
  while (ReadScriptLine(text, pos, line)) {
    if (StartsWith(line, "^macro")) {
      DefineMacro(line, text, pos);
      if (load_refused_) break;
      continue;
    }
    if (!CountLoadLine() || !lines.push_back(line)) {
      load_refused_ = true;
      break;
    }
    if (StartsWith(line, "::"))
      sections.Add(std::string_view(line).substr(2), static_cast<int>(lines.size()));
    if (line == "::END") break;
  }
  if (load_refused_) {
    // Nothing of the refused script stays: no lines, no labels, none of its macros.
    lines = ScriptLines{};
    sections.Clear();
    for (const std::string& name : macros_created_this_load_) {
      macros.erase(name);
      std::erase(macro_order, name);
    }
    macros_created_this_load_.clear();
    macros_this_load_.clear();
    return false;
  }
  lines.Trim();
  return true;
}

void ScriptEngine::BuildLocalLabels(int from_line) {
  locals.Clear();
  const int last = std::min<int>(kLastLocalLine, static_cast<int>(lines.size()));
  const int first = std::max(from_line, 1);
  int n = first;
  for (; n <= last; ++n) {
    const std::string_view line = lines[n - 1];
    if (StartsWith(line, "::")) break;
    if (!line.empty() && line[0] == ':') locals.Add(line.substr(1), n);
  }
  AddWork(static_cast<size_t>(std::max(n - first, 0)) * kWorkPerLine);
}

void ScriptEngine::LoadScriptText(std::string_view text, std::string_view name, std::string_view label) {
  if (const size_t zero = text.find('\0'); zero != std::string_view::npos) text = text.substr(0, zero);
  AddWork(text.size() * kWorkPerLoadedByte);
  std::string wanted(label.empty() ? "START" : label);
  int label_line = -1;
  if (!BuildTables(text)) {
    // More lines than any game has: refused like a damaged script file.
    Report(Caption::kError,
           Format("「 %s 」スクリプトファイルが壊れています。\n%s",
                  {name, Format("行が多すぎます（%d 行まで）。", {std::to_string(ScriptLines::kMaxLines)})}));
    BuildTables(kBuiltinScript);
    wanted = "START";
    label_line = sections.Find(wanted);
  } else if (label_line = sections.Find(wanted); label_line < 0) {
    Report(Caption::kError,
           Format("「 %s 」ラベルは存在しません。\n「 %s 」ファイルを無効化します。", {wanted, name}));
    BuildTables(kBuiltinScript);
    wanted = "START";
    label_line = sections.Find(wanted);
  }
  macro_stack_.clear();
  halted_ = false;
  script_name = std::string(name);
  section_label = wanted;
  position_label.clear();
  line_number = label_line;  // the next step runs the line after the label
  BuildLocalLabels(label_line + 1);
}

void ScriptEngine::LoadStart() {
  title_text = flags_.title;
  caption_ = flags_.title;  // the window starts with the title as its caption
  LoadScript("START", "START");
}

void ScriptEngine::LoadTitle() {
  LoadScript("TITLE", "START");
}

void ScriptEngine::RestorePosition(std::string_view script, std::string_view section,
                                   std::string_view position, int line) {
  const std::string name(script), label(section);  // the arguments may be our own members
  LoadScript(name, label);
  if (script_name != name || section_label != label) return;  // fell back to the built-in script
  position_label = std::string(position);
  line_number = std::clamp(line, 0, static_cast<int>(lines.size()));
}

}  // namespace nem
