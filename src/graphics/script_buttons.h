// The script buttons and gauges of the scenario (title screens, menus) and the button wait.
#pragma once

namespace nem {

class CNemBase;

class ScriptButtons {
 public:
  explicit ScriptButtons(CNemBase& nem) : nem_(nem) {}

  // Back to the title: the cancel result of the button wait becomes -1.
  void ResetForTitle() {}
 private:
  [[maybe_unused]] CNemBase& nem_;
};

}  // namespace nem
