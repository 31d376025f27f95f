// Sprites, layers, composition, effect queue, colour filters, raster wave, overlay, script
// buttons and gauges.
#pragma once

namespace nem {

class CNemBase;

class Scene {
 public:
  explicit Scene(CNemBase& nem) : nem_(nem) {}
  void ClearEffectQueue() {}
  void ResetSprites() {}
  void ResetButtonsAndGauges() {}
  void HoverUpdate() {}
  void ScreenUpdate() {}
  int CurrentEffect() const { return 0; }

 private:
  [[maybe_unused]] CNemBase& nem_;
};

}  // namespace nem
