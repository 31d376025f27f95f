// Auto mode and skipping: when the text advances by itself, how the decide action at a prompt
// moves the printer on, and the skip modes with their stop at text never read before.
//
// A small state machine the engine drives: it is told of each story line handed to the printer,
// asked once per step (with the clock and what the host knows of the voice and the pointer), and
// told of the player's skip inputs. It holds the text mode and the auto deadline; the wait state
// stays the host's, who does what the returned actions say.
#pragma once

#include <cstdint>
#include <functional>
#include <string_view>

#include "platform/platform.h"

namespace nem {

// The player's auto-mode settings.
struct AutoSettings {
  bool on = false;
  int32_t ms_per_char = 0;  // c
  int32_t base_s = 0;       // b
  int32_t min_s = 0;        // m
  bool no_delay = false;    // advance as soon as the prompt is reached
};

// The deadline for a line of `chars` full-width characters handed over at `now_ms`:
// now + c x n + b x 1000, or now + m x 1000 when that is less (clock wrap-around as the clock's).
uint32_t AutoDeadline(uint32_t now_ms, int32_t chars, const AutoSettings& settings);

// Whether a script line was reached before: the read-text table's number for `key` is greater
// than `line`.
using IsReadFn = std::function<bool(std::string_view key, int32_t line)>;

class AutoSkip {
 public:
  // Text modes.
  static constexpr int32_t kIdle = 0, kTyping = 1, kInstant = 2, kSkipRead = 4, kSkipAll = 8;
  // Wait states this machine looks at.
  static constexpr uint32_t kTimedWait = 2, kPausePrompt = 8, kPagePrompt = 16, kChoice = 32, kPrinting = 128;
  static constexpr uint32_t kBacklog = 0x80000000u;
  static constexpr std::string_view kNoWindow =
      "PND_FPROMPT がアクティブなウィンドウのない状態で発行されました。";
  static constexpr std::string_view kCaption = "デバッグ";

  AutoSkip(platform::Dialogs& dialogs, IsReadFn is_read) : dialogs_(dialogs), is_read_(std::move(is_read)) {}

  AutoSettings& settings() { return settings_; }
  const AutoSettings& settings() const { return settings_; }
  // The setting that makes skipping stop at text not read before.
  bool skip_read_only = true;
  // The setting that cuts the voice when the player advances.
  bool cut_voice_on_advance = false;

  int32_t text_mode() const { return text_mode_; }
  void set_text_mode(int32_t mode) { text_mode_ = mode; }
  bool skipping() const { return text_mode_ == kSkipRead || text_mode_ == kSkipAll; }
  uint32_t deadline() const { return deadline_; }
  void ClearDeadline() { deadline_ = 0; }

  // A story line of `chars` full-width characters goes to the printer.
  void OnStoryLine(uint32_t now_ms, int32_t chars) { deadline_ = AutoDeadline(now_ms, chars, settings_); }

  // What the host tells one step.
  struct StepInput {
    uint32_t now_ms = 0;
    uint32_t wait_state = 0;
    uint32_t timed_wait_until = 0;   // for wait state 2
    int32_t screen_effect = 0;       // the current screen effect (0 for none)
    bool voice_playing = false;      // the line's voice still plays
    bool pointer_on_button = false;  // the pointer rests on a button of the current window
  };
  // What the host does then, in this order.
  struct StepActions {
    bool end_timed_wait = false;     // wait state 2 is over: wait state 0
    bool auto_advance = false;       // perform the decide at the prompt (DecideAtPrompt, not from the player)
    bool clear_window_text = false;  // skipping over a clear effect (1 or 2): cursor home, window
                                     // recomposed without text, effect popped, text log emptied,
                                     // page text rewound, wait state 0 (keeping 0x80000000)
  };
  // The check before the script runs. Auto mode advances a prompt once the deadline has passed
  // (a cleared deadline counts as passed) or at once with the no-delay switch — but not while the
  // voice plays, nor while the pointer rests on a window button (the advance would be used up by
  // the button). The deadline is cleared when it fires; while skipping it fires without advancing
  // (the skip moves the text on itself).
  StepActions Step(const StepInput& in);

  // The decide action at a prompt, the player's or the automatic one.
  struct PromptInput {
    uint32_t wait_state = 0;
    bool has_window = true;       // a current window exists
    bool window_open = true;      // it is open
    bool button_took_it = false;  // a window button under the pointer used the decide
  };
  struct PromptActions {
    bool handled = false;        // the wait state was one of the prompts or typing
    uint32_t wait_state = 0;     // the wait state afterwards
    bool cut_voice = false;      // stop the voice channel
    bool remove_prompt = false;  // the pause prompt icon goes
    bool clear_window = false;   // the page is over: clear the window for the next one
  };
  PromptActions DecideAtPrompt(const PromptInput& in);

  // The skip input and the "startskip" command: skip read text (mode 4) unless the text mode is 0.
  // Holding Ctrl does the same; its release ends it (CtrlReleased).
  void StartSkip();
  void CtrlReleased();
  // The forced-skip toggle (V): mode 8 goes back to 1; otherwise, unless the text mode is 0, a
  // choice waits, or the text waits at a prompt with a window hidden by the player, mode 8 starts.
  void ToggleForcedSkip(uint32_t wait_state, bool window_hidden);
  // The cancel action: ends the forced skip.
  void OnCancel();
  // A choice line is reached: the forced skip ends.
  void OnChoice();
  // A choice was decided: unless the text mode is 0 the voice is cut (true) and the text mode
  // becomes 1; a skip of read text goes on.
  bool OnChoiceDecided();

  // After each printed character while skipping with the read-only setting: a line not reached
  // before ends the skip (mode 1). True when it did.
  bool CheckRead(std::string_view key, int32_t line);

 private:
  platform::Dialogs& dialogs_;
  IsReadFn is_read_;
  AutoSettings settings_;
  int32_t text_mode_ = kTyping;
  uint32_t deadline_ = 0;
};

}  // namespace nem
