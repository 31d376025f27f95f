// Screen-wide looks: the colour filters, the raster wave and the overlay picture.
#pragma once

namespace nem {

class CNemBase;

class ScreenLooks {
 public:
  explicit ScreenLooks(CNemBase& nem) : nem_(nem) {}

  // Back to the title: raster distortion, weather and overlay off, colour filter mode 0.
  void ResetForTitle() {}
 private:
  [[maybe_unused]] CNemBase& nem_;
};

}  // namespace nem
