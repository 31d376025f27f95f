// The status screen.
#include "screens/stigma_mode.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <new>
#include <utility>
#include <variant>

#include "graphics/blit.h"
#include "graphics/graphics.h"
#include "platform/sjis.h"
#include "resource/resources.h"
#include "script/script_engine.h"

namespace nem {

namespace {

namespace sl = stigma_layout;
constexpr size_t kScreenBytes = size_t{1280} * 720 * 4;
constexpr size_t kMaskValues = size_t{sl::kMaskWidth} * sl::kMaskHeight;
enum { kNormal, kHover, kPressed };

// Where each character's part of the change sequence starts; the next entry is where it ends.
constexpr int kPause = 10;
constexpr int kRangeStart[] = {10, 40, 70, 100, 130, 160};
// At this step the change sequence is over: ChangeStep does nothing more, and from here on the
// back button lights up and can be pressed.
constexpr int kWaiting = 160;

// Copies all rows in one block from row 0, so both buffers must be 1280 by 720 at four bytes a
// pixel with no gap between rows.
void CopyScreen(const CBuffer& from, CBuffer& to) {
  std::memcpy(to.Row(0), from.Row(0), kScreenBytes);
}

int32_t Saturate(int64_t v) {
  return static_cast<int32_t>(std::clamp<int64_t>(v, INT32_MIN, INT32_MAX));
}

}  // namespace

// The doubling finishes the fade halfway through its range: c = 101 gives 2 * 17 = 34, c = 115
// gives 2 * 256 = 512, and later steps stay clamped there, so the finished picture holds until
// step 130.
int32_t CStigmaMode::MaskFadeLevel(int c) {
  return std::clamp(2 * ((c - 100) * 512 / 30), 1, 512);
}

// Same shape as MaskFadeLevel with 256 as full: c = 131 gives 2 * 8 = 16, c = 145 reaches 256, and
// the remaining steps up to 159 hold it.
int32_t CStigmaMode::OpacityFadeLevel(int c) {
  return std::clamp(2 * ((c - 130) * 256 / 30), 1, 256);
}

// Dark mask values turn to the new picture first and bright ones last, as f rises from 1 to 512.
// The mask is read with the common width of the three pictures as its row length, so it must be
// exactly that wide. When it is too short, `out` is left untouched.
void CStigmaMode::MaskMix(const CBuffer& old_picture, const CBuffer& new_picture,
                          std::span<const uint8_t> mask, int32_t f, CBuffer& out) {
  const int32_t width = std::min({old_picture.width(), new_picture.width(), out.width()});
  const int32_t height = std::min({old_picture.height(), new_picture.height(), out.height()});
  if (width <= 0 || height <= 0 || mask.size() < static_cast<size_t>(width) * height) return;
  // The weight depends only on the mask value: one small table per step.
  std::array<int32_t, 256> weight{};
  // The weight is the old picture's share out of 128. At f = 256 a mask value of 0 gives 0 (all
  // new) and 255 gives 127 (nearly all old); at f = 512 even 255 gives (255 - 256) >> 1 = -1,
  // clamped to 0, so no trace of the old picture remains.
  for (int m = 0; m < 256; ++m) weight[static_cast<size_t>(m)] = std::clamp((m + 256 - f) >> 1, 0, 128);
  for (int32_t y = 0; y < height; ++y) {
    const uint8_t* o = old_picture.Row(y);
    const uint8_t* n = new_picture.Row(y);
    uint8_t* d = out.Row(y);
    const uint8_t* m = mask.data() + static_cast<size_t>(y) * width;
    for (int32_t x = 0; x < width; ++x, o += 4, n += 4, d += 4) {
      const int32_t w = weight[m[x]];
      // Blends three bytes of each pixel and leaves the fourth in `out` as it was. With old 100,
      // new 200 and weight 64 the result is 200 + ((-100 * 64) >> 7) = 150.
      for (int b = 0; b < 3; ++b) d[b] = static_cast<uint8_t>(n[b] + (((o[b] - n[b]) * w) >> 7));
    }
  }
}

int CStigmaMode::Execute(int presentation) {
  if (close_seen == 1) return -1;
  c_.host.AddHook(*this);
  result = -1;
  started_ = false;
  // Must come before the first write to the front buffer, because it also saves the front picture
  // into secondary_, which is put back at the end. A failure may leave some surfaces created,
  // hence the release here.
  if (!CreateSurfaces(presentation)) {
    ReleaseSurfaces();
    c_.host.RemoveHook(*this);
    return -1;
  }
  const int in_frame = c_.flags.in_frame;
  c_.flags.in_frame = 0;
  // The screen opens over the game's picture without its text.
  CopyScreen(std::as_const(c_.graphics.screens).window().buffer(), Front());
  result = 0;
  PaintAll();
  Start();
  started_ = true;
  // Runs however the screen ended, so leaving before the gauges finished changing still stores the
  // new levels.
  WriteBackLevels();
  CopyScreen(secondary_, Front());
  // The game's picture goes back to the window also when the screen failed or was not shown.
  const int kept = result;
  // The result is set to 0 just for this paint and restored afterwards, so the caller still
  // receives a -1 from Enter.
  result = 0;
  PaintAll();
  result = kept;
  ReleaseSurfaces();
  c_.host.RemoveHook(*this);
  c_.flags.in_frame = in_frame;
  running = 0;
  return result;
}

bool CStigmaMode::CreateSurfaces(int presentation) {
  // Presentation 0 opens and closes without fades, 1 fades and works its levels out from the
  // parts, and any other value is treated as 2, which fades but takes the levels as stored.
  presentation_ = presentation == 0 || presentation == 1 ? presentation : 2;
  if (!CreateSurface(secondary_, 1280, 720, "m_SecondaryDIB")) return false;
  CopyScreen(Front(), secondary_);
  if (!CreateSurface(back_, 1280, 720, "Back Surface") ||
      !CreateSurface(chip_, sl::kSheetWidth, sl::kSheetHeight, "Chip Surface"))
    return false;
  try {
    mask_.assign(kMaskValues, 0);
  } catch (const std::bad_alloc&) {
    c_.messages.Show(Caption::kMessage, Sjis("Mask Surface の作成に失敗しました。"));
    return false;
  }
  return CreateSurface(base_, 1280, 720, "Base Surface") &&
         CreateSurface(backup_, 1280, 720, "Backup Surface");
}

void CStigmaMode::ReleaseSurfaces() {
  secondary_.Release();
  back_.Release();
  chip_.Release();
  base_.Release();
  backup_.Release();
  mask_ = {};
  effect_ = {};
}

// A variable that is missing or holds something other than an integer reads as 0.
int32_t CStigmaMode::ReadInteger(std::string_view name) const {
  const auto value = c_.graphics.script.FindScriptValue(name, c_.graphics.script.vars);
  const int32_t* i = std::get_if<int32_t>(&value);
  return i ? *i : 0;
}

void CStigmaMode::ReadLevels() {
  for (int c = 0; c < sl::kCharacters; ++c) {
    const sl::Variables& v = sl::kVariables[static_cast<size_t>(c)];
    level_[static_cast<size_t>(c)] = ReadInteger(v.level);
    previous_[static_cast<size_t>(c)] = ReadInteger(v.previous);
  }
  if (presentation_ != 1) return;
  // Presentation 1 works the levels out from the parts: each heroine's five parts, the fourth
  // as the heroines' total, the fifth's one part.
  for (int c : {0, 1, 2, sl::kFifth}) {
    int64_t sum = 0;
    for (const char* part : sl::kVariables[static_cast<size_t>(c)].parts)
      if (part) sum += ReadInteger(part);
    // Summed in 64 bits and clamped, so large script values cannot wrap round. Parts of 1, 0, 1, 0
    // and 1 give level 3.
    level_[static_cast<size_t>(c)] = Saturate(sum);
  }
  // Has to follow the loop, since it adds up the three heroine levels just worked out.
  level_[sl::kFourth] = Saturate(int64_t{level_[0]} + level_[1] + level_[2]);
}

// Stores the current level as the previous one too, so the next showing finds no change unless the
// script moves a level in between.
void CStigmaMode::WriteBackLevels() {
  ScriptEngine& script = c_.graphics.script;
  for (int c = 0; c < sl::kCharacters; ++c) {
    const sl::Variables& v = sl::kVariables[static_cast<size_t>(c)];
    script.SetScriptInteger(v.level, level_[static_cast<size_t>(c)]);
    script.SetScriptInteger(v.previous, level_[static_cast<size_t>(c)]);
  }
}

// A loose file in the grp folder takes precedence over the archive member of the same name; the
// result is empty when neither can be read.
std::optional<std::vector<uint8_t>> CStigmaMode::ReadScreenFile(std::string_view file_name) const {
  Resources& res = c_.graphics.resources;
  std::optional<std::vector<uint8_t>> bytes;
  if (auto path = res.SafeJoin(res.game_folder() + "grp", file_name)) bytes = res.ReadLoose(*path);
  if (!bytes) bytes = res.ReadMember(kArcGrp, file_name);
  return bytes;
}

bool CStigmaMode::LoadMask() {
  const auto bytes = ReadScreenFile(sl::kMask);
  if (!bytes) return false;
  // The values are read in file order after the header; a file too short to cover the whole
  // screen would leave part of the mask undefined, so it is refused with a message.
  if (bytes->size() < sl::kMaskHeaderBytes + kMaskValues) {
    char size[64];
    std::snprintf(size, sizeof size, "%zu", bytes->size());
    c_.messages.Show(Caption::kMessage, Sjis(std::string(sl::kMask) + " の大きさが正しくありません（" + size +
                                             " バイト）。1280×720 のマスクが必要です。"));
    return false;
  }
  return CopyMaskValues(*bytes, mask_) == kMaskValues;
}

bool CStigmaMode::LoadEffect() {
  const auto bytes = ReadScreenFile(sl::kEffect);
  if (!bytes) return false;
  auto decoded = DecodePicture(*bytes);
  // At least one whole frame must be present, because HeroineStep uses frame 0 in each step it
  // draws, whatever the current frame is.
  if (!decoded || decoded->width <= 0 || decoded->height <= 0 ||
      decoded->pixels.size() < static_cast<size_t>(decoded->width) * decoded->height)
    return false;
  effect_ = std::move(*decoded);
  return true;
}

void CStigmaMode::Enter() {
  running = 1;
  result = 0;
  hover_ = previous_hover_ = kNoElement;
  state_ = kOpening;
  step_ = 0;
  effect_pos_ = effect_record_ = effect_frame_ = 0;
  effect_gauge_drawn_ = false;
  ReadLevels();
  // Presentation 1 ends at once with -1, before loading any picture, when neither the fourth nor
  // the fifth level moved. Heroines going from 2, 1, 0 to 1, 2, 0 keep the total at 3 and so do
  // not open the screen by themselves.
  if (presentation_ == 1 && previous_[sl::kFourth] == level_[sl::kFourth] &&
      previous_[sl::kFifth] == level_[sl::kFifth]) {
    result = -1;
    running = 0;
    return;
  }
  game_end_ = ReadInteger(sl::kGameEnd);
  char background[32];
  std::snprintf(background, sizeof background, sl::kBackground, game_end_ != 0 ? 1 : 0);
  if (!LoadScreenPicture(background, back_) || !LoadScreenPicture(sl::kChipSheet, chip_) || !LoadMask() ||
      !LoadEffect()) {
    result = -1;
    running = 0;
  }
}

void CStigmaMode::DrawGauge(CBuffer& target, int character, int32_t level) {
  const sl::Gauge& g = sl::kGauges[static_cast<size_t>(character)];
  // The clean background goes down first, because the gauge picture is alpha blended and the old
  // level would otherwise show through it. back_ must therefore stay free of gauges.
  BlitCopy(back_, target, g.x, g.y, g.width, g.height, g.x, g.y);
  if (level < 0 || level >= g.levels) return;  // no picture: the background shows
  const ButtonRecord& r = sl::kRecords[static_cast<size_t>(g.first_element + level)];
  BlitAlpha(chip_, target, r.x, r.y, r.width, r.height, r.normal_x, r.normal_y);
}

void CStigmaMode::Compose(CBuffer& target, bool show_levels) {
  CopyScreen(back_, target);
  const auto& shown = show_levels ? level_ : previous_;
  for (int c = 0; c < sl::kCharacters; ++c) {
    // Leaving the loop is enough because the fifth character is the last one.
    if (c == sl::kFifth && game_end_ == 0) break;
    DrawGauge(target, c, shown[static_cast<size_t>(c)]);
  }
  const ButtonRecord& b = sl::kRecords[sl::kBackButton];
  BlitAlpha(chip_, target, b.x, b.y, b.width, b.height, b.normal_x, b.normal_y);
}

// Draws straight to the front buffer without painting the window; the callers follow with
// PaintAll.
void CStigmaMode::DrawButton(int element, int state) {
  if (element != sl::kBackButton) return;
  const ButtonRecord& r = sl::kRecords[sl::kBackButton];
  CBuffer& front = Front();
  BlitCopy(back_, front, r.x, r.y, r.width, r.height, r.x, r.y);
  const int32_t sx = state == kPressed ? r.pressed_x : state == kHover ? r.hover_x : r.normal_x;
  const int32_t sy = state == kPressed ? r.pressed_y : state == kHover ? r.hover_y : r.normal_y;
  BlitAlpha(chip_, front, r.x, r.y, r.width, r.height, sx, sy);
}

// Each step scales backup_ into the front buffer, so brightness never compounds from step to step.
// Upwards it uses table rows 32, 64 ... 224, downwards the reverse; neither end is full brightness
// or black, so the callers draw the last picture themselves. False means Pump ended the wait; a
// skipped or disabled fade returns true so that the last picture still appears.
bool CStigmaMode::FadeSteps(bool up) {
  if (c_.persist.no_fade) return true;
  const uint8_t* rows = c_.host.ScaleRows();
  for (int i = 1; i <= 7; ++i) {
    const int k = up ? i : 8 - i;
    if (!Pump()) return false;
    const uint32_t noted = c_.loop.Ticks();
    const uint8_t* scale = rows + static_cast<size_t>(32 * k) * 256;
    const uint8_t* s = backup_.Row(0);
    uint8_t* d = Front().Row(0);
    for (size_t b = 0; b < kScreenBytes; ++b) d[b] = scale[s[b]];
    PaintAll();
    while (c_.loop.Ticks() - noted < 33) {
      if (!Pump()) return false;
    }
    Held(ModeInput::kDecide);  // keeps the pointer fresh
    if (Held(ModeInput::kSkip)) break;
  }
  return true;
}

bool CStigmaMode::FadeFromBlack() {
  if (!FadeSteps(true)) return false;
  CopyScreen(backup_, Front());
  PaintAll();
  // base_ becomes the picture that the gauge changes are drawn into and restored from.
  CopyScreen(backup_, base_);
  return true;
}

void CStigmaMode::FadeToBlack() {
  CopyScreen(Front(), backup_);
  if (!FadeSteps(false)) return;
  std::memset(Front().Row(0), 0, kScreenBytes);
  PaintAll();
}

// Opening shows the previous levels, so that the change can be seen; showing runs the change
// sequence; leaving draws the final picture or fades out, then stops the screen. If the opening
// fade is broken off, the state stays at opening.
void CStigmaMode::Frame() {
  switch (state_) {
    case kOpening:
      if (presentation_ == 0) {
        Compose(Front(), false);
        PaintAll();
        CopyScreen(Front(), base_);
      } else {
        Compose(backup_, false);
        if (!FadeFromBlack()) return;
      }
      state_ = kShowing;
      step_ = 0;
      last_step_ = c_.loop.Ticks();
      break;
    case kShowing:
      // The sequence advances at most once per 33 ticks, while the pointer is followed on every
      // call.
      if (const uint32_t now = c_.loop.Ticks(); now - last_step_ > 33) {
        last_step_ = now;
        UpdateHover();
        ChangeStep();
      } else {
        UpdateHover();
      }
      break;
    default:
      if (presentation_ == 0) {
        Compose(Front(), true);
        PaintAll();
      } else {
        FadeToBlack();
      }
      running = 0;
      break;
  }
}

void CStigmaMode::UpdateHover() {
  hover_ = HitTest(sl::kRecords, sl::kBackButton, sl::kBackButton, pointer);
  // While the gauges still move the button is not drawn lit; it lights up once they are done.
  if (hover_ == previous_hover_ || step_ < kWaiting) return;
  if (previous_hover_ != kNoElement) DrawButton(previous_hover_, kNormal);
  if (hover_ != kNoElement) DrawButton(hover_, kHover);
  previous_hover_ = hover_;
  PaintAll();
}

// The count is the little-endian word at byte 2, limited to the two-byte entries that really
// follow the four-byte head. A table of 10 bytes holds 3 entries, so a stated count of 5 becomes
// 3.
uint16_t CStigmaMode::EffectEntries() const {
  const auto& t = effect_.anim_table;
  if (t.size() < 4) return 0;
  const size_t held = (t.size() - 4) / 2;
  return static_cast<uint16_t>(std::min<size_t>(ReadLe16(t.data() + 2), held));
}

uint16_t CStigmaMode::EffectEntry(uint16_t position) const {
  if (position >= EffectEntries()) return 0;
  return ReadLe16(effect_.anim_table.data() + 4 + 2 * size_t{position});
}

// Draws one effect frame per call and returns true once the effect has ended. The new gauge goes
// into base_ at position 20, the eleventh call, so it appears underneath the running effect.
bool CStigmaMode::HeroineStep(int heroine) {
  const int32_t lv = level_[static_cast<size_t>(heroine)];
  if (effect_pos_ == 20) {
    DrawGauge(base_, heroine, lv);
    effect_gauge_drawn_ = true;
  }
  CBuffer& front = Front();
  // Starting from base_ each time wipes the previous effect frame off the screen.
  CopyScreen(base_, front);
  const uint16_t frame = EffectEntry(effect_pos_);
  const int32_t w = effect_.width, h = effect_.height;
  // A frame the picture does not hold is not drawn.
  if (frame < effect_.frames) {
    const size_t plane = static_cast<size_t>(w) * h;
    CBuffer src, top;
    src.Wrap(w, 32, h, effect_.pixels.data() + plane * frame, &c_.loop.VectorFlag());
    top.Wrap(w, 32, h, effect_.pixels.data(), &c_.loop.VectorFlag());
    const sl::Point at = sl::kEffectAt[static_cast<size_t>(heroine)];
    BlitAddOverBase(src, top, front, at.x, at.y, w, h, 0, 0);
  }
  effect_frame_ = frame;
  // The position moves by two; the effect ends when it reaches the last entry. A table with an
  // even count never lands on it, so passing it ends the effect as well.
  const int n = EffectEntries();
  const int next = effect_pos_ + 2;
  // With 41 entries the last position drawn is 38, since 40 ends the effect. Tables of 21 entries
  // or fewer end before position 20, and an empty table ends on its first call.
  const bool ended = next >= n - 1;
  effect_pos_ = ended ? 0 : static_cast<uint16_t>(next);
  PaintAll();
  if (!ended) return false;
  effect_record_ = effect_frame_ = 0;
  // A short effect never reached the position where the new gauge is drawn: the heroine still
  // gets her new level.
  if (!effect_gauge_drawn_) {
    DrawGauge(base_, heroine, lv);
    CopyScreen(base_, front);
    PaintAll();
  }
  effect_gauge_drawn_ = false;
  return true;
}

void CStigmaMode::CrossFadeFourth(int c) {
  // The first step only prepares: backup_ keeps the picture with the old gauge and base_ gets the
  // new one. Steps 101 to 129 then mix the two, and base_ is ready for the fifth character.
  if (c == 100) {
    CopyScreen(base_, backup_);
    DrawGauge(base_, sl::kFourth, level_[sl::kFourth]);
    return;
  }
  MaskMix(backup_, base_, mask_, MaskFadeLevel(c), Front());
  PaintAll();
}

void CStigmaMode::CrossFadeFifth(int c) {
  if (c == 130) {
    CopyScreen(base_, backup_);
    DrawGauge(base_, sl::kFifth, level_[sl::kFifth]);
    return;
  }
  CBuffer& front = Front();
  // The old picture is laid down afresh before blending; blending over the last step's result
  // would make the fade run ahead of its level.
  CopyScreen(backup_, front);
  BlitOpacity(base_, front, 0, 0, 1280, 720, 0, 0, OpacityFadeLevel(c));
  PaintAll();
}

// If only the second heroine and the fourth level changed, step_ counts 0 to 10, jumps to 40,
// stays there while the effect plays, jumps to 70 and 100, counts through the fade to 130 and
// jumps to 160.
void CStigmaMode::ChangeStep() {
  const int c = step_;
  if (c < kPause) {
    step_ = c + 1;
    return;
  }
  // Also keeps the search below inside kRangeStart, whose last entry is 160.
  if (c >= kWaiting) return;
  int who = 0;
  while (c >= kRangeStart[who + 1]) ++who;
  const int end = kRangeStart[who + 1];
  const bool unchanged = previous_[static_cast<size_t>(who)] == level_[static_cast<size_t>(who)] ||
                         (who == sl::kFifth && game_end_ == 0);
  if (c == kRangeStart[who] && unchanged) {
    step_ = end;
    return;
  }
  if (who < sl::kFourth) {
    // step_ stays at the start of the heroine's range until her effect ends, so the effect table,
    // not the 30 steps of the range, sets its length.
    if (HeroineStep(who)) step_ = end;
    return;
  }
  if (who == sl::kFourth) {
    CrossFadeFourth(c);
  } else {
    CrossFadeFifth(c);
  }
  step_ = c + 1;
}

void CStigmaMode::OnDecide() {
  // A press during the change sequence is used up here and neither shortens it nor leaves the
  // screen.
  if (step_ < kWaiting) {
    WaitRelease(ModeInput::kDecide);
    return;
  }
  if (hover_ == sl::kBackButton) {
    DrawButton(hover_, kPressed);
    PaintAll();
    if (!WaitRelease(ModeInput::kDecide)) return;
    // Only marks the screen as leaving; the closing picture or fade comes from the next call of
    // Frame.
    state_ = kLeaving;
  }
  PaintAll();
  WaitRelease(ModeInput::kDecide);
}

// Unlike OnDecide this does not check step_, so it can leave in the middle of the change sequence.
void CStigmaMode::OnCancel() {
  if (!WaitRelease(ModeInput::kCancel)) return;
  state_ = kLeaving;
  WaitRelease(ModeInput::kCancel);
}

}  // namespace nem
