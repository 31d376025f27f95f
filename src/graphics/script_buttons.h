// The script buttons and gauges of the scenario (title screens, menus) and the button wait.
#pragma once

namespace nem {

class CBuffer;
class CNemBase;

class ScriptButtons {
 public:
  explicit ScriptButtons(CNemBase& nem) : nem_(nem) {}
  // Back to the title: the cancel result of the button wait becomes -1.
  void ResetForTitle() {}

  // Composition hooks (filled in by the script-button work).
  void Draw(CBuffer& dst) {}
  void DrawGauges(CBuffer& dst) {}
  void HoverUpdate() {}
  void Reset() {}
 private:
  [[maybe_unused]] CNemBase& nem_;
};

}  // namespace nem
