// The queue of screen effects: eight slots, slot 0 being the effect that runs now. Transitions,
// sprite effects, window fades and the text printer all take their turn here.
#pragma once

#include <array>
#include <cstdint>

namespace nem {

// Effect numbers shared by the subsystems that run effects.
namespace effect {
inline constexpr int kNone = 0;
inline constexpr int kCut = 5;
inline constexpr int kCrossFade = 6;
inline constexpr int kRule = 7;
inline constexpr int kLastTransition = 37;
inline constexpr int kFadeOutBlack = 71;
inline constexpr int kFadeInBlack = 72;
inline constexpr int kFadeOutWhite = 73;
inline constexpr int kFadeInWhite = 74;
inline constexpr int kTextPrinter = 75;
// The fade that brings a loaded game in; e and f carry the wait state and the text-continues
// flag it gives back when it ends.
inline constexpr int kLoadFade = 80;
}  // namespace effect

struct EffectSlot {
  int32_t effect = 0;  // 0 = empty
  int32_t target = 0;  // sprite number, or the duration of the fades 71 ... 74
  int32_t a = 0, b = 0, c = 0;
  int32_t d = 0;      // duration in ms or step count of a transition
  int32_t start = 0;  // tick-clock start time
  int32_t e = 0, f = 0;
  int32_t work0 = 0, work1 = 0;
};

class EffectQueue {
 public:
  static constexpr int kSlots = 8;

  // Makes `effect` current and drops everything queued behind it.
  void Start(int32_t effect, int32_t target, int32_t a, int32_t b, int32_t c, int32_t d, int32_t start,
             int32_t e = 0, int32_t f = 0);
  // Effects above 67 wait in the first free slot among 1 ... 7 (dropped when all are taken); any
  // other effect replaces slot 0.
  void Queue(int32_t effect, int32_t target, int32_t a, int32_t b, int32_t c, int32_t d);
  // Ends the current effect: the queued ones move up by one.
  void Pop();
  void Clear();

  int32_t CurrentEffect() const { return slots_[0].effect; }
  EffectSlot& Current() { return slots_[0]; }
  const EffectSlot& Slot(int index) const { return slots_[index]; }

 private:
  std::array<EffectSlot, kSlots> slots_{};
};

}  // namespace nem
