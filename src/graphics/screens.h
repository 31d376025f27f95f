// The four 1280 x 720 virtual screens and the presentation of the picture to the window.
//
//   front  - what the player sees: presentation copies from it and text is drawn onto it
//   window - the back screen with the message windows, without text (the clean picture under text)
//   back   - the composed picture without message windows and text
//   scene  - background and normal sprites only
#pragma once

#include <atomic>
#include <memory>

#include "graphics/row_workers.h"
#include "graphics/virtual_screen.h"
#include "platform/platform.h"

namespace nem {

class Graphics;

class Screens {
 public:
  explicit Screens(Graphics& g) : g_(g), workers_(RowWorkers::DefaultThreads()) {}
  Screens(const Screens&) = delete;
  Screens& operator=(const Screens&) = delete;

  // Creates the four screens and the presentation lock. On failure shows the screen library's
  // error box and returns false.
  bool Create();
  void Release();
  bool created() const { return front_.created(); }

  // Fills the four screens with black and makes the front screen the presentation source.
  void ClearAll();
  void SelectFrontAsSource() {
    source_ = &front_;
    MarkChanged();
  }
  // Presents from another screen (the front screen unless a caller chose otherwise).
  void SetPresentationSource(const VirtualScreen& screen) {
    source_ = &screen;
    MarkChanged();
  }
  const VirtualScreen& presentation_source() const { return *source_; }

  // Hands the rectangle of the presentation source (clamped to 1280 x 720) to the display,
  // under the presentation lock. The display mode's own path (1:1, centred, scaled) is the
  // platform's. A request for the whole picture is dropped when no screen was handed out for
  // writing since the last whole picture went out: the window shows it already, and the frame
  // loop asks for the whole picture several hundred times a second.
  void Present(const platform::Rect& rect);
  // The same for the inclusive rectangle x1 ... x2, y1 ... y2.
  void PresentRect(int32_t x1, int32_t y1, int32_t x2, int32_t y2) { Present({x1, y1, x2 + 1, y2 + 1}); }

  // Handing a screen out for writing marks the picture as changed; code that only reads takes
  // the const forms. A reference kept beyond the call that drew through it must be followed by
  // MarkChanged() after each later drawing.
  VirtualScreen& front() { return MarkChanged(), front_; }
  VirtualScreen& window() { return MarkChanged(), window_; }
  VirtualScreen& back() { return MarkChanged(), back_; }
  VirtualScreen& scene() { return MarkChanged(), scene_; }
  const VirtualScreen& front() const { return front_; }
  const VirtualScreen& window() const { return window_; }
  const VirtualScreen& back() const { return back_; }
  const VirtualScreen& scene() const { return scene_; }
  void MarkChanged() { changed_.store(true, std::memory_order_relaxed); }

  // Held around every copy of a screen to the window; other threads that hand pictures to the
  // display take it too.
  platform::Lock* presentation_lock() { return lock_.get(); }

 private:
  Graphics& g_;
  RowWorkers workers_;  // shared by large blits into the four screens
  VirtualScreen front_, window_, back_, scene_;
  const VirtualScreen* source_ = &front_;
  // Set by every hand-out for writing (any thread); cleared when the whole picture is presented.
  std::atomic<bool> changed_{true};
  std::unique_ptr<platform::Lock> lock_;
};

}  // namespace nem
