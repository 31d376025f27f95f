// The settings screen: two pages of option buttons, on/off toggles and sliders over the player's
// settings. Every change is live at once, except the message font and the window opacity, which
// are applied when the screen closes; a reset asks first and brings back the defaults. The
// settings edited are the persistence part's record (the one the system file keeps), written
// to the system file when the screen closes with something changed.
#pragma once

#include <array>
#include <functional>
#include <string>

#include "core/sound.h"
#include "core/text.h"
#include "graphics/buffer.h"
#include "persist/settings.h"
#include "screens/button_record.h"
#include "screens/config_layout.h"
#include "screens/prog_mode.h"

namespace nem {

// What the text part reads of the settings record.
TextSettings TextSettingsOf(const Settings& settings);
// The sound part's settings with the voice characters of the screen's three groups.
SoundLevels PlayerSoundLevels(const Settings& settings);

class CConfigMode final : public IProgMode {
 public:
  // The reset question (the yes/no box of kind 3): 1 yes, 2 no, -1 when no box could be shown.
  using AskReset = std::function<int()>;
  CConfigMode(ModeContext& context, AskReset ask_reset);

  // Runs the screen; 0, or -1 when it failed to start or the window was closed.
  int Execute();

  intptr_t OnMessage(const platform::Message& message) override;
  void Enter() override;
  void Frame() override;
  void OnDecide() override;
  void OnCancel() override;
  // There is no keyboard navigation: the arrows only wait for their release.
  void OnArrow(ModeInput arrow) override { WaitRelease(arrow); }

  // Where the music volume and switch go besides the sound part: the movie player's sound.
  std::function<void(int attenuation, bool on)> movie_volume;

  // What the screen shows now (for tests and the benchmark).
  int page() const { return page_; }
  const Settings& working() const { return working_; }
  int font_index() const { return font_index_; }
  // The knob offset of a slider, whether an option is selected, whether a toggle is ticked.
  int32_t knob(int element) const { return records_[static_cast<size_t>(element)].reserved0; }
  bool marked(int element) const { return records_[static_cast<size_t>(element)].reserved0 != 0; }

 private:
  enum State { kNormal, kHover, kPressed };

  Settings& Live();
  void ComposePage();
  // Selections, ticks and knobs from the working copy.
  void PlaceAll();
  int32_t SliderValue(int element) const;
  bool OptionSelected(int element) const;
  bool ToggleTicked(int element) const;
  void DrawElement(int element, int state);
  void DrawSample();
  int HitAt(platform::Point p) const;
  void UpdateHover();
  int TrackAt(platform::Point p) const;

  // A setting changed by the screen: into the working copy and, unless it waits for the close,
  // into the live record, then told to the part that uses it.
  void Set(int index, int32_t value);
  void ApplyText();
  void ApplySound();
  void SelectOption(int element);
  void FlipToggle(int element);
  void StepFont(int direction);
  void Drag(int slider, bool moved_only);
  void StoreSlider(int slider, int32_t v);
  void Reset();
  void MarkScreenMode(int mode);
  void SyncStoredCopies();
  void ApplyOnClose();
  void RestartMusic();
  void RestartAmbient();
  void Release();

  AskReset ask_reset_;
  std::array<ButtonRecord, config_layout::kElementCount> records_{};
  Settings own_;  // used when the persistence part keeps no record
  Settings working_, entry_;
  int page_ = 1;
  int hover_ = kNoElement, previous_ = kNoElement;
  int font_index_ = -1;
  bool asking_ = false, escape_guard_ = false;
  CBuffer secondary_, back_, chips_, window_picture_, backup_;
};

}  // namespace nem
