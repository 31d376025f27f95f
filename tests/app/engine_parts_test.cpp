// The program's parts behind the interfaces: the engine uses the part a factory makes, hands it
// the services, and the script reaches it.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/app_base.h"
#include "app/nem_base.h"
#include "core/text.h"
#include "platform/sjis.h"
#include "script/script_engine.h"
#include "support/headless_test.h"
#include "text/null_text.h"

namespace nem {
namespace {

// A text part that records the story lines it is given and always has a window.
class RecordingText final : public NullTextSystem {
 public:
  explicit RecordingText(const EngineServices& services) : services(services) {}
  bool AnyWindowShown() const override { return true; }
  bool HasCurrentWindow() const override { return true; }
  void BeginText(const std::string& text, const std::string& speaker, int characters) override {
    lines.push_back(SjisToUtf8(text));
  }

  const EngineServices& services;
  std::vector<std::string> lines;
};

TEST(EngineParts, TheProgramsPartIsUsedAndReachesTheGraphicsAfterConstruction) {
  test::TempDir dir;
  platform::headless::HeadlessPlatform platform(test::GameOptions(dir.path()));
  RecordingText* made = nullptr;
  bool graphics_in_constructor = true;
  EngineParts parts;
  parts.text = [&](const EngineServices& services) {
    graphics_in_constructor = services.graphics != nullptr;
    auto part = std::make_unique<RecordingText>(services);
    made = part.get();
    return part;
  };
  CAppBase app(platform);
  CNemBase nem(app, parts);
  ASSERT_NE(made, nullptr);
  EXPECT_EQ(&nem.text, made);
  EXPECT_FALSE(graphics_in_constructor);
  EXPECT_NE(made->services.graphics, nullptr);
  EXPECT_EQ(&made->services.flags, static_cast<EngineFlags*>(&nem));

  nem.script.LoadScriptText(Utf8ToSjis("::START\nこんにちは\n"), "TEST");
  nem.script.RunSteps(10);
  EXPECT_EQ(made->lines, std::vector<std::string>{"こんにちは"});
  EXPECT_EQ(nem.wait_state, kWaitPrinting);
}

}  // namespace
}  // namespace nem
