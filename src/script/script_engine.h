// The scenario interpreter with its tables.
#pragma once

#include <cstdint>

namespace nem {

class CNemBase;

class ScriptEngine {
 public:
  explicit ScriptEngine(CNemBase& nem) : nem_(nem) {}
  uint32_t wait_state = 0;
  int play_mode = 0;
  void ScriptStep() {}
  void LoadStart() {}
  void LoadTitle() {}

 private:
  [[maybe_unused]] CNemBase& nem_;
};

}  // namespace nem
