// Every real part of the engine, as the programs make them: the text, sound, saved-data and
// system-screen parts (tests that pass no factory keep the null ones).
#pragma once

#include "app/nem_base.h"

namespace nem {

EngineParts GameParts();

}  // namespace nem
