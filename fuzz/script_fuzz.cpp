// Fuzzes the script loader together with the interpreter: the input is a script (plain text, or
// a coded script when the first byte is odd), loaded and then run for a bounded number of steps.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <span>
#include <string>

#include "app/app_base.h"
#include "app/nem_base.h"
#include "core/text.h"
#include "platform/headless/headless_platform.h"
#include "platform/platform.h"
#include "resource/huffman.h"
#include "script/script_engine.h"

namespace {

// The headless platform keeps every message box it logs; a fresh engine every so many inputs
// keeps the memory bounded.
struct Engine {
  nem::platform::headless::HeadlessPlatform platform;
  nem::CAppBase app{platform};
  nem::CNemBase nem{app};
  int uses = 0;
};

std::unique_ptr<Engine>& Current() {
  static std::unique_ptr<Engine> engine;
  if (!engine || engine->uses++ > 400) engine = std::make_unique<Engine>();
  return engine;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size == 0 || size > (1u << 20)) return 0;
  Engine& e = *Current();
  std::string text;
  const std::span<const uint8_t> body(data + 1, size - 1);
  if (data[0] & 1) {
    // A single-leaf code turns a few bytes into any length; long scripts only slow the search.
    auto decoded = nem::HuffmanDecodeAll(body, size_t{1} << 22);
    if (!decoded) return 0;
    text.assign(decoded->begin(), decoded->end());
  } else {
    text.assign(body.begin(), body.end());
  }
  nem::ScriptEngine& script = e.nem.script;
  script.ResetTables();
  script.play_mode = data[0] & 2 ? 2 : 0;
  script.LoadScriptText(text, "FUZZ", "START");
  for (int round = 0; round < 20 && !script.Halted(); ++round) {
    script.RunSteps(500);
    script.wait_state = 0;  // whatever the script waits for is over at once
  }
  nem::platform::Message message;
  while (e.platform.PeekMessage(message)) {
  }
  return 0;
}
