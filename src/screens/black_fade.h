// The seven-step fades through black that the music room and the ending list open and close
// with. Fading to black darkens the front screen through the scaling rows 224, 192, ... 32 and
// then clears it; fading from black shows the target through the rows 32, 64, ... 224 and then
// as it is. Every step is painted and held at least 15 ms; decide cuts the fade to black short,
// skip the fade from black, and with the no-fade setting only the last picture is shown.
#pragma once

#include "graphics/buffer.h"
#include "screens/prog_mode.h"

namespace nem {

// Both return false when the screen's loop ended meanwhile (the window closed).
bool FadeToBlack(IProgMode& mode, ModeContext& context);
bool FadeFromBlack(IProgMode& mode, ModeContext& context, const CBuffer& target);

// Every byte v of `from` as row[v] of the scaling row `row` into `to` (both 1280 x 720).
void ScaleScreen(const uint8_t* scale_rows, int row, const CBuffer& from, CBuffer& to);

}  // namespace nem
