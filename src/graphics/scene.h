// The scene: the sprite table with its layers and animations, the composition of the four
// screens, the effect queue and the transitions that bring a changed picture onto the screen.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "graphics/buffer.h"
#include "graphics/effect_queue.h"
#include "graphics/image_record.h"
#include "graphics/transitions.h"
#include "graphics/weather.h"
#include "platform/platform.h"

namespace nem {

class CBuffer;
class Graphics;

// The x codes of the character command (named constants of the scripts).
namespace xcode {
inline constexpr int32_t kLeft = 0xFFF0, kCenter = 0xFFF1, kRight = 0xFFF2, kNon = 0xFFF3;
}

// What a saved game keeps of one sprite: sixteen 32-bit words.
struct SpriteSaveFields {
  std::string name;  // empty: no picture
  int32_t x = 0, y = 0, strip = 0, frame = 0, layer = 0, blend = 0, anchor = 0;
  uint32_t pattern = 0;
};
using SpriteSaveBlock = std::array<uint32_t, 16>;
SpriteSaveBlock WriteSpriteSaveBlock(const ImageRecord& record);
SpriteSaveFields ReadSpriteSaveBlock(const SpriteSaveBlock& block);

// The arguments of `ef` (1 ... 8 as the script numbers them) and of `efex` (1 ... 7).
struct EfArgs {
  int32_t sprite = 0, type = 0, a3 = 0, a4 = 0, a5 = 0, d = 0, a7 = 0, a8 = 0;
  std::string name;  // argument 5 of the types that show a picture first
};
struct EfexArgs {
  int32_t sprite = 0, type = 0, a3 = 0, a4 = 0, a6 = 0, a7 = 0;
  std::string name;  // argument 5
};

class Scene {
 public:
  explicit Scene(Graphics& g);
  ~Scene();
  Scene(const Scene&) = delete;
  Scene& operator=(const Scene&) = delete;

  // ---- called by the engine core --------------------------------------------------------------
  void ClearEffectQueue() { effects.Clear(); }
  // Every sprite: no picture, placed at 0, 0, no extra strip frames.
  void ResetSprites();
  void ResetButtonsAndGauges();
  void HoverUpdate();
  // The periodic update: runs the effects (or the idle animation) and presents what changed.
  void ScreenUpdate();
  int CurrentEffect() const { return effects.CurrentEffect(); }

  // ---- the sprite table -----------------------------------------------------------------------
  bool HasTable() const { return !sprites_.empty(); }
  int SpriteCount() const { return static_cast<int>(sprites_.size()); }
  ImageRecord* Sprite(int number);
  const ImageRecord* Sprite(int number) const;
  // A new table of `count` empty sprites (count > 0), replacing the old one.
  void CreateTable(int count);
  // Item 1 size (w, h), 2 position (x, y), 4 layer, 5 blend, 6 anchor; `number` -1 addresses
  // sprites 1 and up. False (and nothing changed) for a number outside the table.
  bool Configure(int number, int item, int32_t v1, int32_t v2);
  void ShowCharacter(int number, int32_t x_code, std::string_view name, int32_t y, int32_t frame,
                     int32_t strip);
  void HideCharacter(int number);
  void ShowBackground(std::string_view name, int32_t x, int32_t y, bool event_picture);
  void HideBackground();
  void SelectPattern(int number, int32_t pattern);
  // Puts a saved sprite back: reloads its picture and restores the saved fields.
  void RestoreSprite(int number, const SpriteSaveFields& fields);

  // ---- composition ----------------------------------------------------------------------------
  // Draws one picture of the table (sprite `number`, or a button picture with number -1).
  void DrawSprite(ImageRecord& record, int number, int32_t x, int32_t y, CBuffer& target, int32_t frame,
                  int32_t strip, int32_t opacity, bool scene_flag);
  // Recomposes the scene and back screens from the sprite table.
  void RedrawAllSprites();
  bool StepEffects();
  bool IdleUpdate();
  // Forgets that the screens hold the last periodic composition, so the next one redraws all
  // of them. For code that draws onto the scene, back or front screen by other means.
  void InvalidateComposition() { composed_ = false; }

  // ---- transitions ----------------------------------------------------------------------------
  // The `ud` command: keeps the old picture, composes the new one and starts the transition.
  void Ud(int32_t type, int32_t d, std::string_view rule_name);
  // `bout`, `bin`, `wout`, `win`: takes the message windows off the screen and starts fade
  // `effect` (71 ... 74) over `ms` milliseconds (1000 when not above 0).
  void Fade(int32_t effect, int32_t ms);
  // `ef` and `efex`: start a sprite effect or queue a move. kNothing for the types that start
  // nothing, kBadSprite (nothing started) for a sprite number outside the table.
  enum class EffectResult { kStarted, kNothing, kBadSprite };
  EffectResult Ef(const EfArgs& args);
  EffectResult Efex(const EfexArgs& args);
  // The `fall` command.
  void Fall(int32_t n) { weather.Fall(n); }

  EffectQueue effects;
  // Shown where sprite 0 has no picture (0x00BBGGRR).
  uint32_t fill_colour = 0;
  // The rule picture of the rule-image transition (1280 x 720 values).
  ImageRecord rule;
  // The player's screen-effects-off setting (1: off; the same setting as the system screens'
  // no-fade): transitions and fades end at once, the weather and the overlay are not drawn.
  int32_t& screen_effects_off;
  Weather weather{&screen_effects_off};

 private:
  bool IsAnimated(const ImageRecord& record) const;
  bool AnyAnimatedKind13() const;
  int LastNormalSprite() const;
  void CopyBackToWindow();
  void FinishScene();
  void DrawWeatherAndOverlay(CBuffer& target, bool advance);
  bool WeatherOrOverlayActive() const;
  void DrawKind2(ImageRecord& record, int32_t x, int32_t y, CBuffer& target, int32_t opacity);
  bool StepTransition();
  bool FadeStep(int e);
  // ---- sprite effects (sprite_effects.cpp) ----
  bool SpriteEffectStep();
  int32_t NowMs() const;
  void HoldForEffect();
  void EndSpriteEffect();
  // Every layer-0 sprite onto the front screen at its place, the target drawn by `draw_target`;
  // then the weather and overlay.
  void FrontPass(int target, const std::function<void(ImageRecord&, CBuffer&)>& draw_target);
  // The picture recomposed from the table (the target's stored place) onto every screen.
  void SettlePass();
  // The picture with the target (or, for -1, every layer-0 sprite) moved by (dx, dy).
  void OffsetPicture(int target, int32_t dx, int32_t dy, bool alternate);
  void ZoomQuakePicture(int32_t dx, int32_t dy);
  bool BackgroundClearsItself() const;
  void SquashPicture(int e, int target, int32_t m);
  void TearPicture(int32_t shift);
  void TurnedSprite(ImageRecord& s, CBuffer& dst, int32_t cx, int32_t cy, double degrees);
  void LoadRule(std::string_view rule_name);
  // What every effect of the queue does when it ends: the wait state comes back, the slot is
  // popped, saving and loading are allowed again.
  void EndTransition();
  // The `transition` record of the event log ("start" or "end").
  void LogTransition(const char* op);
  bool Finishing() const;
  // What the periodic composition depends on besides the animation positions; when it is the
  // same as at the previous composition, only the animated sprites' rectangle is redrawn.
  struct ComposeStamp {
    struct SpriteState {
      std::string name;
      int kind = 0;
      int32_t x = 0, y = 0, width = 0, height = 0, frame = 0, strip = 0, layer = 0, blend = 0;
      const void* pixels = nullptr;
      size_t size = 0;
      bool operator==(const SpriteState&) const = default;
    };
    struct ButtonState {
      std::string name, caption;
      int32_t x = 0, y = 0, width = 0, height = 0, state = 0;
      bool operator==(const ButtonState&) const = default;
    };
    std::vector<SpriteState> sprites;
    std::vector<ButtonState> buttons;
    uint32_t fill = 0;
    bool vector_form = false;
    bool plain = false;
    bool operator==(const ComposeStamp&) const = default;
  };
  ComposeStamp TakeStamp() const;
  // Whether nothing outside the sprites and buttons takes part in the composition now: no raster,
  // overlay, gauge or message window, presentation from the front screen.
  bool PlainComposition() const;
  // The rectangle the partial update redraws, or false when it must redraw everything.
  bool PartialRect(platform::Rect& rect) const;
  void ComposePartial(const platform::Rect& rect);
  // Whether drawing sprite `number` writes every pixel of `band` whatever it held before.
  bool WritesWholeBand(int number, const platform::Rect& band) const;

  Graphics& g_;
  std::vector<std::unique_ptr<ImageRecord>> sprites_;
  // The screens hold what the previous periodic composition made of `stamp_`.
  bool composed_ = false;
  ComposeStamp stamp_;
  bool in_idle_ = false;
  // While set, still pictures are drawn only inside it.
  const platform::Rect* clip_ = nullptr;
  // Cleared while a sprite is drawn more than once in one update: its animation moves on once.
  bool advance_ = true;
  // What the last update changed on the front screen.
  platform::Rect update_rect_;
  // The running transition's values between its steps.
  TransitionWork work_;
  // The `ud` type (or the fade's effect number) the log names the running transition by.
  int32_t log_type_ = 0;
  // Where a transition draws while weather or an overlay is on the front screen.
  CBuffer canvas_;
  bool use_canvas_ = false;
  // The sprite effects' step counter (or progress).
  int32_t effect_step_ = 0;
};

}  // namespace nem
