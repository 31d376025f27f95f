// Registration of the sprite and transition commands with the interpreter.
#pragma once

namespace nem {

class ScriptEngine;

// spr, ch, bg, chon, choff, bgon, bgoff, cgon, cgoff, anmnum and ud.
void RegisterSceneCommands(ScriptEngine& engine);

}  // namespace nem
