// The engine's side of the system screens: inputs, pointer, hooks, tables, and the flags and
// menu entry around a screen.
#include "app/app_base.h"
#include "app/key_manager.h"
#include "app/menu.h"
#include "app/nem_base.h"
#include "app/window.h"
#include "core/persist.h"
#include "graphics/graphics.h"

namespace nem {

// Translates a screen's input into an action mask by its position in the table, so the table must
// keep the order of ModeInput. Asking also refreshes the stored pointer, as IsHeld does. Without
// an input manager nothing is held.
bool CNemBase::Held(ModeInput input) {
  if (!input_) return false;
  static constexpr uint32_t kActions[] = {kActDecide, kActCancel, kActUp,     kActDown,
                                          kActLeft,   kActRight,  kActControl};
  return input_->IsHeld(kActions[static_cast<int>(input)]);
}

platform::Point CNemBase::Cursor() {
  return app_.GetPointer();
}

void CNemBase::WarpPointer(int32_t x, int32_t y) {
  app_.WarpPointer(x, y);
}

void CNemBase::GlidePointer(int32_t x, int32_t y) {
  app_.GlidePointer(x, y);
}

void CNemBase::AddHook(IWinHook& hook) {
  // The hook goes by address, so RemoveHook must be given the same object, not a copy.
  app_.window().AddHook(&hook);
}

void CNemBase::RemoveHook(IWinHook& hook) {
  app_.window().RemoveHook(&hook);
}

const uint8_t* CNemBase::MixPlanes() {
  // Hands out the address of the table's first byte; the caller works out its own offsets into the
  // table.
  return &blend_tables().blend[0][0][0];
}

const uint8_t* CNemBase::ScaleRows() {
  return &blend_tables().multiply[0][0];
}

bool CNemBase::NoFade() const {
  return persist.no_fade != 0;
}

void CNemBase::FollowMenuBar() {
  app_.UpdateMenuBar();
}

void CNemBase::EnterSystemScreen() {
  // Set before the redraw, which reads the flag to decide what is grey.
  system_screen = 1;
  app_.RedrawMenuBar();  // "back to the title" greys while the flag is set
}

void CNemBase::LeaveSystemScreen(bool close_seen) {
  // A close noticed while the screen ran is posted as a message, so that it is not lost when the
  // screen ends.
  if (close_seen) {
    platform::Message close;
    close.type = platform::MsgType::kClose;
    platform().PostMessage(std::move(close));
  }
  // Cleared before the redraw, so that the entry is drawn for the state after the screen.
  system_screen = 0;
  app_.RedrawMenuBar();
}

Graphics& CNemBase::ModeGraphics() {
  // The graphics must already exist; there is no null check here.
  return *graphics_;
}

ISoundSystem& CNemBase::ModeSound() {
  return sound;
}

IPersistence& CNemBase::ModePersist() {
  return persist;
}

platform::Point CNemBase::LiveCursor() {
  return app_.GetCursor();
}

ITextSystem* CNemBase::ModeText() {
  return &text;
}

int CNemBase::DisplayMode() const {
  return app_.DisplayMode();
}

void CNemBase::SetDisplayMode(int mode) {
  app_.SetDisplayMode(mode);
}

}  // namespace nem
