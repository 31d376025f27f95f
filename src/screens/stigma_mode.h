// The status screen: a background with one gauge per character, each a picture chosen by the
// character's level in the script variables, and a back button. Levels that changed since the
// screen was last shown are moved from their previous level one character after the other: a
// glowing effect over each heroine, a mask-driven cross-fade for the fourth gauge and a plain
// cross-fade for the fifth. On leaving, the shown levels become the previous levels.
//
// Presentation 0 shows the screen at once; 1 computes the levels from the part variables and
// fades from and to black, and is not shown at all when neither the fourth nor the fifth level
// changed; 2 reads the levels and fades.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <string_view>
#include <vector>

#include "graphics/buffer.h"
#include "graphics/image_format.h"
#include "screens/prog_mode.h"
#include "screens/stigma_layout.h"

namespace nem {

class CStigmaMode final : public IProgMode {
 public:
  explicit CStigmaMode(ModeContext& context) : IProgMode(context) {}

  // 0 after the screen was shown and left; -1 when it was not shown, a picture or surface failed
  // or the window was closed. `presentation` outside 0 ... 2 counts as 2.
  int Execute(int presentation);

  void Enter() override;
  void Frame() override;
  void OnDecide() override;
  void OnCancel() override;
  // There is no keyboard navigation: the arrows only wait for their release.
  void OnArrow(ModeInput arrow) override { WaitRelease(arrow); }

  // The parts Execute is made of, open so that the change sequence can be stepped on its own:
  // the five surfaces (false, with the surface's message, when one cannot be had), one step of
  // the change sequence, and the levels written back into the script variables.
  bool CreateSurfaces(int presentation);
  void ReleaseSurfaces();
  void ChangeStep();
  void WriteBackLevels();

  enum State { kOpening = 0, kShowing = 1, kLeaving = 2 };
  int state() const { return state_; }
  int step_counter() const { return step_; }
  int32_t level(int character) const { return level_[static_cast<size_t>(character)]; }
  int32_t previous_level(int character) const { return previous_[static_cast<size_t>(character)]; }
  const CBuffer& base_surface() const { return base_; }

  // The weights of the two cross-fades at step c (fourth gauge: 101 ... 129, fifth: 131 ... 159).
  static int32_t MaskFadeLevel(int c);
  static int32_t OpacityFadeLevel(int c);
  // The fourth gauge's mix: each colour byte new + (((old - new) * w) >> 7) with the pixel's
  // weight w = (m + 256 - f) / 2 kept within 0 ... 128 (m its mask value); alpha bytes of `out`
  // stay as they are.
  static void MaskMix(const CBuffer& old_picture, const CBuffer& new_picture, std::span<const uint8_t> mask,
                      int32_t f, CBuffer& out);

 private:
  void ReadLevels();
  int32_t ReadInteger(std::string_view name) const;
  std::optional<std::vector<uint8_t>> ReadScreenFile(std::string_view file_name) const;
  bool LoadMask();
  bool LoadEffect();
  void Compose(CBuffer& target, bool show_levels);
  void DrawGauge(CBuffer& target, int character, int32_t level);
  void DrawButton(int element, int state);
  void UpdateHover();
  // The seven steps from and to black through the scaling rows 32, 64, ... 224; false when the
  // pump ended the screen during the steps.
  bool FadeFromBlack();
  void FadeToBlack();
  bool FadeSteps(bool up);
  // One step of a heroine's effect; true when the effect has ended.
  bool HeroineStep(int heroine);
  void CrossFadeFourth(int c);
  void CrossFadeFifth(int c);
  uint16_t EffectEntries() const;
  uint16_t EffectEntry(uint16_t position) const;

  int presentation_ = 0;
  bool started_ = false;
  std::array<int32_t, stigma_layout::kCharacters> level_{}, previous_{};
  int32_t game_end_ = 0;
  int state_ = kOpening;
  int step_ = 0;
  uint32_t last_step_ = 0;
  uint16_t effect_pos_ = 0, effect_record_ = 0, effect_frame_ = 0;
  bool effect_gauge_drawn_ = false;
  int hover_ = kNoElement, previous_hover_ = kNoElement;

  CBuffer secondary_, back_, chip_, base_, backup_;
  std::vector<uint8_t> mask_;
  DecodedPicture effect_;
};

}  // namespace nem
