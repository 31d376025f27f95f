// The shared part of every system screen: the modal frame loop with its message pump, the
// layout records of the screen's elements with hit testing and drawing, keyboard navigation by
// moving the pointer, the three-step cross-fades, the system voice and the failure message.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>

#include "core/engine_flags.h"
#include "core/engine_loop.h"
#include "core/messages.h"
#include "core/mode_host.h"
#include "core/persist.h"
#include "core/sound.h"
#include "core/win_hook.h"
#include "graphics/buffer.h"
#include "screens/button_record.h"

namespace nem {

class Graphics;
class ITextSystem;

inline constexpr int kNoElement = 255;

// The first element in [first, last] whose rectangle holds the point (both edges inclusive),
// else kNoElement.
int HitTest(std::span<const ButtonRecord> records, int first, int last, platform::Point p);

// What every screen works with; owned by the screens' owner.
struct ModeContext {
  platform::Platform& platform;
  EngineFlags& flags;
  Messages& messages;
  IEngineLoop& loop;
  IModeHost& host;
  Graphics& graphics;
  ISoundSystem& sound;
  IPersistence& persist;
  ITextSystem* text = nullptr;  // the text part, when there is one
};

// The whole-screen mix at level L = 64k + 1 of `to` over `from` into `out` through the mixing
// planes (k = 1, 2, 3): each byte min(255, t*L/256 + f*(257-L)/256).
void MixScreens(const uint8_t* planes, int k, const CBuffer& to, const CBuffer& from, CBuffer& out);

class IProgMode : public IWinHook {
 public:
  explicit IProgMode(ModeContext& context) : c_(context) {}
  ~IProgMode() override = default;
  IProgMode(const IProgMode&) = delete;
  IProgMode& operator=(const IProgMode&) = delete;

  // Paint requests repaint the window from the front screen; a close request ends the screen
  // with -1 and is remembered so that the engine can ask it again afterwards.
  intptr_t OnMessage(const platform::Message& message) override;
  // Pointer to 0, Enter, Run; the result.
  int Start();
  // Copies a rectangle of the front screen to the window (nothing once the result is -1).
  virtual void Paint(int32_t dx, int32_t dy, int32_t width, int32_t height, int32_t sx, int32_t sy);
  void PaintAll() { Paint(0, 0, 1280, 720, 0, 0); }
  // The frame loop: Frame, then the highest held input to its handler, until running is 0.
  int Run();
  virtual void Enter() {}
  virtual void Frame() {}
  virtual void OnDecide() {}
  virtual void OnCancel() {}
  // The arrows go to OnArrow unless a screen takes one on its own.
  virtual void OnUp() { OnArrow(ModeInput::kUp); }
  virtual void OnDown() { OnArrow(ModeInput::kDown); }
  virtual void OnLeft() { OnArrow(ModeInput::kLeft); }
  virtual void OnRight() { OnArrow(ModeInput::kRight); }
  // One of the four arrows held; nothing by default.
  virtual void OnArrow(ModeInput arrow) { (void)arrow; }
  virtual void OnSkipKey() {}

  // One window message, the menu bar, the pacing sleep; returns running.
  bool Pump();
  // Pumps while the input is held; false when the loop is to end.
  bool WaitRelease(ModeInput input);
  bool Held(ModeInput input) { return c_.host.Held(input); }

  // The three-step cross-fade from what the front screen shows now to `target` (FadeIn) or back
  // to a saved picture (FadeOut; the same steps).
  void FadeIn(const CBuffer& target) { Fade(target); }
  void FadeOut(const CBuffer& target) { Fade(target); }
  // The screen's voice on the system voice channel; nothing while skip is held, once the screen
  // is leaving, or for the name "nonfile".
  void PlaySystemVoice(std::string_view name);
  // Keyboard navigation: the pointer to the element's centre.
  void WarpTo(const ButtonRecord& r) { c_.host.WarpPointer(r.x + r.width / 2, r.y + r.height / 2); }
  void GlideTo(const ButtonRecord& r) { c_.host.GlidePointer(r.x + r.width / 2, r.y + r.height / 2); }
  // A 32-bit surface of the given size; on failure the box "NAME の作成に失敗しました。".
  bool CreateSurface(CBuffer& surface, int32_t width, int32_t height, std::string_view name);
  // Reads the picture file `file_name` (loose in the picture folder, else from the picture
  // archive) into `out`, which must have its size; false when it is missing or damaged.
  bool LoadScreenPicture(std::string_view file_name, CBuffer& out);
  // The front screen (marked as changed).
  CBuffer& Front();

  int running = 0;
  int result = -1;
  platform::Point pointer{};
  int close_seen = 0;
  int present_after_frame = 1;
  uint32_t last_tick = 0;

 protected:
  ModeContext& c_;

 private:
  void Fade(const CBuffer& target);
  void ReadPointer();
};

}  // namespace nem
