// Expressions, conditions, argument lists and assignment statements on their own, on text of
// any bytes (as the interpreter hands them over: blanks removed). The first input byte picks the
// reader; a few variables of each type exist, so names resolve to values.
#include <cstdint>
#include <string>

#include "app/app_base.h"
#include "app/nem_base.h"
#include "fuzz_support.h"
#include "resource/resources.h"
#include "script/script_engine.h"

namespace {

using nem::fuzz::Check;

struct Engine {
  nem::fuzz::FuzzPlatform platform;
  nem::CAppBase app{platform};
  nem::CNemBase nem{app};
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static Engine engine;
  if (size == 0 || size > (1u << 20)) return 0;
  nem::ScriptEngine& script = engine.nem.script;
  const std::string text(reinterpret_cast<const char*>(data) + 1, size - 1);
  script.ResetTables();
  script.vars.Add('%', "a").i = 7;
  script.vars.Add('%', "b");
  script.vars.Add('!', "r").f = 2.5f;
  script.vars.Add('$', "s").s = "abc";
  script.vars.Add('$', "t");
  switch (data[0] % 4) {
    case 0:
      script.EvalExpression(text);
      break;
    case 1:
      script.EvalCondition(text);
      break;
    case 2:
      script.ReadArgs(text);
      Check(script.arg_count >= 0 && script.arg_count <= nem::kMaxArgs);
      for (int i = 0; i < nem::kMaxArgs; ++i) {
        const nem::ScriptArg& arg = script.Arg(i);
        Check(arg.s.size() <= 255);
        if (i >= script.arg_count) Check(arg.type == 0);
      }
      break;
    default:
      script.ExecuteStatement(text);
      for (const nem::VarRecord& record : script.vars) Check(record.s.size() <= 65535);
      break;
  }
  return 0;
}
