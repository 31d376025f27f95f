// The engine's script state: built-in variables, named constants, the result register, access by
// name for the other subsystems, messages.
#include "script/script_engine.h"

#include "platform/sjis.h"

namespace nem {

namespace {

struct NamedConstant {
  std::string_view name;
  int32_t value;
};
// Some names share a value, TRANS and MEMBER both being 3 for instance, so a value cannot be
// turned back into a single name.
constexpr NamedConstant kNamedConstants[] = {
    {"ALL", -1},    {"NUM", 0},     {"SIZE", 1},    {"POS", 2},      {"TRANS", 3},      {"MEMBER", 3},
    {"SYS", 4},     {"TXT", 4},     {"MAX", 4},     {"ADD", 5},      {"CEL", 5},        {"DIR", 5},
    {"PNT", 6},     {"FRM", 6},     {"COLOR", 6},   {"PP", 8},       {"BTN", 9},        {"MOD", 10},
    {"BL_BCK", 0},  {"BL_FWD", 1},  {"BL_TOP", 2},  {"BL_BTM", 3},   {"BL_EXT", 4},     {"OL_CUTIN", 0},
    {"OL_RGB", 1},  {"OL_MASK", 2}, {"OL_BL", 10},  {"OL_BR", 11},   {"OL_BT", 12},     {"FP", 7},
    {"VALUE", 7},   {"PER", 8},     {"OL_BB", 13},  {"OL_WL", 15},   {"OL_WR", 16},     {"OL_WT", 17},
    {"OL_WB", 18},  {"EF_L2R", 1},  {"EF_R2L", 2},  {"EF_T2B", 3},   {"EF_B2T", 4},     {"EF_SLR", 11},
    {"EF_STB", 12}, {"EF_RLR", 16}, {"EF_RRL", 17}, {"LEFT", 65520}, {"CENTER", 65521}, {"RIGHT", 65522},
    {"NON", 65523},
};

}  // namespace

ScriptEngine::ScriptEngine(platform::Platform& platform, EngineFlags& flags, Messages& messages,
                           IEngineLoop& loop, Resources& resources, ITextSystem& text, IPersistence& persist)
    : wait_state(flags.wait_state),
      play_mode(flags.play_mode),
      picture_change(flags.picture_change),
      transition_mark(flags.transition_mark),
      platform_(platform),
      flags_(flags),
      messages_(messages),
      loop_(loop),
      resources_(resources),
      text_(text),
      persist_(persist) {
  // Puts "reg" and "top" in place before the first step, as the result register and the call stack
  // cuts count on them.
  ResetTables();
}

void ScriptEngine::ResetTables() {
  vars.Clear();
  vars.Add('$', "reg");
  vars.Add('%', "dbg");
  vars.Add('$', "bgm");
  constants.Clear();
  for (const NamedConstant& k : kNamedConstants) constants.Add('%', k.name).i = k.value;
  call_stack.Clear();
  // This record must stay at index 0: the cuts elsewhere keep at least one entry and take it to be
  // this one.
  call_stack.Add('%', "top");
}

void ScriptEngine::SetReg(const ScriptArg& value) {
  VarRecord* reg = vars.Find("reg");
  if (!reg) return;
  // The register takes on the type of the value, and a value without a type is stored as an
  // integer. Text is kept for '$' alone, so an older text does not linger behind a number.
  reg->type = value.type == 0 ? '%' : value.type;
  reg->i = value.i;
  reg->f = value.f;
  reg->s = value.type == '$' ? value.s : std::string();
}

const VarRecord& ScriptEngine::Reg() {
  if (VarRecord* reg = vars.Find("reg")) return *reg;
  // Static, so the reference returned stays valid even when there is no register.
  static const VarRecord none;
  return none;
}

std::variant<int32_t, std::string> ScriptEngine::FindScriptValue(std::string_view name,
                                                                 const VarTable& table) const {
  for (const VarRecord& record : table) {
    // The first record whose name matches without regard to ASCII case decides. A type other than
    // text or integer gives 0, the same as a missing name, so callers cannot tell these apart.
    if (!EqualsAsciiNoCase(record.name, name)) continue;
    if (record.type == '$') return record.s;
    if (record.type == '%') return record.i;
    return int32_t{0};
  }
  return int32_t{0};
}

int ScriptEngine::SetScriptInteger(std::string_view name, int32_t value) {
  VarRecord* record = vars.FindNoCase(name);
  // Changes an existing integer and creates nothing; 0 tells the caller that the name is missing
  // or has another type.
  if (!record || record->type != '%') return 0;
  record->i = value;
  return 1;
}

void ScriptEngine::SetCaption(std::string caption) {
  caption_ = std::move(caption);
  platform_.display().SetCaption(caption_);
}

void ScriptEngine::Report(Caption caption, std::string_view text_sjis) {
  // Quiet mode drops the message alone; the caller still takes its error path.
  if (quiet_) return;
  messages_.Show(caption, text_sjis);
}

std::string ScriptEngine::Format(std::string_view utf8, std::initializer_list<std::string_view> values) {
  // Only the pattern is converted, so the values must already be Shift-JIS.
  const std::string pattern = Sjis(utf8);
  std::string out;
  auto next = values.begin();
  for (size_t k = 0; k < pattern.size(); ++k) {
    const char ch = pattern[k];
    if (ch == '%' && k + 1 < pattern.size() &&
        (pattern[k + 1] == 's' || pattern[k + 1] == 'd' || pattern[k + 1] == 'c' || pattern[k + 1] == 'f')) {
      // Values are taken in order whichever letter follows the '%', and a placeholder without a
      // value vanishes. "%c%s" with "%" and "abc" gives "%abc": inserted text is not scanned
      // again.
      if (next != values.end()) out += *next++;
      ++k;
      continue;
    }
    out.push_back(ch);
  }
  return out;
}

}  // namespace nem
