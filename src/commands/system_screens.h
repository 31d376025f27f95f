// The save and load screens as the script (float 1 and 2) and the Z and X keys open them.
#pragma once

namespace nem {

class CNemBase;

// The save screen, only while saving is allowed; when it ran and a choice waits, the pointer goes
// back onto the first choice.
void OpenSaveScreen(CNemBase& nem);
// The load screen, only while loading is allowed; afterwards the pointer goes back onto the first
// choice when a choice waits. With `pointer_back_always` (the X key) that happens even when
// loading was not allowed.
void OpenLoadScreen(CNemBase& nem, bool pointer_back_always);

}  // namespace nem
