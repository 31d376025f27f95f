// The yes/no box.
#include "screens/msg_mode.h"

#include <algorithm>
#include <cstring>

#include "graphics/blit.h"
#include "graphics/graphics.h"
#include "screens/msg_layout.h"

namespace nem {

namespace {

namespace ml = msg_layout;
// Asks a yes/no question over the current screen and answers 1 for Yes, 2 for No or cancel, and -1
// when a surface or the box sheet is not available. Execute makes the surfaces, runs the box and
// releases them. Enter composes the box over a darkened screen, or over the frame of a paused
// movie, and fades it in; Frame follows the pointer, and OnDecide and OnCancel set the answer and
// fade back to secondary_. secondary_tmp_ keeps the screen as it was before the box.
constexpr size_t kScreenBytes = size_t{1280} * 720 * 4;
enum { kNormal, kHover, kPressed };

// Copies in one run from the first row, so both buffers must be full 1280 x 720 screens.
void CopyScreen(const CBuffer& from, CBuffer& to) {
  std::memcpy(to.Row(0), from.Row(0), kScreenBytes);
}

// Each colour byte c becomes c - c * 128 / 256; alpha is kept.
void Darken(const CBuffer& from, CBuffer& to) {
  // The halving rounds the result up: 200 becomes 100, 255 becomes 128 and 1 stays 1.
  const uint8_t* s = from.Row(0);
  uint8_t* d = to.Row(0);
  for (size_t i = 0; i < kScreenBytes; ++i)
    d[i] = (i & 3) == 3 ? s[i] : static_cast<uint8_t>(s[i] - s[i] * 128 / 256);
}

}  // namespace

int CMsgMode::Execute(int kind, PausableMovie* movie) {
  if (close_seen == 1) return -1;
  // Keeps the kind a valid index into kQuestions: 7 becomes 3, -1 becomes 0.
  kind_ = std::clamp(kind, 0, 3);
  movie_ = movie;
  movie_paused_ = false;
  c_.host.AddHook(*this);
  result = -1;
  CBuffer& front = Front();
  // The chain stops at the first failure. The comma expression saves the front screen as soon as
  // secondary_ exists, before the box draws anything.
  const bool made = CreateSurface(secondary_, 1280, 720, "m_SecondaryDIB") &&
                    (CopyScreen(front, secondary_), CreateSurface(back_dib_, 1280, 720, "Back DIB")) &&
                    CreateSurface(secondary_tmp_, 1280, 720, "m_SecondaryDIB_tmp DIB") &&
                    CreateSurface(back_, 1280, 720, "Back Surface") &&
                    CreateSurface(yes_no_, ml::kSheetWidth, ml::kSheetHeight, "YesNo Surface");
  if (!made) {
    Release();
    c_.host.RemoveHook(*this);
    return -1;
  }
  const int in_frame = c_.flags.in_frame;
  c_.flags.in_frame = 0;
  Start();
  if (movie_ && movie_paused_) {
    movie_->ResumeMovie();
  } else {
    CopyScreen(secondary_tmp_, secondary_);
  }
  c_.sound.StopChannel(ISoundSystem::kSystemVoiceChannel);
  // Over a movie the screen goes back to what it showed when the box was asked for.
  if (movie_paused_) CopyScreen(secondary_tmp_, Front());
  Release();
  c_.host.RemoveHook(*this);
  c_.flags.in_frame = in_frame;
  running = 0;
  return result;
}

void CMsgMode::Release() {
  secondary_.Release();
  back_dib_.Release();
  secondary_tmp_.Release();
  back_.Release();
  yes_no_.Release();
}

void CMsgMode::Enter() {
  hover_ = previous_ = kNoElement;
  running = 1;
  result = 0;
  if (movie_ && movie_->MoviePlaying()) {
    movie_->PauseMovie();
    movie_paused_ = true;
    movie_->TakeMovieFrame(back_dib_);
    // The original screen must be saved before the next copy replaces secondary_ with the movie's
    // frame.
    CopyScreen(secondary_, secondary_tmp_);
    CopyScreen(back_dib_, secondary_);  // the box fades back to the movie's frame
    CopyScreen(back_dib_, back_);       // and sits on it undarkened
  } else {
    Darken(secondary_, back_dib_);
    CopyScreen(secondary_, secondary_tmp_);
    CopyScreen(back_dib_, back_);
  }
  const ml::Question& q = ml::kQuestions[static_cast<size_t>(kind_)];
  const auto sheet = c_.graphics.images.LoadOverlayPicture(q.sheet);
  // The row copy below relies on exactly this size; a smaller sheet would be read past its end.
  if (!sheet || sheet->width != ml::kSheetWidth || sheet->height != ml::kSheetHeight) {
    result = -1;
    running = 0;
    return;
  }
  for (int32_t y = 0; y < ml::kSheetHeight; ++y)
    std::memcpy(yes_no_.Row(y), sheet->pixels.data() + static_cast<size_t>(y) * ml::kSheetWidth,
                static_cast<size_t>(ml::kSheetWidth) * 4);
  if (kind_ != 1) PlaySystemVoice(q.voice);
  // back_ keeps the background without the box, while back_dib_ receives box and buttons and
  // becomes the finished picture.
  CopyScreen(back_, back_dib_);
  for (const ButtonRecord& r : ml::kRecords)
    BlitAlpha(yes_no_, back_dib_, r.x, r.y, r.width, r.height, r.normal_x, r.normal_y);
  FadeIn(back_dib_);
  GlideTo(ml::kRecords[ml::kYes]);
}

// Redraws one element in layers. back_dib_ already shows the button in its normal state, so the
// box's own pixels are laid over it before the picture for the new state. For Yes they come from
// (524 - 172, 386 - 126) = (352, 260) in the sheet, and the hover picture from (0, 456).
void CMsgMode::DrawElement(int element, int state) {
  if (element < 0 || element >= static_cast<int>(ml::kRecords.size())) return;
  const ButtonRecord& r = ml::kRecords[static_cast<size_t>(element)];
  const ButtonRecord& box = ml::kRecords[ml::kBox];
  CBuffer& front = Front();
  BlitCopy(back_dib_, front, r.x, r.y, r.width, r.height, r.x, r.y);
  if (element != ml::kBox) {
    BlitAlpha(yes_no_, front, r.x, r.y, r.width, r.height, r.x - box.x, r.y - box.y);
  }
  const int32_t sx = state == kPressed ? r.pressed_x : state == kHover ? r.hover_x : r.normal_x;
  const int32_t sy = state == kPressed ? r.pressed_y : state == kHover ? r.hover_y : r.normal_y;
  BlitAlpha(yes_no_, front, r.x, r.y, r.width, r.height, sx, sy);
}

void CMsgMode::Frame() {
  // Only Yes and No are tested, so the box itself is never a hit.
  const int hit = HitTest(ml::kRecords, ml::kYes, ml::kNo, pointer);
  if (hit == hover_) return;
  // The button left behind goes back to normal first, so that no two buttons show as hovered.
  if (previous_ != kNoElement) DrawElement(previous_, kNormal);
  hover_ = hit;
  if (hover_ != kNoElement) DrawElement(hover_, kHover);
  previous_ = hover_;
  PaintAll();
}

void CMsgMode::OnDecide() {
  if (hover_ != kNoElement) {
    DrawElement(hover_, kPressed);
    PaintAll();
  }
  if (!WaitRelease(ModeInput::kDecide)) return;
  // The pointer is tested again after the release: whoever presses a button and slides off both
  // before letting go has not answered.
  const int on = HitTest(ml::kRecords, ml::kYes, ml::kNo, pointer);
  if (on == ml::kYes) {
    result = 1;
    // The quit question speaks on Yes rather than when it opens, and the wait below lets that
    // voice finish.
    if (kind_ == 1) {
      PlaySystemVoice(ml::kQuitVoice);
    } else {
      c_.sound.StopChannel(ISoundSystem::kSystemVoiceChannel);
    }
  } else if (on == ml::kNo) {
    result = 2;
    if (kind_ != 1) c_.sound.StopChannel(ISoundSystem::kSystemVoiceChannel);
  } else {
    if (hover_ != kNoElement) {
      DrawElement(hover_, kHover);
      PaintAll();
    }
    WaitRelease(ModeInput::kDecide);
    return;
  }
  FadeOut(secondary_);
  // The box waits until the spoken answer has finished, and 100 ms more.
  uint32_t noted = c_.loop.Ticks();
  for (;;) {
    // Each look that finds the voice playing restarts the 100 ms: a voice ending 1500 ms in closes
    // the box at about 1600 ms.
    if (c_.sound.SystemVoicePlaying()) noted = c_.loop.Ticks();
    if (c_.loop.Ticks() - noted >= 100) break;
    if (!Pump()) return;
    // For the quit question a new decide press also cuts the voice short.
    if (Held(ModeInput::kSkip) || Held(ModeInput::kCancel) || (kind_ == 1 && Held(ModeInput::kDecide))) {
      running = 0;
      return;
    }
  }
  running = 0;
  // Pump answers false now that running is 0; the release is waited for directly.
  while (Held(ModeInput::kDecide) && c_.loop.PumpMessage()) {
  }
}

void CMsgMode::OnCancel() {
  if (!WaitRelease(ModeInput::kCancel)) return;
  // Cancel counts as No.
  result = 2;
  FadeOut(secondary_);
  running = 0;
  while (Held(ModeInput::kCancel) && c_.loop.PumpMessage()) {
  }
}

// The buttons stand side by side, so up and down only bring the pointer to No when it is on
// neither.
void CMsgMode::Navigate() {
  if (!WaitRelease(ModeInput::kUp) || !WaitRelease(ModeInput::kDown)) return;
  if (hover_ != ml::kYes && hover_ != ml::kNo) WarpTo(ml::kRecords[ml::kNo]);
}

// From No the pointer goes to Yes, from neither button to No, and on Yes it stays; there is no
// wrap-around. hover_ is left for Frame to update.
void CMsgMode::OnLeft() {
  if (!WaitRelease(ModeInput::kLeft)) return;
  if (hover_ == ml::kNo) {
    WarpTo(ml::kRecords[ml::kYes]);
  } else if (hover_ != ml::kYes) {
    WarpTo(ml::kRecords[ml::kNo]);
  }
}

void CMsgMode::OnRight() {
  if (!WaitRelease(ModeInput::kRight)) return;
  if (hover_ != ml::kNo) WarpTo(ml::kRecords[ml::kNo]);
}

}  // namespace nem
