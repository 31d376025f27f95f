// Declarations, containers and globals: def, var, array, que, stack, pool, enque, deque, push,
// pop and global. They read their own statement text (command_text).
#include <cstring>

#include "app/nem_base.h"
#include "commands/handlers.h"
#include "platform/sjis.h"
#include "script/script_engine.h"

namespace nem {

using namespace script_tokens;

namespace commands {

constexpr Caption kDebug = Caption::kDebug;

// A constant is stored in the same table as the variables, so the two share one set of names. A
// name already taken is reported and its old value stays.
void Def(CNemBase& nem) {
  ScriptEngine& s = nem.script;
  ScriptCursor c{s.command_text.c_str()};
  const std::string name = s.ReadName(c);
  if (s.vars.Find(name)) {
    s.Report(kDebug, s.Format("定数 %s が再宣言されているか、同じ名前の変数が存在します。", {name}));
    return;
  }
  ScriptArg value = ScriptArg::Int(0);
  if (c.peek() == '"' || c.peek() == '\'') {
    std::string text;
    s.ReadStringLiteral(c, text);
    value = ScriptArg::Text(std::move(text));
  } else {
    ReadNumber(c, true, value);
  }
  // The record takes its type from the value that was read, as def has no type character of its
  // own.
  VarRecord& record = s.vars.Add(value.type, name);
  record.i = value.i;
  record.f = value.f;
  record.s = value.s;
}

// Declares a comma-separated list such as `%a,!b,$c`. A bad or repeated item is reported and the
// loop goes on with the next one.
void Var(CNemBase& nem) {
  ScriptEngine& s = nem.script;
  ScriptCursor c{s.command_text.c_str()};
  while (!c.at_end()) {
    const char* start = c.p;
    const char type = static_cast<char>(c.peek());
    if (type == '%' || type == '!' || type == '$') {
      ++c.p;
      const std::string name = s.ReadName(c);
      if (s.vars.Find(name)) {
        s.Report(kDebug, s.Format("変数 %s が再宣言されました。", {name}));
      } else {
        s.vars.Add(type, name);
      }
    }
    while (!c.at_end() && c.peek() != ',') ++c.p;
    // Tested after the skip to the comma, so that start to c.p spans the whole item: `%a,foo,$b`
    // reports foo and still declares b.
    if (type != '%' && type != '!' && type != '$') {
      s.Report(kDebug, s.Format("変数%sの宣言に不正な識別子が使用されています。", {std::string(start, c.p)}));
    }
    // Without this step the loop would stay on the comma and never end.
    if (c.peek() == ',') ++c.p;
  }
}

// Has no step of its own beyond ReadArgs, so whatever a declaration does happens while the
// statement is read as arguments.
void Array(CNemBase& nem) {
  nem.script.ReadArgs(nem.script.command_text);
}

// The container commands take `(name, value, ...)`: the container's name as a bare name or a
// quoted text, then values written as in any argument list.
struct ContainerArgs {
  std::string name;
  std::vector<ScriptArg> values;
  // Tells that a name was read; a value list that breaks off early leaves it true.
  bool ok = false;
};

// `(q, 1, "a")` gives the name q and two values. Without the opening bracket the result is empty
// and not ok; a missing closing bracket is accepted.
ContainerArgs ReadContainerArgs(ScriptEngine& s) {
  ContainerArgs out;
  ScriptCursor c{s.command_text.c_str()};
  if (c.peek() != '(') return out;
  ++c.p;
  if (c.peek() == '"' || c.peek() == '\'') {
    s.ReadStringLiteral(c, out.name);
  } else {
    out.name = s.ReadName(c);
  }
  out.ok = !out.name.empty();
  while (c.peek() == ',') {
    ++c.p;
    ScriptArg value;
    bool stop = false;
    // The first value that cannot be read ends the list, and the values before it are kept.
    if (!s.ReadValue(c, value, stop) || stop) break;
    out.values.push_back(std::move(value));
    while (!c.at_end() && c.peek() != ',' && c.peek() != ')') ++c.p;
  }
  return out;
}

// The type is not copied: callers pass it to Add when they create the record, and it must be the
// type of this same value.
void Store(VarRecord& record, const ScriptArg& value) {
  record.i = value.i;
  record.f = value.f;
  record.s = value.s;
}

// Takes at most one starting value: `que(q, 1, 2)` stores the 1 and ignores the 2. Without a value
// the container starts empty.
void Declare(CNemBase& nem, std::string_view element, std::string_view redeclared) {
  ScriptEngine& s = nem.script;
  ContainerArgs a = ReadContainerArgs(s);
  if (!a.ok) {
    s.Report(kDebug, s.Format("%s コマンドには ( 名前 [, 初期値] ) を指定してください。", {element}));
    return;
  }
  if (s.vars.Find(a.name)) {
    s.Report(kDebug, s.Format(redeclared, {a.name}));
    return;
  }
  // The type '*' marks a container. The record's table is used right below, so Add has to have
  // created it for this type.
  VarRecord& container = s.vars.Add('*', a.name);
  if (!a.values.empty() && a.values[0].type != 0) {
    Store(container.table->Add(a.values[0].type, element), a.values[0]);
  }
}

void Que(CNemBase& nem) {
  Declare(nem, "que", "キュー変数 %s が再宣言されました。");
}
void Stack(CNemBase& nem) {
  Declare(nem, "stack", "スタック変数 %s が再宣言されました。");
}
void Pool(CNemBase& nem) {
  Declare(nem, "pool", "プール変数 %s が再宣言されました。");
}

// The kinds are not told apart, since que, stack and pool all declare type '*'. The returned
// pointer is borrowed from the record, which keeps ownership.
VarTable* FindContainer(ScriptEngine& s, const ContainerArgs& a, std::string_view missing) {
  VarRecord* record = a.ok ? s.vars.Find(a.name) : nullptr;
  if (!record || record->type != '*' || !record->table) {
    s.Report(kDebug, s.Format(missing, {a.name}));
    return nullptr;
  }
  return record->table.get();
}

// Enque and push both add at the end, in the order written; the two kinds differ in which end
// Remove takes. Elements get the kind's name, so they are told apart by position.
void Append(CNemBase& nem, std::string_view element, std::string_view missing) {
  ScriptEngine& s = nem.script;
  const ContainerArgs a = ReadContainerArgs(s);
  VarTable* table = FindContainer(s, a, missing);
  if (!table) return;
  for (const ScriptArg& value : a.values) {
    if (value.type == 0) continue;
    Store(table->Add(value.type, element), value);
  }
}

// With 1, 2, 3 stored, deque hands back 1 and pop hands back 3, through the register. An empty
// container is reported and the register keeps its value.
void Remove(CNemBase& nem, bool first, std::string_view missing) {
  ScriptEngine& s = nem.script;
  const ContainerArgs a = ReadContainerArgs(s);
  VarTable* table = FindContainer(s, a, missing);
  if (!table) return;
  if (table->empty()) {
    s.Report(kDebug, s.Format("%s は空です。", {a.name}));
    return;
  }
  const VarRecord& element = first ? (*table)[0] : table->back();
  // The element is a reference into the table, so it has to be copied to the register before it is
  // removed.
  s.SetReg(ScriptArg{element.type, element.i, element.f, element.s});
  if (first) {
    table->PopFront();
  } else {
    table->PopBack();
  }
}

void Enque(CNemBase& nem) {
  Append(nem, "que", "キュー変数 %s が宣言されていません。");
}
void Push(CNemBase& nem) {
  Append(nem, "stack", "スタック変数 %s が宣言されていません。");
}
void Deque(CNemBase& nem) {
  Remove(nem, true, "キュー変数 %s が宣言されていません。");
}
void Pop(CNemBase& nem) {
  Remove(nem, false, "スタック変数 %s が宣言されていません。");
}

// global(TYPE NAME [, VALUE])
void Global(CNemBase& nem) {
  ScriptEngine& s = nem.script;
  ScriptCursor c{s.command_text.c_str()};
  if (c.peek() == '(') ++c.p;
  const char type = static_cast<char>(c.peek());
  // A missing type character leaves the name whole (global(flag,1) names "flag"); any other
  // character in its place is passed over.
  const bool name_char = IsLead(c.peek()) || IsAsciiNameChar(c.peek());
  if (!c.at_end() && !name_char) ++c.p;
  const std::string name = s.ReadName(c);
  // Checked after the name is read so that the message can show it.
  if (type != '%' && type != '!' && type != '$') {
    s.Report(kDebug, s.Format("グローバル変数%sの宣言に型識別子がありません。", {name}));
    return;
  }
  // Without a value the global is set to this default: `global(%x)` stores 0.
  ScriptArg value = type == '%' ? ScriptArg::Int(0) : type == '!' ? ScriptArg::Real(0) : ScriptArg::Text("");
  bool read = false;
  if (c.peek() == ',') {
    ++c.p;
    auto missing = [&] { s.Report(kDebug, s.Format("globalコマンドの引数変数が存在しません。")); };
    const unsigned char b = c.peek();
    if (type == '$') {
      if (b == '$') {
        ++c.p;
        const VarRecord* record = s.vars.Find(s.ReadName(c));
        if (record && record->type == '$') {
          value.s = record->s;
        } else {
          missing();
        }
      } else {
        std::string text;
        s.ReadStringLiteral(c, text);
        value.s = std::move(text);
      }
    } else if (b == '%') {
      ++c.p;
      const VarRecord* record = s.vars.Find(s.ReadName(c));
      const int32_t bits = record ? record->i : 0;
      if (!record) missing();
      // A variable holding -1 asks for a read, for an integer and a real global alike; a missing
      // variable is reported and counts as 0.
      read = record && bits == -1;
      if (type == '%') {
        value.i = bits;
      } else {
        // A copy of the bits and not a conversion: the integer 1065353216 becomes 1.0, not
        // 1065353216.0.
        std::memcpy(&value.f, &bits, 4);  // the variable's four bytes
      }
    } else {
      ScriptArg number;
      if (ReadNumber(c, type == '!', number)) {
        if (type == '%') {
          value.i = number.AsInt();
          // A literal -1 means a read just for integer globals; for a real one it is stored as
          // -1.0.
          read = number.IsInt() && number.i == -1;
        } else {
          value.f = number.IsReal() ? number.f : static_cast<float>(number.i);
        }
      }
    }
  }
  if (read) {
    s.GlobalCommand(type, name, ScriptArg{});  // a value without type asks for the stored one
    return;
  }
  s.GlobalCommand(type, name, value);
}

}  // namespace commands

// A write leaves the old value in the register, or -1 if the global is new: after `global(%n,5)`
// on a new name it holds -1, and after `global(%n,7)` it holds 5. A read changes no global and
// saves nothing.
void ScriptEngine::GlobalCommand(char type, std::string_view name, const ScriptArg& value) {
  VarRecord* global = globals.Find(name);
  if (value.type == 0) {  // a read request
    if (!global) {
      SetReg(ScriptArg::Int(-1));
      return;
    }
    // Starts as zero or empty text of the requested type, which is the answer when the stored type
    // cannot be reinterpreted, as between text and a number.
    ScriptArg out{type, 0, 0.0f, {}};
    if (global->type == type) {
      out = ScriptArg{type, global->i, global->f, global->s};
    } else if (type == '%' && global->type == '!') {
      // The mirror of the bit copy in Global: a real read as an integer gives its four bytes, so
      // they survive the way there and back.
      std::memcpy(&out.i, &global->f, 4);
    } else if (type == '!' && global->type == '%') {
      std::memcpy(&out.f, &global->i, 4);
    }
    SetReg(out);
    return;
  }
  if (global) {
    // The old value has to reach the register before the fields below are overwritten.
    SetReg(ScriptArg{global->type, global->i, global->f, global->s});
  } else {
    SetReg(ScriptArg::Int(-1));
    global = &globals.Add(type, name);
  }
  // A write may change the type of an existing global; the last write decides.
  global->type = type;
  global->i = value.i;
  global->f = value.f;
  // Text left from an earlier '$' value is dropped when the global becomes a number.
  global->s = type == '$' ? value.s : std::string();
  // Runs on each write, even if the value is the same, so a script that sets globals in a loop
  // saves the file each time round.
  persist_.SaveGlobalFile();
}

}  // namespace nem
