// The sequences that set up and tear down the engine's data: the system start-up (settings files,
// display mode, menu), the engine data start-up (archives, sound, screens, tables, the START
// script) and the engine data shutdown.
#pragma once

namespace nem {

class CNemBase;

bool SystemStartup(CNemBase& nem);
void EngineDataStartup(CNemBase& nem);
void EngineDataShutdown(CNemBase& nem);

}  // namespace nem
