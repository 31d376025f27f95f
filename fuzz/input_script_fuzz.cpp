// nem-run's timed input script on text of any bytes: it parses or names the line at fault, and
// what it parses is in time order with every field in range.
#include <cstdint>
#include <string_view>

#include "fuzz_support.h"
#include "platform/headless/input_script.h"

using nem::fuzz::Check;
using nem::platform::headless::InputEvent;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  auto events = nem::platform::headless::ParseInputScript(text);
  if (!events) {
    Check(!events.error().empty());
    return 0;
  }
  uint32_t last = 0;
  for (const InputEvent& e : *events) {
    Check(e.time >= last);
    last = e.time;
    Check(e.line >= 1);
    if (e.kind == InputEvent::Kind::kButtonDown || e.kind == InputEvent::Kind::kButtonUp)
      Check(e.button == 0 || e.button == 1);
  }
  return 0;
}
