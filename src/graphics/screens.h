// The four 1280 x 720 virtual screens and the presentation of the front screen.
#pragma once

namespace nem {

class CNemBase;

class Screens {
 public:
  explicit Screens(CNemBase& nem) : nem_(nem) {}

 private:
  [[maybe_unused]] CNemBase& nem_;
};

}  // namespace nem
