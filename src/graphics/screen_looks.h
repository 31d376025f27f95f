// Screen-wide looks: the colour filters, the raster wave and the overlay picture.
#pragma once

namespace nem {

class CBuffer;
class CNemBase;

class ScreenLooks {
 public:
  explicit ScreenLooks(CNemBase& nem) : nem_(nem) {}
  // Back to the title: raster distortion, weather and overlay off, colour filter mode 0.
  void ResetForTitle() {}

  // Composition hooks (filled in by the screen-looks work).
  bool RasterActive() const { return false; }
  void DrawRaster(const CBuffer& src, CBuffer& dst) {}
  void StepRaster() {}
  bool OverlayActive() const { return false; }
  void DrawOverlay(CBuffer& dst) {}
  void StepOverlay() {}
 private:
  [[maybe_unused]] CNemBase& nem_;
};

}  // namespace nem
