// The system screens' frame loop, fades and shared helpers.
#include "screens/prog_mode.h"

#include <algorithm>
#include <cctype>
#include <cstring>

#include "graphics/graphics.h"
#include "graphics/image_format.h"
#include "platform/sjis.h"
#include "resource/resources.h"

namespace nem {

using platform::MsgType;

// Runs the modal loop that the system screens share and gives them fades, voices and picture
// loading. Start calls Enter and then Run, where each pass pumps a message, lets Frame draw and
// hands at most one held input to its handler. Drawing goes into the front screen, and Paint then
// copies it to the window, so pixels must be changed before painting. The loop lives on running
// and reports result; OnMessage, Pump and the handlers share both.
int HitTest(std::span<const ButtonRecord> records, int first, int last, platform::Point p) {
  last = std::min(last, static_cast<int>(records.size()) - 1);
  for (int i = std::max(first, 0); i <= last; ++i) {
    const ButtonRecord& r = records[static_cast<size_t>(i)];
    if (r.x <= p.x && p.x <= r.x + r.width && r.y <= p.y && p.y <= r.y + r.height) return i;
  }
  return kNoElement;
}

void MixScreens(const uint8_t* planes, int k, const CBuffer& to, const CBuffer& from, CBuffer& out) {
  // A plane holds 65536 bytes, one for each pair of values, and step k uses plane 64k: k = 2
  // starts at byte 128 * 65536 = 8388608. The table must therefore reach at least plane 192.
  const uint8_t* plane = planes + static_cast<size_t>(64 * k) * 65536;
  const int32_t rows = std::min({to.height(), from.height(), out.height()});
  const size_t bytes = static_cast<size_t>(std::min({to.width(), from.width(), out.width()})) * 4;
  for (int32_t y = 0; y < rows; ++y) {
    const uint8_t* t = to.Row(y);
    const uint8_t* f = from.Row(y);
    uint8_t* o = out.Row(y);
    // Equal bytes are kept as they are without the table. Otherwise the new value picks the row
    // and the old one the column: t = 2, f = 5 reads entry 517.
    for (size_t i = 0; i < bytes; ++i) o[i] = t[i] == f[i] ? t[i] : plane[t[i] * 256 + f[i]];
  }
}

intptr_t IProgMode::OnMessage(const platform::Message& message) {
  if (message.type == MsgType::kPaint) {
    PaintAll();
  } else if (message.type == MsgType::kClose) {
    // With result at -1 Paint does nothing more, so a closing screen no longer touches the window.
    result = -1;
    running = 0;
    close_seen = 1;
  }
  return 0;
}

int IProgMode::Start() {
  pointer = {0, 0};
  // Enter has to set running, or the first Pump ends Run at once and result is returned as Enter
  // left it.
  Enter();
  Run();
  return result;
}

CBuffer& IProgMode::Front() {
  return c_.graphics.screens.front().buffer();
}

void IProgMode::Paint(int32_t dx, int32_t dy, int32_t width, int32_t height, int32_t sx, int32_t sy) {
  if (result == -1 || width <= 0 || height <= 0) return;
  const VirtualScreen& front = std::as_const(c_.graphics.screens).front();
  // The window shows the picture at the same place it lies in the front screen.
  (void)sx;
  (void)sy;
  // Both corners are clamped, not the size, so a rectangle partly outside keeps just its visible
  // part: dx = -10 with width 50 presents columns 0 to 40.
  platform::Rect r{std::clamp(dx, 0, 1280), std::clamp(dy, 0, 720), std::clamp(dx + width, 0, 1280),
                   std::clamp(dy + height, 0, 720)};
  if (r.Empty()) return;
  c_.platform.display().Present(front.pixels(), VirtualScreen::kWidth, r);
}

void IProgMode::ReadPointer() {
  pointer = c_.host.Cursor();
}

int IProgMode::Run() {
  // The order is the priority: the first input found held is the only one handled in this pass.
  static constexpr ModeInput kOrder[] = {ModeInput::kDecide, ModeInput::kCancel, ModeInput::kUp,
                                         ModeInput::kDown,   ModeInput::kLeft,   ModeInput::kRight,
                                         ModeInput::kSkip};
  while (Pump()) {
    Frame();
    if (!running) continue;  // the next Pump ends the loop
    ModeInput held = ModeInput::kSkip;
    bool any = false;
    for (ModeInput input : kOrder) {
      if (Held(input)) {
        held = input;
        any = true;
        break;
      }
    }
    ReadPointer();
    if (!any) continue;
    switch (held) {
      case ModeInput::kDecide:
        OnDecide();
        break;
      case ModeInput::kCancel:
        OnCancel();
        break;
      case ModeInput::kUp:
        OnUp();
        break;
      case ModeInput::kDown:
        OnDown();
        break;
      case ModeInput::kLeft:
        OnLeft();
        break;
      case ModeInput::kRight:
        OnRight();
        break;
      case ModeInput::kSkip:
        OnSkipKey();
        break;
    }
  }
  return result;
}

bool IProgMode::Pump() {
  // The engine's pump dispatches one message (this screen receives it through the hook list)
  // and sleeps by the same pacing rule as the game's own loop.
  if (!c_.loop.PumpMessage()) {
    // The program is ending (window gone or the run's time limit).
    if (running) {
      running = 0;
      result = -1;
    }
  }
  c_.host.FollowMenuBar();
  last_tick = c_.loop.Ticks();
  return running != 0;
}

bool IProgMode::WaitRelease(ModeInput input) {
  while (Held(input)) {
    if (!Pump()) return false;
  }
  return true;
}

void IProgMode::Fade(const CBuffer& target) {
  CBuffer& front = Front();
  if (!c_.persist.no_fade) {
    CBuffer from;
    if (from.Create(CBuffer::kMemory, 720, 1280, nullptr) == CBuffer::kOk) {
      // MixScreens writes into the front screen, so each step needs this untouched copy of the old
      // picture to mix from.
      std::memcpy(from.Row(0), front.Row(0), static_cast<size_t>(1280) * 720 * 4);
      for (int k = 1; k <= 3; ++k) {
        if (!Pump()) return;  // the screen is leaving: the fade stops where it is
        const uint32_t noted = c_.loop.Ticks();
        // The levels are 65, 129 and 193 of 256, so even the last step is not the full target; the
        // copy after the loop completes it.
        MixScreens(c_.host.MixPlanes(), k, target, from, Front());
        PaintAll();
        // The unsigned difference stays right when the tick counter wraps.
        while (c_.loop.Ticks() - noted < 15) {
          if (!Pump()) return;
        }
        Held(ModeInput::kDecide);  // keeps the pointer fresh
        if (Held(ModeInput::kSkip)) break;
      }
    }
  }
  CBuffer& out = Front();
  for (int32_t y = 0; y < std::min(target.height(), out.height()); ++y)
    std::memcpy(out.Row(y), target.Row(y), static_cast<size_t>(std::min(target.width(), out.width())) * 4);
  PaintAll();
}

void IProgMode::PlaySystemVoice(std::string_view name) {
  if (Held(ModeInput::kSkip) || running == 0) return;
  std::string lower(name);
  // Only the comparison uses the lowered copy; the sound system gets the name as given. The
  // unsigned char parameter keeps bytes above 127 from reaching tolower as negative values.
  std::ranges::transform(lower, lower.begin(),
                         [](unsigned char ch) { return static_cast<char>(std::tolower(ch)); });
  if (lower == "nonfile") return;
  c_.sound.PlaySystemVoice(std::string(name));
}

bool IProgMode::CreateSurface(CBuffer& surface, int32_t width, int32_t height, std::string_view name) {
  // Create takes the height before the width, the reverse of this method's own order.
  if (surface.Create(CBuffer::kMemory, height, width, &c_.loop.VectorFlag()) == CBuffer::kOk) return true;
  c_.messages.Show(Caption::kMessage, std::string(name) + Sjis(" の作成に失敗しました。"));
  return false;
}

bool IProgMode::LoadScreenPicture(std::string_view file_name, CBuffer& out) {
  Resources& res = c_.graphics.resources;
  std::optional<std::vector<uint8_t>> bytes;
  // A loose file wins over the archive member; a name that SafeJoin refuses falls through to the
  // archive as well.
  if (auto path = res.SafeJoin(res.game_folder() + "grp", file_name)) bytes = res.ReadLoose(*path);
  if (!bytes) bytes = res.ReadMember(kArcGrp, file_name);
  if (!bytes) return false;
  auto picture = DecodePicture(*bytes);
  // The size must match exactly, and out is not written until these checks have passed.
  if (!picture || picture->width != out.width() || picture->height != out.height() ||
      picture->pixels.size() < static_cast<size_t>(out.width()) * out.height())
    return false;
  for (int32_t y = 0; y < out.height(); ++y)
    std::memcpy(out.Row(y), picture->pixels.data() + static_cast<size_t>(y) * out.width(),
                static_cast<size_t>(out.width()) * 4);
  return true;
}

}  // namespace nem
