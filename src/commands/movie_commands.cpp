// The movie screen (`movie name, x, y`) and a clip over the window (`avi name`), which the game
// waits for until it ends or the player stops it with decide.
#include "app/nem_base.h"
#include "commands/handlers.h"
#include "core/modes.h"
#include "script/script_engine.h"

namespace nem::commands {

void Movie(CNemBase& nem) {
  ScriptEngine& s = nem.script;
  nem.modes.PlayMovie(s.Arg(0).s, s.IntArg(1), s.IntArg(2));
}

void Avi(CNemBase& nem) {
  ScriptEngine& s = nem.script;
  if (nem.modes.StartClip(s.Arg(0).s) == 0) s.wait_state = kWaitMovieOrTitle;
}

}  // namespace nem::commands
