// The command handlers of every family; the command table (command_table.cpp) names them.
#pragma once

#include "core/command_row.h"

namespace nem::commands {

// state_commands.cpp: declarations, containers and globals
void Def(CNemBase&);
void Var(CNemBase&);
void Array(CNemBase&);
void Que(CNemBase&);
void Stack(CNemBase&);
void Pool(CNemBase&);
void Enque(CNemBase&);
void Deque(CNemBase&);
void Push(CNemBase&);
void Pop(CNemBase&);
void Global(CNemBase&);
// text_commands.cpp: message windows and the text
void Fnt(CNemBase&);
void Wnd(CNemBase&);
void WndOn(CNemBase&);
void WndOff(CNemBase&);
void Cls(CNemBase&);
void Cv(CNemBase&);
void Wbl(CNemBase&);
// system_commands.cpp: the commands that draw nothing
void Debug(CNemBase&);
void Title(CNemBase&);
void Memo(CNemBase&);
void Mode(CNemBase&);
void Exit(CNemBase&);
void Pause(CNemBase&);
void Wait(CNemBase&);
void BackTitle(CNemBase&);
void Float(CNemBase&);
void SaveEnable(CNemBase&);
void SaveDisable(CNemBase&);
void LoadEnable(CNemBase&);
void LoadDisable(CNemBase&);
void SkipEnable(CNemBase&);
void SkipDisable(CNemBase&);
void Max(CNemBase&);
void Min(CNemBase&);
void Num(CNemBase&);
void Str(CNemBase&);
void Rand(CNemBase&);
void ClearBacklog(CNemBase&);
void Readal(CNemBase&);
// scene_commands.cpp: sprites and transitions
void Spr(CNemBase&);
void Ch(CNemBase&);
void Bg(CNemBase&);
void Ud(CNemBase&);
// Screen effects: the fades, sprite effects and weather.
void Bout(CNemBase&);
void Bin(CNemBase&);
void Wout(CNemBase&);
void Win(CNemBase&);
void Fall(CNemBase&);
void Ef(CNemBase&);
void Efex(CNemBase&);
void Chon(CNemBase&);
void Choff(CNemBase&);
void Bgon(CNemBase&);
void Bgoff(CNemBase&);
void Cgon(CNemBase&);
void Anmnum(CNemBase&);
// looks_commands.cpp: screen-wide looks
void Fill(CNemBase&);
void Mono(CNemBase&);
void Raster(CNemBase&);
void Bmp(CNemBase&);
void Filter(CNemBase&);
// button_commands.cpp: script buttons, gauges and the button wait
void Btn(CNemBase&);
void Gg(CNemBase&);
void Btnset(CNemBase&);
void Btnreset(CNemBase&);
void Btnon(CNemBase&);
void Btnoff(CNemBase&);
void Btnenable(CNemBase&);
void Btndisable(CNemBase&);
void Rbtn(CNemBase&);
void Ggon(CNemBase&);
void Ggoff(CNemBase&);
// sound_commands.cpp: music, ambient sound, effects and voices
void Bgmon(CNemBase&);
void Bgmoff(CNemBase&);
void Envon(CNemBase&);
void Envoff(CNemBase&);
void Seon(CNemBase&);
void Seoff(CNemBase&);
void Cvon(CNemBase&);
void Cvoff(CNemBase&);
// movie_commands.cpp: the movie screen and clips over the window
void Avi(CNemBase&);
void Movie(CNemBase&);

}  // namespace nem::commands
