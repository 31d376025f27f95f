// The brand logo.
#include "screens/logo_mode.h"

#include <cstring>

#include "graphics/graphics.h"

namespace nem {

namespace {
// Plays the start-up logo as one straight sequence inside Enter: picture, fade in, voice, hold,
// fade out, then a second picture with its own fade in and hold. The fades go through Step, which
// scales a whole screen by one table row and keeps the message pump going. FadeFromBlack,
// FadeToBlack and Hold tell Enter by their return value whether to go on. After the second hold
// running normally stays set, and Frame, OnDecide or OnSkipKey does the last fade.
constexpr size_t kScreenBytes = size_t{1280} * 720 * 4;
}

int CBlandLogo::Execute() {
  if (close_seen == 1) return -1;
  c_.host.AddHook(*this);
  // Stays the answer when the back surface cannot be made; otherwise Enter replaces it.
  result = -1;
  CBuffer& front = Front();
  if (secondary_.Create(CBuffer::kMemory, 720, 1280, nullptr) == CBuffer::kOk)
    std::memcpy(secondary_.Row(0), front.Row(0), kScreenBytes);
  if (CreateSurface(back_, 1280, 720, "Back Surface")) {
    const int in_frame = c_.flags.in_frame;
    c_.flags.in_frame = 0;
    Start();
    c_.sound.StopChannel(ISoundSystem::kSystemVoiceChannel);
    c_.flags.in_frame = in_frame;
  }
  back_.Release();
  secondary_.Release();
  c_.host.RemoveHook(*this);
  running = 0;
  return result;
}

bool CBlandLogo::Step(const CBuffer& source, int row) {
  // Each table row has 256 entries, one for each byte value: in row 8 a byte of 200 is looked up
  // at offset 2248. The fourth byte of a pixel is scaled like the others.
  const uint8_t* scale = c_.host.ScaleRows() + static_cast<size_t>(row) * 256;
  const uint8_t* s = source.Row(0);
  uint8_t* d = Front().Row(0);
  for (size_t i = 0; i < kScreenBytes; ++i) d[i] = scale[s[i]];
  PaintAll();
  const uint32_t noted = c_.loop.Ticks();
  do {
    if (!Pump()) return false;
  } while (c_.loop.Ticks() - noted < 15);
  return true;
}

bool CBlandLogo::FadeFromBlack() {
  for (int step = 1; step <= 31; ++step) {
    if (Held(ModeInput::kSkip)) break;
    if (Held(ModeInput::kCancel)) {
      running = 0;
      return false;
    }
    if (!Step(back_, step * 8)) return false;
  }
  std::memcpy(Front().Row(0), back_.Row(0), kScreenBytes);
  PaintAll();
  return true;
}

bool CBlandLogo::FadeToBlack() {
  // Each step scales this untouched copy; scaling the front screen in place would darken already
  // darkened pixels again. Without the copy the screen goes straight to black.
  CBuffer from;
  if (from.Create(CBuffer::kMemory, 720, 1280, nullptr) == CBuffer::kOk) {
    std::memcpy(from.Row(0), Front().Row(0), kScreenBytes);
    for (int row = 240; row >= 16; row -= 16) {
      if (Held(ModeInput::kSkip)) break;
      if (Held(ModeInput::kCancel)) {
        running = 0;
        break;
      }
      if (!Step(from, row)) break;
    }
  }
  std::memset(Front().Row(0), 0, kScreenBytes);
  PaintAll();
  return running != 0;
}

int CBlandLogo::Hold(bool until_voice_ends) {
  uint32_t noted = c_.loop.Ticks();
  while (c_.loop.Ticks() - noted < 1000) {
    if (!Pump()) return -1;
    // A click or decide key ends the hold as the skip input does: the player asked to go on.
    if (Held(ModeInput::kSkip) || Held(ModeInput::kDecide)) return 0;
    if (Held(ModeInput::kCancel)) return 1;
    // Restarts the second while the voice is heard, so a voice of 3 s holds the picture for about
    // 4 s.
    if (until_voice_ends && c_.sound.SystemVoicePlaying()) noted = c_.loop.Ticks();
  }
  return 0;
}

void CBlandLogo::Enter() {
  running = 1;
  result = 0;
  if (!LoadScreenPicture("ld_logo.bmp", back_)) {
    result = -1;
    running = 0;
    return;
  }
  if (!FadeFromBlack()) return;
  PlaySystemVoice("aa_sys00");
  switch (Hold(true)) {
    case -1:
      return;
    case 1:
      running = 0;
      return;
    default:
      break;
  }
  if (!FadeToBlack()) return;
  if (!LoadScreenPicture("ld_logo2.bmp", back_)) {
    result = -1;
    running = 0;
    return;
  }
  if (!FadeFromBlack()) return;
  // The second picture stays up to a second; Frame then ends the screen with its fade out.
  if (Hold(false) == 1) running = 0;
}

void CBlandLogo::Frame() {
  if (!c_.sound.SystemVoicePlaying()) {
    OnDecide();
    return;
  }
  if (Held(ModeInput::kCancel)) {
    c_.sound.StopChannel(ISoundSystem::kSystemVoiceChannel);
    running = 0;
  }
}

void CBlandLogo::OnDecide() {
  if (!WaitRelease(ModeInput::kDecide)) return;
  c_.sound.StopChannel(ISoundSystem::kSystemVoiceChannel);
  FadeToBlack();
  running = 0;
}

// Unlike OnDecide this does not wait for the release, so with skip still held the fade jumps
// straight to black.
void CBlandLogo::OnSkipKey() {
  c_.sound.StopChannel(ISoundSystem::kSystemVoiceChannel);
  FadeToBlack();
  running = 0;
}

}  // namespace nem
