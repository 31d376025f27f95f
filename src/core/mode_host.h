// What a system screen asks of the running program besides the message pump: the held inputs,
// the pointer, the window's hook list, the blend table, and entering and leaving the screen.
#pragma once

#include <cstdint>

#include "core/win_hook.h"
#include "platform/platform.h"

namespace nem {

class Graphics;
class IPersistence;
class ISoundSystem;
class ITextSystem;

// The inputs a screen reads, highest priority first.
enum class ModeInput { kDecide, kCancel, kUp, kDown, kLeft, kRight, kSkip };

class IModeHost {
 public:
  virtual ~IModeHost() = default;
  // Whether the input is held now (level-triggered: reported until released).
  virtual bool Held(ModeInput input) = 0;
  // The pointer in 1280 x 720 game coordinates.
  virtual platform::Point Cursor() = 0;
  // The pointer where it is now, also while decide is held (a dragged slider follows it).
  virtual platform::Point LiveCursor() { return Cursor(); }
  // Places the pointer at a game position at once, or glides it there (only when the player's
  // automatic pointer movement setting is on).
  virtual void WarpPointer(int32_t x, int32_t y) = 0;
  virtual void GlidePointer(int32_t x, int32_t y) = 0;
  // The main window's hook list.
  virtual void AddHook(IWinHook& hook) = 0;
  virtual void RemoveHook(IWinHook& hook) = 0;
  // The mixing planes: 256 planes of 256 x 256 bytes, [a][t][f] = min(255, t*(a+1)/256 +
  // f*(256-a)/256).
  virtual const uint8_t* MixPlanes() = 0;
  // The scaling rows: 256 rows of 256 bytes, [a][v] = v*(a+1)/256.
  virtual const uint8_t* ScaleRows() = 0;
  // The no-fade setting: screens appear and leave without their fades.
  virtual bool NoFade() const = 0;
  // The menu bar follows the pointer (shown near the top in full screen).
  virtual void FollowMenuBar() = 0;
  // Before a screen runs: the system-screen flag set, "back to title" greyed. After it: the
  // flag cleared, the entry enabled again, and a close request that arrived meanwhile posted
  // again so that it is handled once the screen is gone.
  virtual void EnterSystemScreen() = 0;
  virtual void LeaveSystemScreen(bool close_seen) = 0;
  // The engine's parts the screens draw and sound with (made after the screens, so asked for
  // when a screen runs).
  virtual Graphics& ModeGraphics() = 0;
  virtual ISoundSystem& ModeSound() = 0;
  virtual IPersistence& ModePersist() = 0;
  // The text part (the settings screen's font and text settings); null when there is none.
  virtual ITextSystem* ModeText() { return nullptr; }
  // The display mode (0 window, 1 full screen scaled, 2 centred) and switching it at once.
  virtual int DisplayMode() const { return 0; }
  virtual void SetDisplayMode(int mode) { (void)mode; }
};

}  // namespace nem
