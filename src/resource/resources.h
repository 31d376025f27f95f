// The game directory, the five archives and how resource names become files.
#pragma once

namespace nem {

class CNemBase;

class Resources {
 public:
  explicit Resources(CNemBase& nem) : nem_(nem) {}

 private:
  [[maybe_unused]] CNemBase& nem_;
};

}  // namespace nem
