// The script commands of the message windows and the text: fnt, wnd, wndon, wndoff, cls, cv and wbl.
#include <vector>

#include "app/nem_base.h"
#include "commands/handlers.h"
#include "platform/sjis.h"
#include "script/script_engine.h"
#include "text/text_system.h"

namespace nem {

namespace commands {

namespace {

// The engine's text part when it is the real one (the null part has no windows to set up).
TextSystem* Text(CNemBase& nem) {
  return dynamic_cast<TextSystem*>(&nem.text);
}

}  // namespace

void Fnt(CNemBase& nem) {
  if (TextSystem* text = Text(nem))
    text->Fnt(nem.script.IntArg(0), static_cast<uint32_t>(nem.script.IntArg(1)), nem.script.IntArg(2),
              static_cast<uint32_t>(nem.script.IntArg(3)));
}

// The arguments from `first` on, as the window and backlog tables take them.
std::vector<WndArg> ArgsFrom(CNemBase& nem, int first) {
  std::vector<WndArg> rest;
  for (int i = first; i < kMaxArgs; ++i) {
    const ScriptArg& a = nem.script.Arg(i);
    if (a.IsText())
      rest.emplace_back(a.s);
    else
      rest.emplace_back(a.AsInt());
  }
  return rest;
}

void Wnd(CNemBase& nem) {
  if (TextSystem* text = Text(nem)) text->Wnd(nem.script.IntArg(0), nem.script.IntArg(1), ArgsFrom(nem, 2));
}

void Wbl(CNemBase& nem) {
  if (TextSystem* text = Text(nem)) text->Wbl(nem.script.IntArg(0), ArgsFrom(nem, 1));
}

void WndOn(CNemBase& nem) {
  if (TextSystem* text = Text(nem)) text->WndOn(nem.script.IntArg(0));
}

void WndOff(CNemBase& nem) {
  if (TextSystem* text = Text(nem)) text->WndOff(nem.script.IntArg(0));
}

void Cls(CNemBase& nem) {
  if (TextSystem* text = Text(nem)) text->Cls(nem.script.IntArg(0));
}

void Cv(CNemBase& nem) {
  const ScriptArg& value = nem.script.Arg(0);
  VarRecord* cv = nem.script.vars.FindNoCase("cv");
  if (!cv) cv = &nem.script.vars.Add('$', "cv");
  if (cv->type != '$') {
    nem.script.Report(Caption::kDebug, Sjis("cvコマンドの変数 cv が文字列変数ではありません。"));
    return;
  }
  cv->s = value.IsText() ? value.s : std::string();
}

}  // namespace commands

}  // namespace nem
