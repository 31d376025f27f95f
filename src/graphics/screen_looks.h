// Screen-wide looks: the colour filter applied to newly loaded pictures, the fill colour, the
// raster wave over the composed scene and the scrolling overlay picture.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "graphics/buffer.h"

namespace nem {

class Graphics;
class ScriptEngine;
struct ImageRecord;

class ScreenLooks {
 public:
  // Installs the colour filter into the picture loader.
  explicit ScreenLooks(Graphics& g);
  ScreenLooks(const ScreenLooks&) = delete;
  ScreenLooks& operator=(const ScreenLooks&) = delete;

  // Back to the title: raster distortion and overlay off, colour filter mode 0 (the weather
  // particles are reset by their own owner).
  void ResetForTitle();

  // ---- the commands ---------------------------------------------------------------------------
  // `mono`: filter mode := n + 1; unless n is -1 the normal sprites' pictures are filtered now.
  void Mono(int32_t n);
  // `fill`: hides the background; fill colour := a << 16 | b << 8 | c (a blue, c red).
  void Fill(int32_t a, int32_t b, int32_t c);
  // `raster`: 1 ... 3 start the wave of type n - 1, other non-zero values start it unchanged,
  // 0 asks it to end and runs frames until it has (see looks_commands.cpp).
  void Raster(int32_t n);
  // `filter`: 1 loads the overlay picture `name`, 0 fades a shown overlay out; every non-zero n
  // sets the scroll step.
  void Filter(int32_t n, std::string_view name, int32_t dx, int32_t dy);

  // The picture loader's hook: applies the current filter mode to a freshly loaded picture.
  void ApplyFilter(ImageRecord& record) const { ApplyFilter(record, filter_mode); }
  static void ApplyFilter(ImageRecord& record, int32_t mode);

  // ---- composition hooks ----------------------------------------------------------------------
  bool RasterActive() const { return raster_state != 0; }
  // Draws the scene screen into the back screen through the raster wave (advancing its state
  // from starting to running first).
  void DrawRaster(const CBuffer& src, CBuffer& dst);
  // The advancing part of an update: amplitude, phases and counters move on.
  void StepRaster();
  bool OverlayActive() const { return overlay_.state != 0 && !overlay_.pixels.empty(); }
  // Fades (once per advancing update) and draws the overlay tiled over `dst`.
  void DrawOverlay(CBuffer& dst);
  // The advancing part: the overlay scrolls by its step.
  void StepOverlay();
  // Switches the overlay off; the picture stays loaded.
  void OverlayOff() { overlay_.state = 0; }

  // ---- state (saved games read and restore these) --------------------------------------------
  int32_t filter_mode = 0;
  int32_t raster_state = 0;  // 0 off, 1 starting, 2 running, 3 ending
  int32_t raster_type = 0;   // 0 horizontal wave, 1 band wobble, 2 jitter
  int32_t amplitude = 0;     // -2 ... 64, type 0
  int32_t phase = 0;         // 0 ... 63, type 0
  int32_t band_phase = 0;    // 0 ... 32, type 1
  int32_t jitter = 0;        // 0 ... 32, type 2
  // The screen-effects-off setting of the settings screen; while it points at 1 the overlay is
  // not drawn. Null: effects on.
  const int* effects_off = nullptr;

  int32_t overlay_state() const { return overlay_.state; }
  int32_t overlay_opacity() const { return overlay_.opacity; }
  int32_t overlay_x() const { return overlay_.x; }
  int32_t overlay_y() const { return overlay_.y; }
  int32_t overlay_dx() const { return overlay_.dx; }
  int32_t overlay_dy() const { return overlay_.dy; }
  const std::string& overlay_name() const { return overlay_.name; }
  // Puts a saved overlay back: the picture `name` loaded again (when state is not 0).
  void RestoreOverlay(int32_t state, std::string_view name, int32_t dx, int32_t dy);

 private:
  struct Overlay {
    int32_t state = 0;  // 0 off, 1 shown (fading in), 2 fading out
    int32_t opacity = 0;
    int32_t width = 0, height = 0;
    std::vector<uint32_t> pixels;
    CBuffer picture;  // view of `pixels`
    int32_t x = 0, y = 0, dx = 0, dy = 0;
    std::string name;
    bool fade_due = false;  // an advancing update has passed since the last fade
  };
  bool LoadOverlay(std::string_view name);

  Graphics& g_;
  Overlay overlay_;
};

// fill, mono, raster, bmp and filter.

}  // namespace nem
