// The quit question on the headless platform, from the window's close box to the end of the run.
#include <gtest/gtest.h>

#include "app/app_base.h"
#include "support/headless_test.h"

namespace nem {
namespace {

using platform::headless::HeadlessPlatform;

// Answers come back in log order. Matching both the text and the caption keeps other message boxes
// in the same log out of the count.
std::vector<std::string> QuitAnswers(const HeadlessPlatform& platform) {
  std::vector<std::string> answers;
  for (const auto& r : test::LogRecords(platform, "msgbox")) {
    if (r["text"] == "終了してもよろしいですか？" && r["caption"] == "確認") answers.push_back(r["answer"]);
  }
  return answers;
}

TEST(WindowQuit, NoKeepsTheGameAndYesEndsItWithAQuitRecord) {
  test::TempDir game;
  auto options = test::GameOptions(game.path(), "1000 close\n2000 close\n", 10000);
  // The answers pair up with the scripted closes: the one at 1000 gets "cancel" and the run goes
  // on, the one at 2000 gets "ok".
  options.answers = {"cancel", "ok"};
  HeadlessPlatform platform(options);
  CAppBase app(platform);
  app.Main();
  EXPECT_EQ(QuitAnswers(platform), (std::vector<std::string>{"cancel", "ok"}));
  const auto quits = test::LogRecords(platform, "quit");
  ASSERT_EQ(quits.size(), 1u);
  // A quit time from 2000 up to, but not including, 10000 shows that the second answer ended the
  // run and not the time limit.
  EXPECT_GE(quits[0]["t"].get<int64_t>(), 2000);
  EXPECT_LT(quits[0]["t"].get<int64_t>(), 10000);
}

TEST(WindowQuit, TheTimeLimitEndsTheRunWithoutAsking) {
  test::TempDir game;
  HeadlessPlatform platform(test::GameOptions(game.path(), "", 3000));
  CAppBase app(platform);
  app.Main();
  EXPECT_TRUE(QuitAnswers(platform).empty());
  EXPECT_TRUE(test::LogRecords(platform, "quit").empty());
  EXPECT_GE(platform.now(), 3000u);
}

}  // namespace
}  // namespace nem
