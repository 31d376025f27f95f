// The drawing of the full-screen transitions of `ud` (effects 6 ... 37, and 80, the cross-fade
// after a load) and of the fades to and from black or white (71 ... 74). Each step draws into
// the front screen from the old picture (the window screen) and the new one (the scene screen);
// the caller does what every transition does when it ends.
#pragma once

#include <cstdint>

#include "graphics/buffer.h"
#include "graphics/effect_queue.h"
#include "platform/platform.h"

namespace nem {

// Values a transition keeps between its steps; Reset when it ends.
struct TransitionWork {
  int32_t blind = 0;              // blinds: the opened column or row within each stripe
  int32_t comb = -12;             // comb wipes: the front's position
  float wave_phase = 0.0f;        // wave
  platform::Rect last{};          // zooms and the closing iris: what the previous step drew
  bool started = false;           // the first step has run
  uint32_t random = 0x9E3779B9u;  // smears: the run lengths
  void Reset() { *this = TransitionWork{}; }
};

enum class TransitionStep {
  kDrawn,     // the front screen shows the next step
  kEnded,     // the transition is over: the caller shows the new picture
  kEndedOut,  // an "out" transition is over: its last picture stays on the front screen
};

struct TransitionPictures {
  const CBuffer& old_picture;
  const CBuffer& new_picture;
  CBuffer& front;
  // The rule transition's values, one byte a pixel of the 1280 x 720 screen (null: none loaded).
  const uint8_t* rule = nullptr;
};

// True for the effects this file draws.
bool IsScreenTransition(int effect);

// One step of transition `effect`. `elapsed` is now minus the start time; `duration` is the
// slot's d (milliseconds, or the step of the blinds and comb wipes). `finish` (skipping, or
// screen effects switched off) ends the transition at once.
TransitionStep StepScreenTransition(int effect, uint32_t elapsed, int32_t duration, bool finish,
                                    TransitionWork& work, const TransitionPictures& pictures);

// One step of a fade (71 ... 74): the front screen is the back screen with an offset added to
// or subtracted from each colour byte. Ended when the duration has passed; the caller then does
// the fade's end (a fade out fills the back screen with black or white).
TransitionStep StepFade(int effect, uint32_t elapsed, int32_t duration, bool finish, const CBuffer& back,
                        CBuffer& front);

// destination colour bytes = clamp(source + offset, 0, 255) for blue, green and red over the
// rectangle (clipped to both buffers); the alpha byte is copied.
void AddOffset(const CBuffer& src, CBuffer& dst, const platform::Rect& rect, int32_t offset);

// Rotate-and-zoom of `src` about the centre into `dst`: nearest samples of the zoom by
// `factor`, rotated by `degrees`; positions outside the picture are black.
void RotateAndZoom(const CBuffer& src, CBuffer& dst, float factor, float degrees);

}  // namespace nem
