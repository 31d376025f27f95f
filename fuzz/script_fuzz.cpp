// Fuzzes the script loader together with the interpreter: the input is a script (plain text, or
// a coded script when the first byte is odd), loaded and then run for a bounded number of steps.
#include <cstddef>
#include <cstdint>
#include <span>
#include <string>

#include "app/app_base.h"
#include "app/nem_base.h"
#include "core/text.h"
#include "fuzz_support.h"
#include "platform/platform.h"
#include "resource/huffman.h"
#include "script/script_engine.h"

namespace {

// One engine for every input. Its platform counts the message boxes instead of keeping them and
// its files are in memory, so nothing grows from input to input: memory stays flat and the leak
// checker never has a growing heap to rescan.
struct Engine {
  nem::fuzz::FuzzPlatform platform;
  nem::CAppBase app{platform};
  nem::CNemBase nem{app};
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size == 0 || size > (1u << 20)) return 0;
  static Engine e;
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
  // A few thousand steps reach every statement of a script this size; more only repeat loops.
  for (int round = 0; round < 10 && !script.Halted(); ++round) {
    script.RunSteps(200);
    script.wait_state = 0;  // whatever the script waits for is over at once
  }
  nem::platform::Message message;
  while (e.platform.PeekMessage(message)) {
  }
  // Back to the state every input starts from. The leak check runs after an input that left
  // more blocks allocated than it freed; an input that only replaced the previous one's tables
  // by larger ones would trigger it every time.
  script.ResetTables();
  script.LoadScriptText("::START\n", "FUZZ", "START");
  return 0;
}
