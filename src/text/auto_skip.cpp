/*
 * Moves one text mode and one auto deadline along as the host reports time, prompts and skip
 * inputs. Step checks the clock and may ask for an automatic advance, which the host carries out
 * through DecideAtPrompt; that returns the wait state to use next. The skip methods only switch
 * the text mode, and all of them leave mode 0 alone.
 */
#include "text/auto_skip.h"

#include "platform/sjis.h"

namespace nem {

uint32_t AutoDeadline(uint32_t now_ms, int32_t chars, const AutoSettings& settings) {
  // The products are 64-bit, so large settings cannot overflow before the comparison. With 50 ms
  // per character, 20 characters, base 1 and minimum 3, wait is 2000 and least is 3000, so the
  // deadline is now + 3000.
  const int64_t wait = int64_t{settings.ms_per_char} * chars + int64_t{settings.base_s} * 1000;
  const int64_t least = int64_t{settings.min_s} * 1000;
  return now_ms + static_cast<uint32_t>(wait < least ? least : wait);
}

AutoSkip::StepActions AutoSkip::Step(const StepInput& in) {
  StepActions out;
  // The signed difference survives the clock wrapping past zero: now 0xFFFFFFF0 against an end of
  // 0x10 gives -32, so the wait goes on.
  if (in.wait_state == kTimedWait &&
      (skipping() || static_cast<int32_t>(in.now_ms - in.timed_wait_until) >= 0)) {
    out.end_timed_wait = true;
  }
  if (settings_.on && (in.wait_state == kPagePrompt || in.wait_state == kPausePrompt) && !in.voice_playing &&
      !in.pointer_on_button) {
    const bool passed = deadline_ == 0 || static_cast<int32_t>(in.now_ms - deadline_) >= 0;
    if (passed || settings_.no_delay) {
      deadline_ = 0;
      out.auto_advance = !skipping();
    }
  }
  if (skipping() && (in.screen_effect == 1 || in.screen_effect == 2)) out.clear_window_text = true;
  return out;
}

AutoSkip::PromptActions AutoSkip::DecideAtPrompt(const PromptInput& in) {
  PromptActions out;
  out.wait_state = in.wait_state;
  switch (in.wait_state) {
    case kPausePrompt:
    case kPagePrompt:
      if (!in.has_window) {
        dialogs_.MessageBox(Sjis(kCaption), Sjis(kNoWindow), platform::BoxButtons::kOk,
                            platform::BoxIcon::kNone);
        return out;
      }
      out.handled = true;
      // Set before the button check, so with an open window a page prompt ends any skip mode even
      // when a button used the decide.
      if (in.wait_state == kPagePrompt && in.window_open) text_mode_ = kTyping;
      if (in.button_took_it) return out;
      out.cut_voice = cut_voice_on_advance;
      out.remove_prompt = in.wait_state == kPausePrompt;
      out.clear_window = in.wait_state == kPagePrompt;
      out.wait_state = 0;
      return out;
    case kPrinting:
      out.handled = true;
      // This replaces the skip modes too, so a decide during printing ends skipping.
      if (text_mode_ != kIdle) text_mode_ = kInstant;
      return out;
    default:
      return out;
  }
}

void AutoSkip::StartSkip() {
  if (text_mode_ != kIdle) text_mode_ = kSkipRead;
}

void AutoSkip::CtrlReleased() {
  if (text_mode_ == kSkipRead) text_mode_ = kTyping;
}

void AutoSkip::ToggleForcedSkip(uint32_t wait_state, bool window_hidden) {
  if (text_mode_ == kSkipAll) {
    text_mode_ = kTyping;
    return;
  }
  if (text_mode_ == kIdle) return;
  if ((wait_state == kPausePrompt || wait_state == kPagePrompt) && window_hidden) return;
  if (wait_state == kChoice) return;
  text_mode_ = kSkipAll;
}

void AutoSkip::OnCancel() {
  if (text_mode_ == kSkipAll) text_mode_ = kTyping;
}

void AutoSkip::OnChoice() {
  if (text_mode_ == kSkipAll) text_mode_ = kTyping;
}

bool AutoSkip::OnChoiceDecided() {
  if (text_mode_ == kIdle) return false;
  if (text_mode_ != kSkipRead) text_mode_ = kTyping;
  return true;
}

bool AutoSkip::CheckRead(std::string_view key, int32_t line) {
  if (!skip_read_only || !skipping()) return false;
  // Without a read callback every line counts as unread.
  if (is_read_ && is_read_(key, line)) return false;
  text_mode_ = kTyping;
  return true;
}

}  // namespace nem
