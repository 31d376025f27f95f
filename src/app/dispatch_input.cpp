// One game action per pass from the held input, and the wait for a release that keeps the game
// running meanwhile.
#include "app/app_base.h"
#include "app/key_manager.h"
#include "app/nem_base.h"
#include "commands/system_screens.h"
#include "core/modes.h"
#include "core/text.h"
#include "graphics/script_buttons.h"
#include "script/script_engine.h"

namespace nem {

void CNemBase::DispatchInput() {
  app_.UpdateMenuBar();
  Dispatch(false);
}

bool CNemBase::WaitRelease(uint32_t mask, bool dispatch) {
  while (input_->Action(mask) && PumpMessage()) {
    if (dispatch) Dispatch(true);
    FrameStep();
  }
  return true;
}

// `nested` is the dispatcher that runs while control is held: no shift test and no control row,
// so holding control does not nest.
void CNemBase::Dispatch(bool nested) {
  CKeyManager& in = *input_;
  const auto held = [&](uint32_t action) {
    const bool h = in.IsHeld(action);
    pointer = in.Pointer();
    return h;
  };
  const auto key = [&](int code) {
    const bool h = in.KeyDown(code);
    pointer = in.Pointer();
    return h;
  };

  if (held(kActDecide)) {
    // A clip over the window stops at a decide; the frame step then ends its wait.
    if (modes.ClipPlaying()) {
      modes.StopClip();
      WaitRelease(kActDecide, false);
      return;
    }
    if (play_mode == kPlayNormal || play_mode == kPlayNoDecide) return;
    // The button wait takes the decide action first; the text system handles the rest.
    if (!buttons.OnDecidePress()) text.OnDecidePress();
    WaitRelease(kActDecide, false);
    if (!buttons.OnDecideRelease()) text.OnDecideRelease();
    return;
  }
  if (held(kActCancel)) {
    WaitRelease(kActCancel, false);
    if (!buttons.OnCancel()) text.OnCancel();
    return;
  }
  for (const uint32_t arrow : {kActUp, kActDown}) {
    if (held(arrow)) {
      WaitRelease(arrow, false);
      text.OnKey(arrow);
      return;
    }
  }
  if (held(kActLeft) || held(kActRight)) return;
  if (!nested) {
    if (held(kActShift)) return;
    if (held(kActControl)) {
      text.OnKey(kActControl);  // skipping starts at once
      WaitRelease(kActControl, true);
      if (text_mode == kTextSkipRead) text_mode = kTextTyping;
      return;
    }
  }

  static constexpr struct {
    int code;
    uint32_t action;
  } kPageKeys[] = {{key::kPageUp, kActPageUp},
                   {key::kPageDown, kActPageDown},
                   {key::kHome, kActHome},
                   {key::kEnd, kActEnd}};
  for (const auto& page : kPageKeys) {
    if (key(page.code)) {
      WaitRelease(page.action, false);
      text.OnKey(page.action);
      return;
    }
  }

  const uint32_t wait = wait_state;
  if (key(key::kZ)) {
    if (!WaitsForPlayer(wait) || !text.AnyWindowShown()) return;
    WaitRelease(kActZ, false);
    OpenSaveScreen(*this);
    return;
  }
  if (key(key::kX)) {
    if (!WaitsForPlayer(wait) || !text.AnyWindowShown()) return;
    WaitRelease(kActX, false);
    OpenLoadScreen(*this, true);
    return;
  }
  if (key(key::kC)) {
    if (!WaitsForPlayer(wait)) return;
    WaitRelease(kActC, false);
    // One wheel notch reaches the backlog through the window's hooks.
    platform::Message wheel;
    wheel.type = platform::MsgType::kMouseWheel;
    wheel.value = 1;
    platform().PostMessage(std::move(wheel));
    return;
  }
  if (key(key::kV)) {
    if (!WaitsForPlayer(wait)) return;
    WaitRelease(kActV, false);
    const uint32_t now_waiting = wait_state;  // the game went on while V was held
    if (text_mode == kTextSkipAll) {
      text_mode = kTextTyping;  // forced skipping ends
    } else if (text_mode != kTextIdle) {
      if ((now_waiting == kWaitLinePrompt || now_waiting == kWaitPagePrompt) &&
          text.AnyWindowHiddenByPlayer())
        return;
      if (now_waiting == kWaitChoice) return;
      text_mode = kTextSkipAll;  // forced skipping starts
    }
    return;
  }
}

}  // namespace nem
