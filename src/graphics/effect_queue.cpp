/*
 * Keeps the running effect in slot 0 and the waiting ones behind it, each Pop moving them one slot
 * forward.
 */
#include "graphics/effect_queue.h"

namespace nem {

void EffectQueue::Start(int32_t effect, int32_t target, int32_t a, int32_t b, int32_t c, int32_t d,
                        int32_t start, int32_t e, int32_t f) {
  slots_[0] = EffectSlot{effect, target, a, b, c, d, start, e, f, 0, 0};
  // Effect 0 alone marks a slot free, so the other fields may stay stale.
  for (int i = 1; i < kSlots; ++i) slots_[i].effect = 0;
}

void EffectQueue::Queue(int32_t effect, int32_t target, int32_t a, int32_t b, int32_t c, int32_t d) {
  const EffectSlot slot{effect, target, a, b, c, d, 0, 0, 0, 0, 0};
  if (effect <= 67) {
    slots_[0] = slot;
    return;
  }
  for (int i = 1; i < kSlots; ++i) {
    if (slots_[i].effect == 0) {
      slots_[i] = slot;
      return;
    }
  }
}

void EffectQueue::Pop() {
  for (int i = 0; i + 1 < kSlots; ++i) slots_[i] = slots_[i + 1];
  // Without this an effect in slot 7 would be copied forward at each Pop and not run out.
  slots_[kSlots - 1] = EffectSlot{};
}

void EffectQueue::Clear() {
  slots_.fill(EffectSlot{});
}

}  // namespace nem
