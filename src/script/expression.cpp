// Tokens, integer expressions, conditions, argument lists and the two assignment statements.
#include <cmath>
#include <cstdlib>
#include <limits>

#include "core/messages.h"
#include "platform/sjis.h"
#include "script/script_engine.h"

namespace nem {

using namespace script_tokens;

namespace {

bool IsOperatorChar(unsigned char c) {
  switch (c) {
    case '!':
    case '%':
    case '&':
    case '*':
    case '+':
    case '-':
    case '/':
    case '<':
    case '=':
    case '>':
    case '^':
    case '|':
    case '~':
    case '`':
      return true;
    default:
      return false;
  }
}

int HexValue(unsigned char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

bool IsHexChar(unsigned char c) {
  return HexValue(c) >= 0;
}

// Truncation toward zero that never leaves the 32-bit range (out of range and NaN give the
// integer-indefinite value, as the processor's conversion does).
int32_t TruncateToInt(long double v) {
  if (!(v > -2147483649.0L && v < 2147483648.0L)) return std::numeric_limits<int32_t>::min();
  return static_cast<int32_t>(v);
}

int32_t Power(int32_t a, int32_t b) {
  long double result = 1.0L, base = a;
  uint32_t e = b < 0 ? 0u - static_cast<uint32_t>(b) : static_cast<uint32_t>(b);
  while (e != 0) {
    if (e & 1) result *= base;
    base *= base;
    e >>= 1;
  }
  if (b < 0) result = 1.0L / result;
  return TruncateToInt(result);
}

int32_t Wrap(int64_t v) {
  return static_cast<int32_t>(static_cast<uint32_t>(static_cast<uint64_t>(v)));
}

constexpr Caption kDebug = Caption::kDebug;

}  // namespace

int32_t ScriptArg::AsInt() const {
  if (type == '%') return i;
  if (type == '!') return TruncateToInt(f);
  return 0;
}

namespace script_tokens {

std::string ReadCommandName(ScriptCursor& c) {
  std::string name;
  while (IsAsciiNameChar(c.peek())) {
    if (name.size() < 32) name.push_back(static_cast<char>(c.peek()));
    ++c.p;
  }
  return name;
}

int32_t ParseInteger(const char* text, const char** end, const char* limit) {
  const char* p = text;
  auto more = [&] { return limit == nullptr || p < limit; };
  bool negate = false, complement = false;
  if (*p == '-') {
    negate = true;
    ++p;
  } else if (*p == '~') {
    complement = true;
    ++p;
  }
  int base = 10;
  if (p[0] == '0' && (p[1] == 'x' || p[1] == 'X')) {
    base = 16;
    p += 2;
  }
  uint64_t magnitude = 0;
  for (; more(); ++p) {
    const int d = HexValue(static_cast<unsigned char>(*p));
    if (d < 0 || d >= base) break;
    magnitude = magnitude * base + d;
    if (magnitude > 0x80000000ull) magnitude = 0x80000000ull;  // saturate, keep reading
  }
  if (end) *end = p;
  int64_t value = static_cast<int64_t>(magnitude);
  if (negate) value = -value;
  if (value > std::numeric_limits<int32_t>::max()) value = std::numeric_limits<int32_t>::max();
  int32_t result = static_cast<int32_t>(value);
  if (complement) result = ~result;
  return result;
}

bool ReadNumber(ScriptCursor& c, bool allow_real, ScriptArg& out) {
  const char* start = c.p;
  const char* p = c.p;
  if (*p == '-' || *p == '~') ++p;
  const char* digits = p;
  // A number starts with a decimal digit (names such as ADD are made of hex letters too).
  if (!IsDigit(static_cast<unsigned char>(*p)) &&
      !(allow_real && *p == '.' && IsDigit(static_cast<unsigned char>(p[1])))) {
    return false;
  }
  const bool hex = p[0] == '0' && (p[1] == 'x' || p[1] == 'X');
  if (hex) p += 2;
  size_t count = 0;
  while (count < 32 && IsHexChar(static_cast<unsigned char>(*p))) {
    ++p;
    ++count;
  }
  if (count == 0) {
    if (hex) {  // a lone "0x" is the number 0 followed by a name character
      out = ScriptArg::Int(0);
      c.p = digits + 1;
      return true;
    }
    if (!(allow_real && *p == '.' && IsDigit(static_cast<unsigned char>(p[1])))) return false;
  }
  if (allow_real && !hex && *p == '.') {
    ++p;
    while (IsDigit(static_cast<unsigned char>(*p))) ++p;
    std::string text(start, p);
    if (text[0] == '~') text.erase(0, 1);
    out = ScriptArg::Real(static_cast<float>(std::strtod(text.c_str(), nullptr)));
    c.p = p;
    return true;
  }
  out.type = '%';
  out.i = ParseInteger(start, nullptr, p);
  out.f = 0.0f;
  out.s.clear();
  c.p = p;
  return true;
}

int ReadOperator(ScriptCursor& c, std::string* text) {
  const unsigned char first = c.peek();
  if (!IsOperatorChar(first)) return -1;
  ++c.p;
  const bool assign = c.peek() == '=';
  if (assign) ++c.p;
  if (text) {
    text->assign(1, static_cast<char>(first));
    if (assign) text->push_back('=');
  }
  // Index in the operator table of the character alone and with '='.
  switch (first) {
    case '+':
      return assign ? 0 : 6;
    case '-':
      return assign ? 1 : 7;
    case '*':
      return assign ? 2 : 8;
    case '/':
      return assign ? 3 : 9;
    case '%':
      return assign ? 4 : 10;
    case '`':
      return assign ? 5 : 11;
    case '&':
      return assign ? 12 : 16;
    case '|':
      return assign ? 13 : 17;
    case '^':
      return assign ? 14 : 18;
    case '~':
      return assign ? 15 : 19;
    case '=':
      return assign ? 20 : 26;
    case '!':
      return assign ? 21 : -1;
    case '<':
      return assign ? 22 : 24;
    case '>':
      return assign ? 23 : 25;
    default:
      return -1;
  }
}

}  // namespace script_tokens

std::string ScriptEngine::ReadName(ScriptCursor& c) {
  std::string name;
  bool cut = false;
  while (true) {
    const unsigned char b = c.peek();
    size_t len = 0;
    if (IsLead(b) && c.peek(1) != 0) {
      len = 2;
    } else if (IsAsciiNameChar(b)) {
      len = 1;
    } else {
      break;
    }
    if (name.size() + len <= kMaxToken && !cut) {
      name.append(c.p, len);
    } else {
      cut = true;
    }
    c.p += len;
  }
  if (cut) Report(Caption::kTokenError, name);
  return name;
}

bool ScriptEngine::ReadStringLiteral(ScriptCursor& c, std::string& out) {
  out.clear();
  if (c.peek() != '"' && c.peek() != '\'') return false;
  ++c.p;
  // A literal without its closing quote ends with the line, silently: a '#' in it ends the
  // statement line before the loader ever hands it over, and games rely on that reading.
  bool cut = false;
  while (!c.at_end()) {
    const unsigned char b = c.peek();
    if (b == '"') {
      ++c.p;
      break;
    }
    if (b == '\\' && c.peek(1) != 0) ++c.p;  // the next character is taken literally
    size_t len = (IsLead(c.peek()) && c.peek(1) != 0) ? 2 : 1;
    if (out.size() + len <= kMaxToken && !cut) {
      out.append(c.p, len);
    } else {
      cut = true;
    }
    c.p += len;
  }
  if (cut) Report(Caption::kStringError, out);
  return true;
}

// ---- integer expressions --------------------------------------------------------------------

int32_t ScriptEngine::EvalExpression(std::string_view text) {
  std::string copy(text);
  ScriptCursor c{copy.c_str()};
  expression_too_deep_ = false;
  return Expression(c);
}

int32_t ScriptEngine::Divide(int32_t a, int32_t b, bool remainder) {
  if (b == 0) {
    Report(Caption::kDivisionByZero, Format("式の記述に誤りがあります。正しい値は返りません。"));
    return remainder ? 0 : 1;
  }
  if (a == std::numeric_limits<int32_t>::min() && b == -1) return remainder ? 0 : a;
  return remainder ? a % b : a / b;
}

int32_t ScriptEngine::Expression(ScriptCursor& c) {
  int32_t value = Term(c);
  while (true) {
    const unsigned char op = c.peek();
    if (op != '+' && op != '-' && op != '&' && op != '|' && op != '^') break;
    ++c.p;
    const int32_t rhs = Term(c);
    switch (op) {
      case '+':
        value = Wrap(int64_t{value} + rhs);
        break;
      case '-':
        value = Wrap(int64_t{value} - rhs);
        break;
      case '&':
        value &= rhs;
        break;
      case '|':
        value |= rhs;
        break;
      default:
        value ^= rhs;
        break;
    }
  }
  return value;
}

int32_t ScriptEngine::Term(ScriptCursor& c) {
  int32_t value = Factor(c);
  while (true) {
    const unsigned char op = c.peek();
    if (op != '*' && op != '/' && op != '%' && op != '`') break;
    ++c.p;
    const int32_t rhs = Factor(c);
    switch (op) {
      case '*':
        value = Wrap(int64_t{value} * rhs);
        break;
      case '/':
        value = Divide(value, rhs, false);
        break;
      case '%':
        value = Divide(value, rhs, true);
        break;
      default:
        value = Power(value, rhs);
        break;
    }
  }
  return value;
}

int32_t ScriptEngine::Factor(ScriptCursor& c) {
  const unsigned char b = c.peek();
  if (b == '(') {
    // Each parenthesis nests a call: a bound keeps a line of parentheses from using up the stack.
    if (paren_depth_ >= kMaxParenDepth || expression_too_deep_) {
      if (!expression_too_deep_) Report(Caption::kSyntaxError, Format("式のカッコの入れ子が深すぎます。"));
      expression_too_deep_ = true;
      while (!c.at_end()) ++c.p;  // the rest of the expression is not read
      return 0;
    }
    ++c.p;
    ++paren_depth_;
    const int32_t value = Expression(c);
    --paren_depth_;
    if (c.peek() == ')') {
      ++c.p;
    } else if (!expression_too_deep_) {
      Report(Caption::kSyntaxError, Format("閉じカッコが見つかりません。"));
    }
    return value;
  }
  if (b == '%' || b == '!') {
    ++c.p;
    const std::string name = ReadName(c);
    const VarRecord* record = vars.Find(name);
    if (!record) {
      Report(kDebug, Format("変数%c%sは宣言されていません。", {std::string(1, static_cast<char>(b)), name}));
      return 0;
    }
    if (record->type == '%') return record->i;
    if (record->type == '!') return TruncateToInt(record->f);
    return 0;
  }
  ScriptArg number;
  if (ReadNumber(c, false, number)) return number.i;
  return 0;  // anything else is no factor: it counts as 0 and is left for the caller
}

// ---- conditions -----------------------------------------------------------------------------

bool ScriptEngine::EvalCondition(std::string_view text) {
  return ConditionAt(std::string(text).c_str());
}

bool ScriptEngine::ConditionAt(const char* text) {
  ScriptCursor c{text};
  return Condition(c);
}

// The relational operators 20 to 25 of the operator table (==, !=, <=, >=, <, >).
template <class T>
bool CompareNumbers(T a, T b, int op) {
  switch (op) {
    case 20:
      return a == b;
    case 21:
      return a != b;
    case 22:
      return a <= b;
    case 23:
      return a >= b;
    case 24:
      return a < b;
    default:
      return a > b;
  }
}

bool ScriptEngine::Condition(ScriptCursor& c) {
  if (!c.at_end()) ++c.p;  // the opening parenthesis
  const unsigned char first = c.peek();
  if (first == '$' || first == '"' || first == '\'') {
    // A variable is compared in place: the comparison costs what it reads, not a copy.
    auto operand = [&](std::string& literal) -> std::string_view {
      literal.clear();
      if (c.peek() == '$') {
        ++c.p;
        const std::string name = ReadName(c);
        const VarRecord* record = vars.Find(name);
        if (!record) {
          Report(kDebug, Format("変数%c%sは宣言されていません。", {"$", name}));
          return {};
        }
        if (record->type != '$') return {};
        AddWork(record->s.size());
        return record->s;
      }
      if (!ReadStringLiteral(c, literal)) literal.clear();
      return literal;
    };
    std::string left_literal, right_literal;
    const std::string_view left = operand(left_literal);
    const int op = ReadOperator(c);
    const std::string_view right = operand(right_literal);
    switch (op) {
      case 20:
        return left == right;
      case 21:
        return left != right;
      case 24:
        return left < right;  // compared byte by byte as unsigned char
      case 25:
        return left > right;
      default:
        Report(kDebug, Format("文字列の関係演算に使えない演算子が使用されています。"));
        return false;
    }
  }
  auto operand = [&](ScriptArg& out) {
    const unsigned char b = c.peek();
    if (b == '%' || b == '!') {
      ++c.p;
      const std::string name = ReadName(c);
      const VarRecord* record = vars.Find(name);
      if (!record) {
        Report(kDebug,
               Format("変数%c%sは宣言されていません。", {std::string(1, static_cast<char>(b)), name}));
        out = ScriptArg::Int(0);
      } else if (record->type == '!') {
        out = ScriptArg::Real(record->f);
      } else {
        out = ScriptArg::Int(record->type == '%' ? record->i : 0);
      }
      return;
    }
    if (!ReadNumber(c, true, out)) out = ScriptArg::Int(0);
  };
  ScriptArg left, right;
  operand(left);
  const int op = ReadOperator(c);
  operand(right);
  if (op < 20 || op > 25) {
    Report(kDebug, Format("数値の関係演算に使えない演算子が使用されています。"));
    return false;
  }
  if (left.IsReal() || right.IsReal()) {
    const float a = left.IsReal() ? left.f : static_cast<float>(left.i);
    const float b = right.IsReal() ? right.f : static_cast<float>(right.i);
    return CompareNumbers(a, b, op);
  }
  return CompareNumbers(left.i, right.i, op);
}

// ---- argument lists -------------------------------------------------------------------------

namespace {
// The longest start of `s` of at most `limit` bytes that ends on a character boundary.
std::string CutText(const std::string& s, size_t limit) {
  if (s.size() <= limit) return s;
  size_t k = 0;
  while (k < s.size()) {
    const size_t len = IsLead(static_cast<unsigned char>(s[k])) ? 2 : 1;
    if (k + len > limit) break;
    k += len;
  }
  return s.substr(0, k);
}
// Cuts a text for a 256-byte argument buffer without splitting a double-byte character.
std::string CutForBuffer(const std::string& s) {
  return CutText(s, kMaxToken);
}
}  // namespace

bool ScriptEngine::ReadArgValue(ScriptCursor& c, ScriptArg& out, bool& stop) {
  out = ScriptArg{};
  const unsigned char b = c.peek();
  if (b == '%' || b == '!' || b == '$') {
    ++c.p;
    const std::string name = ReadName(c);
    const VarRecord* record = vars.Find(name);
    if (!record) {
      Report(kDebug, Format("引数リスト中の変数%c%sは宣言されていません。",
                            {std::string(1, static_cast<char>(b)), name}));
      return true;
    }
    out.type = record->type;
    out.i = record->i;
    out.f = record->f;
    if (record->type == '$') out.s = CutForBuffer(record->s);
    return true;
  }
  if (b == '"' || b == '\'') {
    std::string text;
    ReadStringLiteral(c, text);
    out = ScriptArg::Text(std::move(text));
    return true;
  }
  if (ReadNumber(c, true, out)) return true;
  if (IsLead(b) || IsAsciiNameChar(b)) {
    const std::string name = ReadName(c);
    const VarRecord* record = constants.Find(name);
    if (!record) {
      Report(kDebug, Format("名前付き定数 %s は定義されていません。", {name}));
      stop = true;
      return true;
    }
    if (record->type != '%') {
      Report(kDebug, Format("名前付き定数 %s の値が不正です。", {name}));
      stop = true;
      return true;
    }
    out = ScriptArg::Int(record->i);
    return true;
  }
  return false;
}

void ScriptEngine::ReadArgs(std::string_view text) {
  ReadArgsAt(std::string(text).c_str());
}

void ScriptEngine::ReadArgsAt(const char* text) {
  for (ScriptArg& arg : args) arg = ScriptArg{};
  arg_count = 0;
  ScriptCursor c{text};
  if (c.peek() != '(') return;
  ++c.p;
  bool too_many = false;
  while (!c.at_end() && c.peek() != ')') {
    if (arg_count == kMaxArgs) {
      too_many = true;
      break;
    }
    bool stop = false;
    ScriptArg value;
    ReadArgValue(c, value, stop);
    if (stop) return;
    args[arg_count++] = std::move(value);
    // Anything up to the next separator that is not part of a value is passed over.
    while (!c.at_end() && c.peek() != ',' && c.peek() != ')') ++c.p;
    if (c.peek() == ',') {
      ++c.p;
      if (c.at_end() || c.peek() == ')') break;
    }
  }
  if (too_many) Report(kDebug, Format("パラメータが多すぎます。以降のパラメータは捨てられます。"));
}

// ---- assignments ----------------------------------------------------------------------------

void ScriptEngine::IntegerAssignment(ScriptCursor& c) {
  ++c.p;  // '%'
  const std::string name = ReadName(c);
  std::string op_text;
  const int op = ReadOperator(c, &op_text);
  VarRecord* record = vars.Find(name);
  if (!record) {
    Report(kDebug, Format("変数%c%sは宣言されていません。", {"%", name}));
    return;
  }
  if (op >= 20 && op <= 25) {
    messages_.Warning(Format("不正なオペレータ【%s】が指定されています。", {op_text}));
    return;
  }
  const bool changes = (op >= 0 && op <= 5) || (op >= 12 && op <= 15) || op == 26;
  if (!changes) return;
  if (record->type == '*' || record->type == '@') {
    Report(kDebug, Format("変数 %s には整数を代入できません。", {name}));
    return;
  }
  expression_too_deep_ = false;
  const int32_t x = Expression(c);
  if (expression_too_deep_) return;  // no value: the variable keeps its own
  int32_t v = record->type == '%' ? record->i : record->type == '!' ? TruncateToInt(record->f) : 0;
  switch (op) {
    case 26:
      v = x;
      break;
    case 0:
      v = Wrap(int64_t{v} + x);
      break;
    case 1:
      v = Wrap(int64_t{v} - x);
      break;
    case 2:
      v = Wrap(int64_t{v} * x);
      break;
    case 3:
      v = Divide(v, x, false);
      break;
    case 4:
      v = Divide(v, x, true);
      break;
    case 5:
      v = Power(v, x);
      break;
    case 12:
      v &= x;
      break;
    case 13:
      v |= x;
      break;
    case 14:
      v ^= x;
      break;
    case 15:
      v = ~x;
      break;
    default:
      break;
  }
  if (record->type == '!') {
    record->f = static_cast<float>(v);
  } else {
    record->type = '%';
    record->s.clear();
    record->i = v;
  }
}

void ScriptEngine::StringAssignment(ScriptCursor& c) {
  constexpr size_t kWorkArea = 65535;
  ++c.p;  // '$'
  const std::string name = ReadName(c);
  const int op = ReadOperator(c);
  VarRecord* record = vars.Find(name);
  if (!record) {
    Report(kDebug, Format("変数%c%sは宣言されていません。", {"$", name}));
    return;
  }
  if (op != 26 && op != 0) return;
  if (record->type == '*' || record->type == '@') {
    Report(kDebug, Format("変数 %s には文字列を代入できません。", {name}));
    return;
  }
  // `+=` appends to the variable in place and `=` builds into a scratch text that is then swapped
  // in, so an assignment costs what it writes. The work area bounds the text: operands past its
  // end are still read but add nothing, and one byte past it is kept to know that it was cut.
  const bool append = op == 0 && record->type == '$';
  std::string& out = append ? record->s : scratch_text_;
  if (!append) out.clear();
  const size_t own_size = record->s.size();  // the variable's text before this assignment
  const size_t limit = std::max(kWorkArea + 1, append ? own_size : 0);
  auto add = [&](std::string_view piece) {
    if (out.size() >= limit) return;
    piece = piece.substr(0, limit - out.size());
    AddWork(piece.size());
    out.append(piece);
  };
  std::string part;
  while (true) {
    const unsigned char b = c.peek();
    part.clear();
    if (b == '$') {
      ++c.p;
      const std::string source = ReadName(c);
      const VarRecord* from = vars.Find(source);
      if (!from) {
        Report(kDebug, Format("変数%c%sは宣言されていません。", {"$", source}));
      } else if (from == record && append) {
        // The variable's own text as it was: the start of what is being appended to. Copied
        // first, as appending may move the text.
        const size_t size = std::min(own_size, limit - std::min(limit, out.size()));
        out.append(out, 0, size);
        AddWork(size);
      } else if (from->type == '$') {
        add(from->s);
      }
    } else if (b == '"' || b == '\'') {
      ReadStringLiteral(c, part);
    } else if (IsLead(b) || IsAsciiNameChar(b)) {
      // A bare name is a named constant, written out in decimal.
      const std::string constant = ReadName(c);
      if (const VarRecord* k = constants.Find(constant)) {
        part = k->type == '$' ? k->s : std::to_string(k->i);
      } else {
        Report(kDebug, Format("名前付き定数 %s は定義されていません。", {constant}));
      }
    } else {
      break;
    }
    add(part);
    if (c.peek() != '+') break;
    ++c.p;
  }
  if (out.size() > kWorkArea) {
    // Cut on a character boundary. Bytes that are no lead byte end a character, so the boundary
    // is found from the last of them before the cut: the run of lead bytes after it pairs up.
    size_t run_start = kWorkArea;
    while (run_start > 0 && IsLead(static_cast<unsigned char>(out[run_start - 1]))) --run_start;
    AddWork(kWorkArea - run_start);
    out.resize((kWorkArea - run_start) % 2 == 0 ? kWorkArea : kWorkArea - 1);
  }
  if (!append) {
    record->s.swap(out);
    record->type = '$';
  }
}

}  // namespace nem
