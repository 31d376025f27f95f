// The settings of the system file read at start-up take effect: a first start shows the text at
// once (the default), a returning player's pace comes back, and screen effects off ends transitions at once.
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "app/app_base.h"
#include "app/game_parts.h"
#include "persist/system_file.h"
#include "platform/sjis.h"
#include "support/headless_test.h"

namespace nem {
namespace {

// The time of the first text record of a ten-character line, with a system file holding
// `stored_speed` (none: a first start).
int64_t FirstTextStop(const std::optional<int32_t>& stored_speed) {
  test::TempDir game;
  test::WriteFile(game / "txt/START.TXT",
                  Utf8ToSjis("::START\r\nwnd(1,0)\r\nwnd(0,2,100,400)\r\nwnd(0,1,1080,240)\r\n"
                             "wnd(0,4,40,40,8,0,3,32)\r\nwndon(0)\r\nあいうえおかきくけこ\r\n\r\n"
                             "wait(5000)\r\n::END\r\n"));
  if (stored_speed) {
    SystemData stored;
    stored.settings[Settings::kTextSpeed] = *stored_speed;
    const std::vector<uint8_t> bytes = EncodeSystemFile(stored);
    test::WriteFile(game / "save/system.dat", std::string(bytes.begin(), bytes.end()));
  }
  platform::headless::HeadlessPlatform platform(test::GameOptions(game.path(), {}, 4000));
  {
    CAppBase app(platform, GameParts());
    app.Main();
  }
  const auto texts = test::LogRecords(platform, "text");
  EXPECT_FALSE(texts.empty());
  return texts.empty() ? -1 : texts.front()["t"].get<int64_t>();
}

TEST(StoredSettings, TheTextSpeedOfTheSystemFileTakesEffectAtStartUp) {
  const int64_t first_start = FirstTextStop(std::nullopt);
  const int64_t at_once = FirstTextStop(3);
  const int64_t medium = FirstTextStop(1);
  const int64_t slowest = FirstTextStop(0);
  EXPECT_EQ(first_start, at_once);
  // Ten characters at 45 and at 90 ms.
  EXPECT_GE(medium - at_once, 400);
  EXPECT_GE(slowest - medium, 400);
}

// How long a one-second cross-fade runs, with the system file's screen-effects switch.
int64_t CrossFadeLength(int32_t effects_off) {
  test::TempDir game;
  test::WriteFile(game / "txt/START.TXT",
                  Utf8ToSjis("::START\r\nspr(2)\r\nwait(100)\r\nud(1,1000)\r\nwait(3000)\r\n::END\r\n"));
  SystemData stored;
  stored.settings[Settings::kNoFade] = effects_off;
  const std::vector<uint8_t> bytes = EncodeSystemFile(stored);
  test::WriteFile(game / "save/system.dat", std::string(bytes.begin(), bytes.end()));
  platform::headless::HeadlessPlatform platform(test::GameOptions(game.path(), {}, 5000));
  {
    CAppBase app(platform, GameParts());
    app.Main();
  }
  int64_t start = -1, end = -1;
  for (const auto& r : test::LogRecords(platform, "transition")) {
    if (r["op"] == "start" && start < 0) start = r["t"].get<int64_t>();
    if (r["op"] == "end" && end < 0) end = r["t"].get<int64_t>();
  }
  EXPECT_GE(start, 0);
  return end - start;
}

TEST(StoredSettings, ScreenEffectsOffEndsTransitionsAtOnce) {
  EXPECT_GE(CrossFadeLength(0), 900);
  EXPECT_LT(CrossFadeLength(1), 50);
}

}  // namespace
}  // namespace nem
