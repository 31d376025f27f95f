/*
 * Owns the set-up, clearing and presentation of the four virtual screens. Create must succeed
 * before a picture can go out, since Present returns at once while its source screen is not
 * created. Drawing code marks the shared change flag from any thread, and Present consumes it only
 * for whole pictures, then copies under the lock.
 */
#include "graphics/screens.h"

#include <algorithm>

#include "graphics/graphics.h"
#include "platform/sjis.h"

namespace nem {

bool Screens::Create() {
  if (!lock_) lock_ = g_.platform.threads().CreateLock();
  const int* mmx = &g_.loop.VectorFlag();
  for (VirtualScreen* s : {&front_, &window_, &back_, &scene_}) {
    // Screens that already exist are skipped, so a repeated call creates just the ones still
    // lacking.
    if (s->created()) continue;
    if (!s->Create(mmx)) {
      g_.messages.Show(Caption::kScreenLibraryError, Sjis("VirtualScreen生成エラー"),
                       platform::BoxButtons::kOk, platform::BoxIcon::kError);
      return false;
    }
    s->buffer().set_workers(&workers_);
  }
  source_ = &front_;
  return true;
}

void Screens::Release() {
  for (VirtualScreen* s : {&front_, &window_, &back_, &scene_}) s->Release();
  source_ = &front_;
}

void Screens::ClearAll() {
  for (VirtualScreen* s : {&front_, &window_, &back_, &scene_}) {
    if (s->created()) s->Fill(0);
  }
  SelectFrontAsSource();
}

void Screens::Present(const platform::Rect& rect) {
  const VirtualScreen& source = *source_;
  if (!source.created()) return;
  platform::Rect r;
  r.left = std::clamp(rect.left, 0, VirtualScreen::kWidth);
  r.right = std::clamp(rect.right, 0, VirtualScreen::kWidth);
  r.top = std::clamp(rect.top, 0, VirtualScreen::kHeight);
  r.bottom = std::clamp(rect.bottom, 0, VirtualScreen::kHeight);
  if (r.Empty()) return;
  // A partial rectangle neither tests nor clears the flag, so the next whole request still goes
  // out.
  const bool whole =
      r.left == 0 && r.top == 0 && r.right == VirtualScreen::kWidth && r.bottom == VirtualScreen::kHeight;
  // Cleared before the copy: a drawing by another thread during it marks the next one again.
  if (whole && !changed_.exchange(false, std::memory_order_relaxed)) return;
  if (lock_) lock_->Enter();
  g_.platform.display().Present(source.pixels(), VirtualScreen::kWidth, r);
  if (lock_) lock_->Leave();
}

}  // namespace nem
