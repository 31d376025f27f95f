// Music, ambient sound, effects and voices: bgmon, bgmoff, envon, envoff, seon, seoff, cvon, cvoff
// and cv (the voice folder prefix the printer reads).
#include "app/nem_base.h"
#include "commands/handlers.h"
#include "core/sound.h"
#include "core/text.h"
#include "script/script_engine.h"

namespace nem::commands {

namespace {

// The script's `bgm` variable: the music name as text, or the number a script gave it.
VarRecord& BgmVariable(ScriptEngine& s) {
  if (VarRecord* record = s.vars.Find("bgm")) return *record;
  return s.vars.Add('$', "bgm");
}

// bgmoff / envoff: wait for the fade when one started.
void WaitForFade(CNemBase& nem, bool fading) {
  if (fading) nem.wait_state = (nem.wait_state & kWaitSkipping) | kWaitSoundFade;
}

}  // namespace

void Bgmon(CNemBase& nem) {
  ScriptEngine& s = nem.script;
  VarRecord& bgm = BgmVariable(s);
  const ScriptArg& name = s.Arg(0);
  if (!name.IsText()) {
    bgm.type = '%';
    bgm.i = name.AsInt();
    bgm.s.clear();
    return;
  }
  // The music playing under this name (without its extension) goes on; PlayMusic decides.
  bgm.type = '$';
  bgm.s = name.s;
  nem.sound.PlayMusic(s.IntArg(1), name.s);
}

void Bgmoff(CNemBase& nem) {
  VarRecord& bgm = BgmVariable(nem.script);
  if (bgm.type == '%') {
    bgm.i = 0;
  } else {
    bgm.s.clear();
  }
  WaitForFade(nem, nem.sound.MusicOff(nem.script.IntArg(0) != 0, static_cast<uint32_t>(nem.script.IntArg(1)),
                                      IsSkipping(nem.text_mode)));
}

void Envon(CNemBase& nem) {
  nem.sound.PlaySound(nem.script.IntArg(1), nem.script.Arg(0).s, "env", 0);
}

void Envoff(CNemBase& nem) {
  WaitForFade(nem,
              nem.sound.AmbientOff(nem.script.IntArg(0) != 0, static_cast<uint32_t>(nem.script.IntArg(1)),
                                   IsSkipping(nem.text_mode)));
}

void Seon(CNemBase& nem) {
  const int mode = nem.script.IntArg(1);
  // Mode 1: the script waits until the effect has ended (or is stopped).
  if (nem.sound.PlaySound(mode, nem.script.Arg(0).s, "se", nem.script.IntArg(2)) && mode == 1) {
    nem.wait_state = (nem.wait_state & kWaitSkipping) | kWaitVoice;
  }
}

void Seoff(CNemBase& nem) {
  nem.sound.StopEffects(nem.script.IntArg(0));
}

void Cvon(CNemBase& nem) {
  nem.text.MarkRead();
  // A voice plays once and the script goes on; while skipping, voices are not started.
  if (!IsSkipping(nem.text_mode)) nem.sound.PlayVoice(nem.script.Arg(0).s);
}

void Cvoff(CNemBase& nem) {
  nem.sound.StopVoice();
}

}  // namespace nem::commands
