// The music room.
#include "screens/bgm_mode.h"

#include <cstring>
#include <utility>

#include "graphics/blit.h"
#include "graphics/graphics.h"
#include "platform/sjis.h"
#include "screens/bgm_layout.h"
#include "screens/black_fade.h"
#include "script/script_engine.h"

namespace nem {

namespace {

namespace bl = bgm_layout;
constexpr size_t kScreenBytes = size_t{1280} * 720 * 4;
constexpr int kMusicChannel = 0, kVoiceChannel = 2;

const CBuffer& WindowScreen(Graphics& g) {
  return std::as_const(g.screens).window().buffer();
}

}  // namespace

int CBGMMode::Execute() {
  if (close_seen == 1) return -1;
  c_.host.AddHook(*this);
  c_.sound.StopChannel(kVoiceChannel);
  // The room opens over the game's pictures without the text of its windows.
  result = 0;
  std::memcpy(Front().Row(0), WindowScreen(c_.graphics).Row(0), kScreenBytes);
  PaintAll();
  result = -1;
  const bool made = CreateSurface(back_, 1280, 720, "Back Surface") &&
                    CreateSurface(chip_, bl::kControlWidth, bl::kControlHeight, "Chip Surface") &&
                    CreateSurface(titles_, bl::kTitleWidth, bl::kTitleHeight, Sjis("BGMボタン Surface")) &&
                    CreateSurface(backup_, 1280, 720, "Backup Surface");
  if (made) {
    const int in_frame = c_.flags.in_frame;
    c_.flags.in_frame = 0;
    Start();
    RestoreGameMusic();  // when the room ended otherwise than by its back button (a close request)
    c_.flags.in_frame = in_frame;
  }
  Release();
  std::memcpy(Front().Row(0), WindowScreen(c_.graphics).Row(0), kScreenBytes);
  PaintAll();
  c_.host.RemoveHook(*this);
  running = 0;
  return made ? result : -1;
}

void CBGMMode::Release() {
  back_.Release();
  chip_.Release();
  titles_.Release();
  backup_.Release();
}

bool CBGMMode::LoadSheet(const char* name, CBuffer& out) {
  const auto sheet = c_.graphics.images.LoadOverlayPicture(name);
  if (!sheet || sheet->width != out.width() || sheet->height != out.height()) return false;
  for (int32_t y = 0; y < out.height(); ++y)
    std::memcpy(out.Row(y), sheet->pixels.data() + static_cast<size_t>(y) * out.width(),
                static_cast<size_t>(out.width()) * 4);
  return true;
}

void CBGMMode::Enter() {
  hover_ = previous_ = playing_track_ = kNoElement;
  running = 1;
  result = 0;
  mode_ = kPlayOnce;
  started_ = looping_ = music_taken_ = false;
  if (!LoadScreenPicture(bl::kBackground, back_) || !LoadSheet(bl::kControlSheet, chip_) ||
      !LoadSheet(bl::kTitleSheet, titles_)) {
    result = -1;
    running = 0;
    return;
  }
  // The game's music is the name the script last gave `bgmon` (a number names no music).
  game_music_.clear();
  if (const VarRecord* bgm = c_.graphics.script.vars.Find("bgm"); bgm && bgm->type == '$')
    game_music_ = bgm->s;
  if (!FadeToBlack(*this, c_)) return;
  c_.sound.StopChannel(kMusicChannel);
  music_taken_ = true;
  std::memcpy(backup_.Row(0), back_.Row(0), kScreenBytes);
  for (int e = bl::kFirstTrack; e <= bl::kLastTrack; ++e) DrawElement(e, kNormal, backup_);
  for (int e = bl::kContinuous; e <= bl::kBack; ++e) DrawElement(e, kNormal, backup_);
  FadeFromBlack(*this, c_, backup_);
}

void CBGMMode::DrawElement(int element, int state, CBuffer& dst) {
  if (element < 0 || element >= static_cast<int>(bl::kRecords.size())) return;
  const ButtonRecord& r = bl::kRecords[static_cast<size_t>(element)];
  BlitCopy(back_, dst, r.x, r.y, r.width, r.height, r.x, r.y);
  const bool on = (element == bl::kContinuous && mode_ == kContinuous) ||
                  (element == bl::kRepeat && mode_ == kRepeat) ||
                  (element >= bl::kFirstTrack && element - bl::kFirstTrack == playing_track_);
  int32_t sx = r.normal_x, sy = r.normal_y;
  if (state == kPressed) {
    sx = r.pressed_x, sy = r.pressed_y;
  } else if (on) {
    sx = r.fourth_x, sy = r.fourth_y;
  } else if (state == kHover) {
    sx = r.hover_x, sy = r.hover_y;
  }
  BlitAlpha(element >= bl::kFirstTrack ? titles_ : chip_, dst, r.x, r.y, r.width, r.height, sx, sy);
}

void CBGMMode::Redraw(int element) {
  DrawElement(element, element == hover_ ? kHover : kNormal, Front());
}

void CBGMMode::RedrawAll() {
  for (int e = 0; e < static_cast<int>(bl::kRecords.size()); ++e) Redraw(e);
  PaintAll();
}

void CBGMMode::PlayTrack(int track) {
  const int old = playing_track_;
  playing_track_ = track;
  started_ = c_.sound.PlaySound(0, bl::kTracks[static_cast<size_t>(track)], "bgm", 0);
  if (started_) {
    // Started looping; it plays once unless repeat is on.
    looping_ = mode_ == kRepeat;
    c_.sound.SetMusicLoop(looping_);
  } else if (c_.sound.MusicSwitchOn()) {
    // The piece could not start (the sound part has said why): nothing plays, and continuous
    // play does not run through the other tracks at once.
    playing_track_ = kNoElement;
  }
  if (old != kNoElement) Redraw(bl::kFirstTrack + old);
  Redraw(bl::kFirstTrack + track);
}

void CBGMMode::StopTrack() {
  c_.sound.StopChannel(kMusicChannel);
  started_ = false;
  const int old = playing_track_;
  playing_track_ = kNoElement;
  if (old != kNoElement) Redraw(bl::kFirstTrack + old);
}

void CBGMMode::UpdateHover() {
  const int hit = HitTest(bl::kRecords, 0, bl::kLastTrack, pointer);
  if (hit == hover_) return;
  hover_ = hit;
  if (previous_ != kNoElement) Redraw(previous_);
  if (hover_ != kNoElement) Redraw(hover_);
  previous_ = hover_;
  PaintAll();
}

void CBGMMode::Frame() {
  UpdateHover();
  // The player's music switch is off: nothing may play here either.
  if (playing_track_ != kNoElement && !c_.sound.MusicSwitchOn()) {
    c_.sound.StopChannel(kMusicChannel);
    playing_track_ = kNoElement;
    started_ = false;
    mode_ = kPlayOnce;
    RedrawAll();
    return;
  }
  if (!started_) return;
  if (const bool loop = mode_ == kRepeat; loop != looping_) {
    c_.sound.SetMusicLoop(loop);
    looping_ = loop;
  }
  if (c_.sound.MusicPlaying()) return;
  // The piece has played out.
  if (mode_ == kContinuous) {
    PlayTrack((playing_track_ + 1) % bl::kTrackCount);
  } else if (mode_ == kRepeat) {
    PlayTrack(playing_track_);  // it ended before repeat was turned on: it starts again
  } else {
    StopTrack();
  }
  PaintAll();
}

void CBGMMode::OnDecide() {
  // A click moves the pointer and presses at once: the element is the one under it now.
  UpdateHover();
  const int pressed = hover_;
  if (pressed == kNoElement) {
    WaitRelease(ModeInput::kDecide);
    return;
  }
  DrawElement(pressed, kPressed, Front());
  PaintAll();
  if (!WaitRelease(ModeInput::kDecide)) return;
  switch (pressed) {
    case bl::kContinuous:
    case bl::kRepeat: {
      const int mode = pressed == bl::kContinuous ? kContinuous : kRepeat;
      mode_ = mode_ == mode ? kPlayOnce : mode;
      Redraw(bl::kContinuous);
      Redraw(bl::kRepeat);
      break;
    }
    case bl::kStop:
      StopTrack();
      break;
    case bl::kBack:
      Leave();
      return;
    default:
      PlayTrack(pressed - bl::kFirstTrack);
      break;
  }
  Redraw(pressed);
  PaintAll();
}

void CBGMMode::OnCancel() {
  if (!WaitRelease(ModeInput::kCancel)) return;
  Leave();
}

void CBGMMode::RestoreGameMusic() {
  if (!music_taken_) return;
  music_taken_ = false;
  // What the room played is forgotten (a save made later must not name it); the game's own
  // music starts again.
  c_.sound.StopChannel(kMusicChannel);
  c_.sound.MusicOff(true, 0, false);
  if (!game_music_.empty()) c_.sound.PlaySound(0, game_music_, "bgm", 0);
  started_ = false;
  playing_track_ = kNoElement;
}

void CBGMMode::Leave() {
  if (!FadeToBlack(*this, c_)) return;
  RestoreGameMusic();
  FadeFromBlack(*this, c_, WindowScreen(c_.graphics));
  running = 0;
}

void CBGMMode::Navigate(ModeInput key) {
  if (!WaitRelease(key)) return;
  const int h = hover_;
  const bool control = h >= bl::kContinuous && h <= bl::kBack;
  const bool track = h >= bl::kFirstTrack && h <= bl::kLastTrack;
  int target = bl::kFirstTrack;  // from nowhere every key goes to the first track
  switch (key) {
    case ModeInput::kUp:
      if (control || track) target = h == bl::kContinuous || h == bl::kFirstTrack ? -1 : h - 1;
      break;
    case ModeInput::kDown:
      if (control || track) target = h == bl::kBack || h == bl::kLastTrack ? -1 : h + 1;
      break;
    case ModeInput::kLeft:
      if (control) target = -1;
      if (track) target = bl::kContinuous;
      break;
    case ModeInput::kRight:
      if (track) target = -1;
      break;
    default:
      return;
  }
  if (target >= 0) WarpTo(bl::kRecords[static_cast<size_t>(target)]);
}

}  // namespace nem
