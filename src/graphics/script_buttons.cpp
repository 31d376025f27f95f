// The script buttons and gauges and the button wait.
#include "graphics/script_buttons.h"

#include "app/nem_base.h"

namespace nem {

int32_t ScriptGauge::FilledWidth() const {
  return 0;
}
void FillGauge(CBuffer&, int32_t, int32_t, int32_t, int32_t, uint8_t, uint8_t, uint8_t, int32_t) {}
void ScriptButtons::Draw(CBuffer&) {}
void ScriptButtons::DrawGauges(CBuffer&) {}
void ScriptButtons::HoverUpdate() {}
void ScriptButtons::Reset() {}
bool ScriptButtons::OnDecidePress() {
  return false;
}
bool ScriptButtons::OnDecideRelease() {
  return false;
}
bool ScriptButtons::OnCancel() {
  return false;
}
bool ScriptButtons::Btn(int32_t, int32_t, int32_t, int32_t) {
  return false;
}
void ScriptButtons::Set(int32_t, std::string_view, int32_t, int32_t, const std::string*, int32_t, int32_t) {}
void ScriptButtons::Remove(int32_t) {}
void ScriptButtons::Enable(int32_t) {}
bool ScriptButtons::Gg(int32_t, int32_t, int32_t, int32_t) {
  return false;
}
void ScriptButtons::GgOn(int32_t, int32_t) {}
bool ScriptButtons::GgOff(int32_t) {
  return false;
}

}  // namespace nem
