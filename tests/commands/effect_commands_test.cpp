// The effect commands as a script gives them: bad sprite numbers are reported and the script
// goes on, types that start nothing leave the script running, `fall` and the fades start.
#include <gtest/gtest.h>

#include "graphics/scene.h"
#include "graphics/screens.h"
#include "script/script_fixture.h"

namespace nem::test {
namespace {

using EffectCommands = ScriptTest;

TEST_F(EffectCommands, BadSpritesAreReportedAndTheScriptGoesOn) {
  ASSERT_TRUE(nem().screens.Create());
  Run("var%done\nspr(4)\nef(9,1,0,0,100,100)\nef(1,10)\nef(1,31)\nefex(7,11,0,0)\nefex(0,5,0)\nfall(1)\n"
      "%done=1\nbout(0)\n%done=2\n");
  const std::vector<std::string> expected = {"デバッグ|ef コマンドのスプライト指定が間違っています。",
                                             "デバッグ|efex コマンドのスプライト指定が間違っています。"};
  EXPECT_EQ(Boxes(), expected);
  EXPECT_EQ(nem().scene.weather.state(), Weather::kFalling);
  // The fade holds the script: 0 ms lasts 1000 ms.
  EXPECT_EQ(Int("done"), 1);
  EXPECT_EQ(nem().scene.CurrentEffect(), 71);
  EXPECT_EQ(nem().scene.effects.Current().target, 1000);
  EXPECT_EQ(script().wait_state, 1u);
}

}  // namespace
}  // namespace nem::test
