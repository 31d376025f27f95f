// The settings screen.
#include "screens/config_mode.h"

#include <algorithm>
#include <cstring>

#include "core/persist.h"
#include "graphics/blit.h"
#include "graphics/graphics.h"
#include "persist/voice_speakers.h"
#include "platform/key_codes.h"
#include "platform/sjis.h"
#include "text/font_list.h"
#include "text/font_names.h"

namespace nem {

namespace {

namespace cl = config_layout;
using cl::Kind;
// The size_t operand keeps the product out of int arithmetic: 1280 * 720 * 4 is 3,686,400 bytes.
// Each copy of this size starts at Row(0) and runs straight through, so it needs full 1280 x 720
// surfaces of four bytes a pixel with no gaps between rows.
constexpr size_t kScreenBytes = size_t{1280} * 720 * 4;
// The sound channels the screen stops and restarts.
constexpr int kMusicChannel = 0, kAmbientChannel = 1, kVoiceChannel = 2, kFirstEffectChannel = 3;

// There is no range check, so callers must sort out kNoElement first; valid numbers are 0 to 43.
const cl::ElementInfo& Info(int element) {
  return cl::kElements[static_cast<size_t>(element)];
}

// Rests on the order of the Settings indices: whatever lies from kSpeakerVolume up to, but not
// including, kTextSpeed counts as per-character. A setting added in that range would make Set()
// call ApplySound().
bool IsSpeakerSetting(int index) {
  return index >= Settings::kSpeakerVolume && index < Settings::kTextSpeed;
}

}  // namespace

// Switches are stored as integers, and any nonzero value turns into true here.
TextSettings TextSettingsOf(const Settings& s) {
  TextSettings t;
  t.text_speed = s[Settings::kTextSpeed];
  t.skip_read_only = s[Settings::kSkipReadOnly] != 0;
  t.auto_ms_per_char = s[Settings::kAutoMsPerChar];
  t.auto_page_seconds = s[Settings::kAutoPageSeconds];
  t.voice_cut = s[Settings::kVoiceCut] != 0;
  t.voice_groups = s[Settings::kVoiceGroups];
  return t;
}

SoundLevels PlayerSoundLevels(const Settings& s) {
  // The per-character volumes and switches ride along: the sound part finds a voice's character
  // by the same prefix table.
  return SoundLevelsOf(s);
}

// The screen's character groups and the sound part's prefix table must name the same characters.
constexpr bool SpeakersAgree() {
  // Each of the screen's entries needs a partner with both the same prefix and the same character
  // number; the order of the two tables does not matter.
  for (const cl::Speaker& speaker : cl::kSpeakers) {
    bool found = false;
    for (const VoiceSpeaker& v : kVoiceSpeakers)
      found |= v.prefix == speaker.prefix && v.character == speaker.character;
    if (!found) return false;
  }
  return true;
}
// A prefix or number changed in only one of the tables stops the build here, before a slider could
// store into the wrong character.
static_assert(SpeakersAgree());

CConfigMode::CConfigMode(ModeContext& context, AskReset ask_reset)
    : IProgMode(context), ask_reset_(std::move(ask_reset)), own_(Settings::Defaults()) {
  // The layout table is constant, but PlaceAll() and the input methods write knob offsets and
  // selected marks into reserved0, so the screen works on its own copy.
  std::ranges::copy(cl::kRecords, records_.begin());
}

// Falls back to own_, which starts as the defaults, when there is no stored record, so callers
// need no null check.
Settings& CConfigMode::Live() {
  Settings* record = c_.persist.SettingsRecord();
  return record ? *record : own_;
}

// Runs the whole visit to the screen and returns when it is over. The result is -1 when the
// program is already closing, a surface cannot be made or a picture fails to load. The changes the
// player makes are mostly live while Start() runs; the face and the opacity are applied afterwards
// by ApplyOnClose().
int CConfigMode::Execute() {
  if (close_seen == 1) return -1;
  c_.host.AddHook(*this);
  result = -1;
  CBuffer& front = Front();
  // The chain stops at the first surface that fails, so the failure branch releases whatever was
  // made and takes the hook off again.
  const bool made = CreateSurface(secondary_, 1280, 720, "m_SecondaryDIB") &&
                    CreateSurface(back_, 1280, 720, "Back Surface") &&
                    CreateSurface(chips_, cl::kSheetWidth, cl::kSheetHeight, "Chip Surface") &&
                    CreateSurface(window_picture_, cl::kWindowWidth, cl::kWindowHeight, "Chip Surface") &&
                    CreateSurface(backup_, 1280, 720, "Backup Surface");
  if (!made) {
    Release();
    c_.host.RemoveHook(*this);
    return -1;
  }
  // The game's picture is kept; the screen starts from the picture without the text.
  std::memcpy(secondary_.Row(0), front.Row(0), kScreenBytes);
  std::memcpy(Front().Row(0), std::as_const(c_.graphics.screens).window().buffer().Row(0), kScreenBytes);
  // The flag is zero only while the screen runs; the caller's value is put back at the end.
  const int in_frame = c_.flags.in_frame;
  c_.flags.in_frame = 0;
  Start();
  const int kept_result = result;
  // The kept picture must return before PaintAll(), or the settings page would stay on show after
  // the screen has closed.
  std::memcpy(Front().Row(0), secondary_.Row(0), kScreenBytes);
  ApplyOnClose();
  PaintAll();
  Release();
  c_.host.RemoveHook(*this);
  c_.flags.in_frame = in_frame;
  running = 0;
  return kept_result;
}

void CConfigMode::Release() {
  secondary_.Release();
  back_.Release();
  chips_.Release();
  window_picture_.Release();
  backup_.Release();
}

// escape_guard_ keeps a message that arrives during the mode change from starting a second one.
// Esc only has its new state marked and still goes on to the base class, while maximise also sets
// the mode and is answered here with 1.
intptr_t CConfigMode::OnMessage(const platform::Message& message) {
  // The window leaves full screen on Esc and enters it on maximise by itself; page 1 shows it.
  if (running && page_ == 1 && !escape_guard_) {
    if (message.type == platform::MsgType::kKeyUp && message.code == platform::keycode::kEscape) {
      escape_guard_ = true;
      MarkScreenMode(0);
      escape_guard_ = false;
    } else if (message.type == platform::MsgType::kMaximize) {
      escape_guard_ = true;
      c_.host.SetDisplayMode(1);
      MarkScreenMode(1);
      escape_guard_ = false;
      return 1;
    }
  }
  return IProgMode::OnMessage(message);
}

// Order matters: the engine's values go into the live record, the record is clamped, and only then
// are the working copies taken and the pictures loaded. A picture that fails to load ends the
// screen with result -1.
void CConfigMode::Enter() {
  hover_ = previous_ = kNoElement;
  running = 1;
  result = 0;
  Settings& live = Live();
  // The engine's own copies of these settings are the current ones.
  live[Settings::kScreenMode] = c_.host.DisplayMode();
  live[Settings::kAutoPointer] = c_.persist.auto_pointer;
  live[Settings::kWindowOpacity] = c_.persist.window_opacity;
  live[Settings::kNoFade] = c_.persist.no_fade;
  if (c_.text) {
    const std::string face = c_.text->MessageFace();
    if (!face.empty()) live.face = face;
  }
  // A damaged or hand-edited record cannot put a knob off its track or an index off a table.
  live.Clamp();
  // working_ is what the page shows and edits; entry_ stays as it was on opening. Both are taken
  // after the sync and the clamp, so those corrections do not count as changes by the player when
  // ApplyOnClose() compares them.
  working_ = live;
  entry_ = live;
  page_ = 1;
  if (!LoadScreenPicture(cl::kSheet, chips_) || !LoadScreenPicture(cl::kWindowPicture, window_picture_)) {
    result = -1;
    running = 0;
    return;
  }
  ComposePage();
}

// Builds the current page from nothing: background, marks and knobs, then the elements. page_ must
// be 1 or 2, since it picks the background as page_ - 1.
void CConfigMode::ComposePage() {
  if (!LoadScreenPicture(cl::kBackgrounds[page_ - 1], back_)) {
    result = -1;
    running = 0;
    return;
  }
  // Must come before the drawing loop, because DrawElement() reads the marks and knob offsets from
  // reserved0 and not from the settings.
  PlaceAll();
  const FontList* fonts = c_.text ? c_.text->Fonts() : nullptr;
  font_index_ = fonts ? fonts->IndexOf(working_.face) : -1;
  hover_ = previous_ = kNoElement;
  std::memcpy(Front().Row(0), back_.Row(0), kScreenBytes);
  // The loop runs over both pages' elements; DrawElement() passes over those of the other page.
  for (int i = 0; i < cl::kElementCount; ++i) DrawElement(i, kNormal);
  PaintAll();
}

// Gives the 0 to 100 position value, not always the stored number. The auto mode time is stored
// doubled, so 130 ms gives 65, the reverse of what StoreSlider() writes.
int32_t CConfigMode::SliderValue(int element) const {
  switch (element) {
    case cl::kAutoSlider:
      return working_[Settings::kAutoMsPerChar] / 2;
    case cl::kOpacitySlider:
      return working_[Settings::kWindowOpacity];
    default:
      break;
  }
  const int setting = Info(element).setting;
  if (setting >= 0) return working_[setting];
  // The first entry of the group answers for all of it: the group C slider shows character 5,
  // whose entry "ha" comes first in the table.
  for (const cl::Speaker& s : cl::kSpeakers)
    if (s.slider == element) return working_[Settings::kSpeakerVolume + s.character];
  return 0;
}

// Only for option elements, whose setting is a valid index. For the voice groups a single bit is
// compared: with a stored value of 2, the second group's "on" and the first group's "off" are
// selected.
bool CConfigMode::OptionSelected(int element) const {
  const cl::ElementInfo& e = Info(element);
  const int32_t v = working_[e.setting];
  if (e.bit != 0) return ((v & e.bit) != 0) == (e.value != 0);
  // The scaled and the centred full screen both show as full screen.
  if (e.setting == Settings::kScreenMode) return (v != 0) == (e.value != 0);
  return v == e.value;
}

bool CConfigMode::ToggleTicked(int element) const {
  const int setting = Info(element).setting;
  if (setting >= 0) return working_[setting] == 0;
  for (const cl::Speaker& s : cl::kSpeakers)
    if (s.toggle == element) return working_[Settings::kSpeakerOn + s.character] == 0;
  return false;
}

// reserved0 has two meanings: 1 or 0 for selected options and ticked toggles, and the knob's
// distance from the start of the track for sliders. An auto mode time of 130 ms gives 65, and on
// the reversed track 306 - 306 * 65 / 100 = 108.
void CConfigMode::PlaceAll() {
  for (int i = 0; i < cl::kElementCount; ++i) {
    ButtonRecord& r = records_[static_cast<size_t>(i)];
    switch (Info(i).kind) {
      case Kind::kOption:
        r.reserved0 = OptionSelected(i) ? 1 : 0;
        break;
      case Kind::kToggle:
        r.reserved0 = ToggleTicked(i) ? 1 : 0;
        break;
      case Kind::kSlider:
        r.reserved0 = cl::KnobOffset(std::clamp(SliderValue(i), 0, 100), r.reserved1 != 0);
        break;
      default:
        break;
    }
  }
}

// Draws into the front buffer only; the caller shows the result with PaintAll(). Elements of the
// other page and kNoElement are ignored, so callers may pass any element.
void CConfigMode::DrawElement(int element, int state) {
  if (element < 0 || element >= cl::kElementCount) return;
  const cl::ElementInfo& e = Info(element);
  if (e.page != 0 && e.page != page_) return;
  const ButtonRecord& r = records_[static_cast<size_t>(element)];
  CBuffer& front = Front();
  auto chip = [&](int32_t x, int32_t y, int32_t sx, int32_t sy) {
    BlitAlpha(chips_, front, x, y, r.width, r.height, sx, sy);
  };
  auto by_state = [&](int32_t x, int32_t y) {
    if (state == kPressed) {
      chip(x, y, r.pressed_x, r.pressed_y);
    } else if (state == kHover) {
      chip(x, y, r.hover_x, r.hover_y);
    } else {
      chip(x, y, r.normal_x, r.normal_y);
    }
  };
  switch (e.kind) {
    case Kind::kSlider:
      // For a slider fourth_x is the track length, so the strip restored is 16 + 306 = 322 wide.
      // Restoring only the knob's own box would leave its old picture behind after a move.
      BlitCopy(back_, front, r.x, r.y, r.width + r.fourth_x, r.height + r.fourth_y, r.x, r.y);
      by_state(r.x + r.reserved0, r.y);
      return;
    case Kind::kSample:
      DrawSample();
      return;
    default:
      break;
  }
  // The chips are blended over what is there, so the background has to be put back first or the
  // previous state would show through.
  BlitCopy(back_, front, r.x, r.y, r.width, r.height, r.x, r.y);
  switch (e.kind) {
    case Kind::kTab:
      // The current page's tab is part of its background.
      if (e.value != page_) by_state(r.x, r.y);
      break;
    case Kind::kOption:
      // A selected option keeps its pressed picture whatever the state, so the pointer resting on
      // it changes nothing.
      if (r.reserved0 != 0) {
        chip(r.x, r.y, r.pressed_x, r.pressed_y);
      } else {
        by_state(r.x, r.y);
      }
      break;
    case Kind::kToggle:
      if (r.reserved0 != 0) {
        chip(r.x, r.y, state == kHover ? r.fourth_x : r.pressed_x,
             state == kHover ? r.fourth_y : r.pressed_y);
      } else {
        chip(r.x, r.y, state == kHover ? r.hover_x : r.normal_x, state == kHover ? r.hover_y : r.normal_y);
      }
      break;
    case Kind::kFontBox:
      if (c_.text) c_.text->DrawFaceName(front, r.x + cl::kFaceInset, r.y + cl::kFaceInset, working_.face);
      break;
    default:
      by_state(r.x, r.y);
      break;
  }
}

// Copies the scene afresh before blending, so repeated changes do not build up. The opacity comes
// from working_, which lets the sample show a choice that is not yet applied; 50 percent becomes
// 50 * 255 / 100 = 127.
void CConfigMode::DrawSample() {
  const ButtonRecord& r = records_[cl::kSample];
  CBuffer& front = Front();
  BlitCopy(std::as_const(c_.graphics.screens).scene().buffer(), front, r.x, r.y, cl::kSampleWidth,
           cl::kSampleHeight, cl::kSampleSceneX, cl::kSampleSceneY);
  BlitOpacity(window_picture_, front, r.x, r.y, cl::kSampleWidth, cl::kSampleHeight, cl::kSampleWindowX,
              cl::kSampleWindowY, working_[Settings::kWindowOpacity] * 255 / 100);
}

// Returns the lowest-numbered element of the current page under the point. The font name box and
// the sample are left out, so they take neither hover nor clicks.
int CConfigMode::HitAt(platform::Point p) const {
  for (int i = 0; i < cl::kElementCount; ++i) {
    const cl::ElementInfo& e = Info(i);
    if ((e.page != 0 && e.page != page_) || e.kind == Kind::kFontBox || e.kind == Kind::kSample) continue;
    const ButtonRecord& r = records_[static_cast<size_t>(i)];
    // A knob is where it sits on its track.
    const int32_t x = e.kind == Kind::kSlider ? r.x + r.reserved0 : r.x;
    if (x <= p.x && p.x <= x + r.width && r.y <= p.y && p.y <= r.y + r.height) return i;
  }
  return kNoElement;
}

// Covers the whole strip a knob can travel, for the music slider x 196 to 517. OnDecide() asks
// only after HitAt() has found nothing, so a press on the knob itself does not come here.
int CConfigMode::TrackAt(platform::Point p) const {
  for (int i = 0; i < cl::kElementCount; ++i) {
    const cl::ElementInfo& e = Info(i);
    if (e.kind != Kind::kSlider || e.page != page_) continue;
    const ButtonRecord& r = records_[static_cast<size_t>(i)];
    if (r.x <= p.x && p.x <= r.x + r.width + r.fourth_x - 1 && r.y <= p.y &&
        p.y <= r.y + r.height + r.fourth_y - 1)
      return i;
  }
  return kNoElement;
}

// MarkScreenMode() writes the new mode into working_, so the difference is gone by the next frame
// and the buttons are not redrawn over and over.
void CConfigMode::Frame() {
  // A display mode the window changed by itself (maximising) shows on page 1.
  if (page_ == 1 && c_.host.DisplayMode() != working_[Settings::kScreenMode])
    MarkScreenMode(c_.host.DisplayMode());
  UpdateHover();
}

// Returns early while the pointer stays on the same element, so the screen is painted only when
// the hover changes. previous_ remembers which element was last drawn as hovered and has to be set
// back to normal.
void CConfigMode::UpdateHover() {
  const int hit = HitAt(pointer);
  if (hit == hover_) return;
  if (previous_ != kNoElement) DrawElement(previous_, kNormal);
  hover_ = hit;
  if (hover_ != kNoElement) DrawElement(hover_, kHover);
  previous_ = hover_;
  PaintAll();
}

// Tabs, reset and back act when the button is released; options, toggles and font arrows act at
// once and then wait for the release. A wait that returns false leaves without acting.
void CConfigMode::OnDecide() {
  // A click moves the pointer and presses in the same pass: the element under it counts.
  UpdateHover();
  int element = hover_;
  if (element == kNoElement) {
    // A click on a slider's track: the knob jumps there and follows while decide is held.
    element = TrackAt(pointer);
    if (element == kNoElement) {
      WaitRelease(ModeInput::kDecide);
      return;
    }
    if (previous_ != kNoElement) DrawElement(previous_, kNormal);
    hover_ = previous_ = element;
    const ButtonRecord& r = records_[static_cast<size_t>(element)];
    // The knob's left edge goes to the pointer, with the last 16 pixels of the strip counting as
    // the end. On the music slider a click at x 304 gives offset 108 and value (306 - 108) * 100 /
    // 306 = 64; StoreSlider() then sets the knob at 111, the place for 64.
    const int32_t offset = std::clamp(pointer.x - r.x, 0, r.fourth_x);
    StoreSlider(element, cl::KnobValue(offset, r.reserved1 != 0));
    Drag(element, true);
    return;
  }
  const cl::ElementInfo& e = Info(element);
  switch (e.kind) {
    case Kind::kTab:
      if (e.value == page_) break;
      DrawElement(element, kPressed);
      PaintAll();
      if (!WaitRelease(ModeInput::kDecide)) return;
      page_ = e.value;
      ComposePage();
      return;
    case Kind::kReset:
      DrawElement(element, kPressed);
      PaintAll();
      if (!WaitRelease(ModeInput::kDecide)) return;
      Reset();
      return;
    case Kind::kBack:
      DrawElement(element, kPressed);
      PaintAll();
      if (!WaitRelease(ModeInput::kDecide)) return;
      running = 0;
      return;
    case Kind::kOption:
      SelectOption(element);
      break;
    case Kind::kToggle:
      FlipToggle(element);
      break;
    case Kind::kFontArrow:
      DrawElement(element, kPressed);
      PaintAll();
      StepFont(e.value);
      break;
    case Kind::kSlider:
      // Passing true means a press without movement leaves the value as it is.
      Drag(element, true);
      return;
    default:
      break;
  }
  PaintAll();
  WaitRelease(ModeInput::kDecide);
  // The wait may have ended the screen or moved the hover, so the element is lit again only if it
  // is still the hovered one.
  if (running && hover_ == element) {
    DrawElement(element, kHover);
    PaintAll();
  }
}

// Cancel leaves the same way as the back button: the changes are kept, not undone.
void CConfigMode::OnCancel() {
  if (!WaitRelease(ModeInput::kCancel)) return;
  running = 0;
}

// Follows the cursor until decide is released, storing a value each time x changes. With
// moved_only the present x counts as already handled; without it INT32_MIN makes the first pass
// store at once. If Pump() returns false the method leaves without drawing.
void CConfigMode::Drag(int slider, bool moved_only) {
  int32_t last_x = moved_only ? c_.host.LiveCursor().x : INT32_MIN;
  for (;;) {
    const platform::Point p = c_.host.LiveCursor();
    if (p.x != last_x) {
      last_x = p.x;
      const ButtonRecord& r = records_[static_cast<size_t>(slider)];
      // Here the knob's middle follows the pointer, hence the half width. On the music slider, x
      // 304 gives (304 - 8 - 196) * 100 / 306 = 32, which the reversed track turns into 68. A
      // pointer beyond either end is held at 0 or 100.
      int32_t v = std::clamp((p.x - r.width / 2 - r.x) * 100 / r.fourth_x, 0, 100);
      if (r.reserved1 != 0) v = 100 - v;
      StoreSlider(slider, v);
    }
    if (!Held(ModeInput::kDecide)) break;
    if (!Pump()) return;
  }
  // Whatever lies under the pointer now is found by the next frame.
  DrawElement(slider, kNormal);
  hover_ = previous_ = kNoElement;
  PaintAll();
}

// Takes v from 0 to 100 and works the knob's place out again from it, so the knob rests only where
// a whole value puts it. Drawing, storing and painting all happen here, so a drag shows and takes
// effect step by step.
void CConfigMode::StoreSlider(int slider, int32_t v) {
  ButtonRecord& r = records_[static_cast<size_t>(slider)];
  r.reserved0 = cl::KnobOffset(v, r.reserved1 != 0);
  DrawElement(slider, kPressed);
  switch (slider) {
    case cl::kAutoSlider:
      // One slider drives two settings: v = 65 stores 130 ms per character and 65 / 25 = 2 seconds
      // per page.
      Set(Settings::kAutoMsPerChar, std::min(2 * v, 200));
      Set(Settings::kAutoPageSeconds, std::min(v / 25, 4));
      break;
    case cl::kOpacitySlider:
      Set(Settings::kWindowOpacity, v);
      DrawSample();
      break;
    default:
      if (Info(slider).setting >= 0) {
        Set(Info(slider).setting, v);
      } else {
        // Every character of the group gets the same volume, so moving the group C slider
        // overwrites nine stored values, even if they differed before.
        for (const cl::Speaker& s : cl::kSpeakers)
          if (s.slider == slider) Set(Settings::kSpeakerVolume + s.character, v);
      }
      break;
  }
  PaintAll();
}

// Changes made with the controls come through here, except the font face: into working_ for the
// page, into the live record, and on to the part of the engine concerned. A setting that no case
// matches is stored and nothing more.
void CConfigMode::Set(int index, int32_t value) {
  working_[index] = value;
  // The opacity waits for the close.
  if (index == Settings::kWindowOpacity) return;
  Live()[index] = value;
  switch (index) {
    case Settings::kScreenMode:
      c_.host.SetDisplayMode(value);
      c_.persist.display_mode = value;
      break;
    case Settings::kNoFade:
    case Settings::kAutoPointer:
      SyncStoredCopies();
      break;
    case Settings::kTextSpeed:
    case Settings::kSkipReadOnly:
    case Settings::kAutoMsPerChar:
    case Settings::kAutoPageSeconds:
    case Settings::kVoiceCut:
    case Settings::kVoiceGroups:
      ApplyText();
      break;
    default:
      if (index == Settings::kMusicOn || index == Settings::kVoiceOn || index == Settings::kEffectsOn ||
          index == Settings::kMusicVolume || index == Settings::kVoiceVolume ||
          index == Settings::kEffectVolume || index == Settings::kDucking || IsSpeakerSetting(index))
        ApplySound();
      break;
  }
}

void CConfigMode::ApplyText() {
  if (c_.text) c_.text->ApplyTextSettings(TextSettingsOf(Live()));
}

// movie_volume is optional and is called only when set; it gets the music volume and switch.
void CConfigMode::ApplySound() {
  const Settings& live = Live();
  c_.sound.ApplySettings(PlayerSoundLevels(live));
  if (movie_volume) movie_volume(live[Settings::kMusicVolume], live[Settings::kMusicOn] != 0);
}

// The reverse of the sync in Enter(). The display mode and the opacity are not covered: they are
// written where they change and on close.
void CConfigMode::SyncStoredCopies() {
  const Settings& live = Live();
  c_.persist.auto_pointer = live[Settings::kAutoPointer];
  c_.persist.no_fade = live[Settings::kNoFade] != 0 ? 1 : 0;
}

void CConfigMode::SelectOption(int element) {
  const cl::ElementInfo& e = Info(element);
  int32_t value = e.value;
  // The two voice groups share one setting, so only the element's own bit may change: with 3
  // stored, switching the second group off gives 3 & ~2 = 1.
  if (e.bit != 0) {
    value = working_[e.setting];
    value = e.value != 0 ? (value | e.bit) : (value & ~e.bit);
  }
  Set(e.setting, value);
  // The group's other buttons are cleared and drawn again.
  for (int i = 0; i < cl::kElementCount; ++i) {
    const cl::ElementInfo& other = Info(i);
    // Comparing the bit as well keeps the two voice groups apart, though they have the same
    // setting.
    if (other.kind != Kind::kOption || other.setting != e.setting || other.bit != e.bit) continue;
    records_[static_cast<size_t>(i)].reserved0 = OptionSelected(i) ? 1 : 0;
    DrawElement(i, i == element ? kHover : kNormal);
  }
}

// Plays nothing when no name is remembered. A remembered mode of 1 is passed on as 2, any other as
// 0.
void CConfigMode::RestartMusic() {
  const SoundNames names = c_.sound.Remembered();
  if (!names.music.empty()) c_.sound.PlaySound(names.music_mode == 1 ? 2 : 0, names.music, "bgm", 0);
}

void CConfigMode::RestartAmbient() {
  const SoundNames names = c_.sound.Remembered();
  if (!names.ambient.empty()) c_.sound.PlaySound(names.ambient_mode == 1 ? 2 : 0, names.ambient, "env", 0);
}

// The mark is turned over first and the stored value taken from it. A character group's toggle
// sets the switch of each of its characters but stops no channel.
void CConfigMode::FlipToggle(int element) {
  ButtonRecord& r = records_[static_cast<size_t>(element)];
  r.reserved0 = r.reserved0 != 0 ? 0 : 1;
  const int32_t on = r.reserved0 != 0 ? 0 : 1;  // ticked is off
  const int setting = Info(element).setting;
  if (setting < 0) {
    for (const cl::Speaker& s : cl::kSpeakers)
      if (s.toggle == element) Set(Settings::kSpeakerOn + s.character, on);
  } else {
    Set(setting, on);
    // Off stops what plays and keeps its name; on plays the kept music or ambient loop again.
    if (setting == Settings::kMusicOn) {
      if (on) {
        RestartMusic();
      } else {
        c_.sound.StopChannel(kMusicChannel);
      }
    } else if (setting == Settings::kVoiceOn) {
      if (!on) c_.sound.StopChannel(kVoiceChannel);
    } else if (setting == Settings::kEffectsOn) {
      // Switching off stops both the ambient and the first effect channel, but only the ambient
      // sound is started again.
      if (on) {
        RestartAmbient();
      } else {
        c_.sound.StopChannel(kAmbientChannel);
        c_.sound.StopChannel(kFirstEffectChannel);
      }
    }
  }
  DrawElement(element, kHover);
}

// Changes only working_.face and the name box; the message font follows in ApplyOnClose(). With
// five faces, a step on from 4 gives 0 and a step back from 0 gives 4. From -1 the steps lead to 0
// and to 4. The index moves only once the name has been read.
void CConfigMode::StepFont(int direction) {
  const FontList* fonts = c_.text ? c_.text->Fonts() : nullptr;
  if (!fonts || fonts->count() == 0) return;
  // From the last face to the first and back; a face not in the list steps to either end.
  int index = font_index_ + direction;
  if (index < 0) index = fonts->count() - 1;
  if (index >= fonts->count()) index = 0;
  std::string face;
  if (!fonts->NameAt(index, face)) return;
  font_index_ = index;
  working_.face = face;
  DrawElement(cl::kFontBox, kNormal);
}

void CConfigMode::Reset() {
  if (asking_) return;  // a second question while one is up
  asking_ = true;
  // An answer of -1, also used when no callback is set, brings up the message box instead. 1 means
  // reset; any other answer leaves the settings alone.
  int answer = ask_reset_ ? ask_reset_() : -1;
  if (answer == -1 && running) {
    answer =
        c_.messages.Show(Caption::kConfirm, Sjis("初期化してもよろしいですか？"),
                         platform::BoxButtons::kOkCancel, platform::BoxIcon::kQuestion) == platform::kIdOk
            ? 1
            : 2;
  }
  asking_ = false;
  if (!running) return;  // the window was closed during the question
  if (answer == 1) {
    const Settings& defaults = Settings::Defaults();
    Settings& live = Live();
    // Both switches are read before the defaults overwrite them, so that sound already playing is
    // not started over further down.
    const bool music_was_on = live[Settings::kMusicOn] != 0;
    const bool effects_were_on = live[Settings::kEffectsOn] != 0;
    // Everything but the face and the opacity is live at once; those two wait for the close.
    const std::string face = live.face;
    const int32_t opacity = live[Settings::kWindowOpacity];
    // working_ takes all the defaults, face and opacity included, so the page shows them at once
    // and ApplyOnClose() finds them as differences to apply.
    working_ = defaults;
    live = defaults;
    live.face = face;
    live[Settings::kWindowOpacity] = opacity;
    c_.host.SetDisplayMode(defaults[Settings::kScreenMode]);
    c_.persist.display_mode = defaults[Settings::kScreenMode];
    SyncStoredCopies();
    ApplyText();
    ApplySound();
    if (defaults[Settings::kMusicOn] == 0) {
      c_.sound.StopChannel(kMusicChannel);
    } else if (!music_was_on) {
      RestartMusic();
    }
    if (defaults[Settings::kVoiceOn] == 0) c_.sound.StopChannel(kVoiceChannel);
    if (defaults[Settings::kEffectsOn] == 0) {
      c_.sound.StopChannel(kAmbientChannel);
      c_.sound.StopChannel(kFirstEffectChannel);
    } else if (!effects_were_on) {
      RestartAmbient();
    }
  }
  // Runs after a refusal too, which also draws the pressed reset button back to normal.
  ComposePage();
}

// Records a mode the window already has, so unlike Set() it does not call SetDisplayMode(). On
// page 2 the two buttons get their marks but DrawElement() skips them.
void CConfigMode::MarkScreenMode(int mode) {
  working_[Settings::kScreenMode] = mode;
  Live()[Settings::kScreenMode] = mode;
  c_.persist.display_mode = mode;
  for (int i : {cl::kWindowMode, cl::kFullScreen}) {
    records_[static_cast<size_t>(i)].reserved0 = OptionSelected(i) ? 1 : 0;
    if (!back_.empty()) DrawElement(i, i == hover_ ? kHover : kNormal);
  }
  PaintAll();
}

// Runs once the screen has ended, however it was left, and applies the two settings held back
// until now. Face and opacity go to the text part in one call, so a change to either sends both.
void CConfigMode::ApplyOnClose() {
  Settings& live = Live();
  const bool face_changed = !SameFaceName(working_.face, entry_.face);
  const bool opacity_changed = working_[Settings::kWindowOpacity] != c_.persist.window_opacity;
  if (face_changed || opacity_changed) {
    live.face = working_.face;
    live[Settings::kWindowOpacity] = working_[Settings::kWindowOpacity];
    c_.persist.window_opacity = working_[Settings::kWindowOpacity];
    if (c_.text) c_.text->ApplyMessageFont(working_.face, working_[Settings::kWindowOpacity]);
  }
  // The system file keeps what the player changed.
  if (working_.values != entry_.values || working_.face != entry_.face) {
    SyncStoredCopies();
    c_.persist.SaveSystemFile();
  }
}

}  // namespace nem
