// The engine's flags: the state words every subsystem reads and several of them write. The engine
// core owns one EngineFlags; subsystems receive a reference to it instead of reaching into the
// engine object or into each other.
#pragma once

#include <cstdint>
#include <string>

#include "platform/platform.h"

namespace nem {

// The word that stops the interpreter while it is not 0 (values are tested as whole words; only
// kSkipping is kept by the resets that clear the rest).
enum WaitState : uint32_t {
  kWaitRunning = 0,
  kWaitVoice = 1,               // a voice that is waited for
  kWaitTimed = 2,               // `wait`
  kWaitPause = 4,               // `pause`, until the player continues
  kWaitLinePrompt = 8,          // text printed, waiting at a line prompt
  kWaitPagePrompt = 16,         // text printed, waiting at a page prompt
  kWaitChoice = 32,             // a choice line
  kWaitButton = 64,             // `btnenable`
  kWaitPrinting = 128,          // text being printed
  kWaitMovieOrTitle = 0x1000,   // a movie or the return to the title
  kWaitSoundFade = 0x2000,      // music or ambient sound fading out
  kWaitVoiceEffect = 0x10000,   // a screen effect that waits for the voice
  kWaitVoiceChannel = 0x20000,  // the voice channel holds the wait
  kWaitSkipping = 0x80000000u,  // skipping in progress
};

// The play mode set by the script command `mode`.
enum PlayMode : int {
  kPlayNormal = 0,  // permissions follow the story; the frame loop ignores the decide action
  kPlayNamePlate = 1,
  kPlayNovel = 2,  // lines not joined, no page wait, no name plate
  kPlayNoDecide = 3,
};

// The text printer's mode.
enum TextMode : int {
  kTextIdle = 0,
  kTextTyping = 1,
  kTextInstant = 2,
  kTextSkipRead = 4,
  kTextSkipAll = 8,
};

// True while the player is asked for something: a line or page prompt or a choice.
inline bool WaitsForPlayer(uint32_t wait) {
  return wait == kWaitLinePrompt || wait == kWaitPagePrompt || wait == kWaitChoice;
}
inline bool IsSkipping(int text_mode) {
  return text_mode == kTextSkipRead || text_mode == kTextSkipAll;
}

// The engine's one random generator: a linear congruential generator. Its users seed it from the
// clock right before they draw (the `rand` command, the blink waits of the eyes), so one instance
// serves them all.
struct EngineRandom {
  uint32_t state = 1;
  void Seed(uint32_t seed) { state = seed; }
  int32_t Next() {
    state = state * 214013u + 2531011u;
    return static_cast<int32_t>((state >> 16) & 0x7FFF);
  }
};

struct EngineFlags {
  // ---- script and text state ----
  uint32_t wait_state = kWaitRunning;
  int play_mode = kPlayNormal;
  int text_mode = kTextTyping;
  // ---- marks of the composition ----
  int picture_change = 0;  // a picture changed since the last transition
  int transition_mark = 0;
  // Set by sprite effects: the window code recomposes all pictures before it shows a window.
  int redraw_pending = 0;
  // ---- the engine core's flags ----
  int system_screen = 0;        // a full-screen system screen or the logo runs (greys command 112)
  int saved_system_screen = 0;  // kept across the yes/no box (set by the yes/no screen)
  int save_allowed = 0, load_allowed = 0;
  int quit = 0;
  int step_interrupt = 0;
  platform::Point pointer;  // last pointer position, client coordinates
  int in_frame = 0;
  int step_again = 0;
  uint32_t last_periodic_tick = 0;
  int msgbox_guard = 0;  // 1 while the yes/no box runs (set by the yes/no screen)
  int content_switch = 0;
  int frame_toggle = 0;
  int start_flag = 0;  // stored in saved games
  uint32_t last_pass_tick = 0;
  std::string title;             // the game's title text (Shift-JIS, at most 28 bytes): caption
  int initial_display_mode = 0;  // display mode chosen by the system start-up
  EngineRandom random;

  // Saving and loading allowed or not together (the resets and the effects that withdraw them).
  void SetSaveLoadAllowed(int allowed) { save_allowed = load_allowed = allowed; }
  // The same, but only in play mode 0, where the story decides the permissions.
  void SetSaveLoadAllowedInNormalPlay(int allowed) {
    if (play_mode == kPlayNormal) SetSaveLoadAllowed(allowed);
  }
};

}  // namespace nem
