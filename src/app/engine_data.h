// The sequences that set up and tear down the engine's data: the system start-up (settings files,
// display mode, menu), the engine data start-up (archives, sound, screens, tables, the START
// script) and the engine data shutdown.
#pragma once

namespace nem {

class CNemBase;
struct Settings;
struct SoundLevels;

bool SystemStartup(CNemBase& nem);
void EngineDataStartup(CNemBase& nem);
// The sound part's view of the player's settings (volumes, switches, fade, ducking).
SoundLevels SoundLevelsOf(const Settings& settings);
void EngineDataShutdown(CNemBase& nem);

}  // namespace nem
