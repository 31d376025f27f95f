// The four 1280 x 720 virtual screens and the presentation of the front screen.
#pragma once

#include "platform/platform.h"

namespace nem {

class CNemBase;

class Screens {
 public:
  explicit Screens(CNemBase& nem) : nem_(nem) {}
  bool Create() { return true; }
  void Release() {}
  void ClearAll() {}
  void SelectFrontAsSource() {}
  void Present(const platform::Rect& rect) {}

 private:
  [[maybe_unused]] CNemBase& nem_;
};

}  // namespace nem
