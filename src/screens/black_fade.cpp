// Fades through black.
#include "screens/black_fade.h"

#include <cstring>

namespace nem {

namespace {

// The whole screen as one run of bytes. The copies, the clear and the scaling start at Row(0) and
// go straight on, so the buffers must be 1280 x 720 with packed rows.
constexpr size_t kScreenBytes = size_t{1280} * 720 * 4;
constexpr int kSteps = 7, kRowStep = 32;
constexpr uint32_t kStepMs = 15;

// The pump comes before the time test, so each step pumps at least once even when drawing took
// longer than 15 ms.
bool Hold(IProgMode& mode, ModeContext& c, uint32_t noted) {
  do {
    if (!mode.Pump()) return false;
  } while (c.loop.Ticks() - noted < kStepMs);
  return true;
}

}  // namespace

void ScaleScreen(const uint8_t* scale_rows, int row, const CBuffer& from, CBuffer& to) {
  const uint8_t* scale = scale_rows + static_cast<size_t>(row) * 256;
  const uint8_t* s = from.Row(0);
  uint8_t* d = to.Row(0);
  for (size_t i = 0; i < kScreenBytes; ++i) d[i] = scale[s[i]];
}

bool FadeToBlack(IProgMode& mode, ModeContext& c) {
  if (!c.persist.no_fade) {
    // Each step scales this copy; scaling the front screen onto itself would darken it
    // cumulatively. Without the buffer the steps are skipped and black comes at once.
    CBuffer from;
    if (from.Create(CBuffer::kMemory, 720, 1280, nullptr) == CBuffer::kOk) {
      std::memcpy(from.Row(0), mode.Front().Row(0), kScreenBytes);
      for (int k = kSteps; k >= 1; --k) {
        if (mode.Held(ModeInput::kDecide)) break;
        const uint32_t noted = c.loop.Ticks();
        ScaleScreen(c.host.ScaleRows(), kRowStep * k, from, mode.Front());
        mode.PaintAll();
        if (!Hold(mode, c, noted)) return false;
      }
    }
  }
  std::memset(mode.Front().Row(0), 0, kScreenBytes);
  mode.PaintAll();
  return true;
}

bool FadeFromBlack(IProgMode& mode, ModeContext& c, const CBuffer& target) {
  if (!c.persist.no_fade) {
    for (int k = 1; k <= kSteps; ++k) {
      if (mode.Held(ModeInput::kSkip)) break;
      const uint32_t noted = c.loop.Ticks();
      ScaleScreen(c.host.ScaleRows(), kRowStep * k, target, mode.Front());
      mode.PaintAll();
      if (!Hold(mode, c, noted)) return false;
    }
  }
  // The last step used row 224, so the target's own bytes still have to be put in.
  std::memcpy(mode.Front().Row(0), target.Row(0), kScreenBytes);
  mode.PaintAll();
  return true;
}

}  // namespace nem
