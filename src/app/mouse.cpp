/*
 * Glides the pointer to a target on a thread of its own, covering a little under half of the
 * remaining distance at each step. Callers set or cancel the glide and the thread advances it, all
 * under one critical section, so neither side sees a half-written target.
 */
#include "app/mouse.h"

namespace nem {

namespace {
constexpr float kGlideFactor = 0.466f;
constexpr uint32_t kGlidePeriodMs = 33;

// Moves one axis; the step is computed in single precision as the pointer code always has.
int32_t GlideAxis(int32_t current, int32_t target) {
  const float step = static_cast<float>(target - current) * kGlideFactor;
  // The step is cut to whole pixels: 100 away moves 46, and 3 away moves 1. At 2 or less the step
  // is below one pixel, so the axis lands on the target instead of stalling.
  if (step >= 1.0f || step <= -1.0f) return current + static_cast<int32_t>(step);
  return target;
}

bool Near(int32_t current, int32_t target) {
  const float d = static_cast<float>(target - current);
  return d <= kGlideFactor && d >= -kGlideFactor;
}

class LockScope {
 public:
  explicit LockScope(CCriticalSection& section) : section_(section) { section_.Lock(); }
  ~LockScope() { section_.Unlock(); }
  LockScope(const LockScope&) = delete;
  LockScope& operator=(const LockScope&) = delete;

 private:
  CCriticalSection& section_;
};
}  // namespace

void GlideStep(GlideState& glide) {
  if (!glide.gliding) return;
  glide.current_x = GlideAxis(glide.current_x, glide.target_x);
  glide.current_y = GlideAxis(glide.current_y, glide.target_y);
  if (Near(glide.current_x, glide.target_x) && Near(glide.current_y, glide.target_y)) {
    glide.current_x = glide.target_x;
    glide.current_y = glide.target_y;
    glide.gliding = false;
  }
}

CMouse::CMouse(platform::Platform& platform) : CThread(platform.threads()), platform_(platform) {}

// The thread runs this object's Run: stop it before the object goes.
CMouse::~CMouse() {
  Stop();
}

void CMouse::Glide(platform::Point target, platform::Point current) {
  LockScope scope(section());
  glide_.target_x = target.x;
  glide_.target_y = target.y;
  glide_.current_x = current.x;
  glide_.current_y = current.y;
  glide_.gliding = true;
}

void CMouse::Cancel() {
  LockScope scope(section());
  glide_.gliding = false;
}

GlideState CMouse::state() {
  LockScope scope(section());
  return glide_;
}

void CMouse::Run() {
  platform::Clock& clock = platform_.clock();
  for (;;) {
    uint32_t elapsed;
    {
      // Held through the warp, so once Cancel returns no step of the old glide can still move the
      // pointer.
      LockScope scope(section());
      const uint32_t start = clock.TimeGetTime();
      if (glide_.gliding) {
        GlideStep(glide_);
        platform_.display().WarpPointer({glide_.current_x, glide_.current_y});
      }
      elapsed = clock.TimeGetTime() - start;
    }
    // Waits outside the lock, so that Glide and Cancel can get in. A step that took 5 ms waits 28;
    // one that took 33 or more still waits 1.
    if (WaitStop(elapsed < kGlidePeriodMs ? kGlidePeriodMs - elapsed : 1)) break;
  }
}

}  // namespace nem
