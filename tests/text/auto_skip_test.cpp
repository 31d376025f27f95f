#include "text/auto_skip.h"

#include <gtest/gtest.h>

#include <map>
#include <string>

#include "platform/sjis.h"
#include "text/font_fixture.h"

namespace nem {
namespace {

using test::RecordingDialogs;

TEST(AutoDeadlineTest, CharactersTimesCPlusBSecondsButAtLeastMSeconds) {
  const AutoSettings s{true, 50, 1, 3, false};
  struct Case {
    int32_t chars;
    uint32_t wait_ms;
  };
  const Case cases[] = {{20, 3000}, {60, 4000}, {0, 3000}, {40, 3000}, {41, 3050}, {200, 11000}};
  for (const Case& c : cases) EXPECT_EQ(AutoDeadline(10000, c.chars, s) - 10000, c.wait_ms) << c.chars;
  // The clock wraps like the tick clock.
  EXPECT_EQ(AutoDeadline(0xFFFFFF00u, 20, s), 0xFFFFFF00u + 3000u);
}

class AutoSkipTest : public ::testing::Test {
 protected:
  void SetUp() { flow.settings() = {true, 50, 1, 3, false}; }
  AutoSkip::StepActions At(uint32_t now, uint32_t wait = AutoSkip::kPagePrompt, bool voice = false,
                           bool on_button = false) {
    AutoSkip::StepInput in;
    in.now_ms = now;
    in.wait_state = wait;
    in.voice_playing = voice;
    in.pointer_on_button = on_button;
    return flow.Step(in);
  }
  RecordingDialogs dialogs;
  std::map<std::string, int32_t> read;  // the highest line reached per key
  AutoSkip flow{dialogs, [this](std::string_view key, int32_t line) {
                  auto it = read.find(std::string(key));
                  return it != read.end() && it->second > line;
                }};
};

TEST_F(AutoSkipTest, AutoModeAdvancesAPromptOnceTheLineHasHadItsTime) {
  struct Case {
    int32_t chars;
    uint32_t wait_ms;
  };
  for (const Case& c : {Case{20, 3000}, Case{60, 4000}}) {
    flow.OnStoryLine(1000, c.chars);
    EXPECT_FALSE(At(1000 + c.wait_ms - 1).auto_advance) << c.chars;
    EXPECT_TRUE(At(1000 + c.wait_ms).auto_advance) << c.chars;
    EXPECT_EQ(flow.deadline(), 0u);
  }
  // Only at the two prompts, and only while auto mode is on.
  flow.OnStoryLine(0, 1);
  EXPECT_FALSE(At(5000, AutoSkip::kPrinting).auto_advance);
  EXPECT_FALSE(At(5000, AutoSkip::kChoice).auto_advance);
  EXPECT_TRUE(At(5000, AutoSkip::kPausePrompt).auto_advance);
  flow.settings().on = false;
  flow.OnStoryLine(0, 1);
  EXPECT_FALSE(At(5000).auto_advance);
  // The no-delay switch advances at once.
  flow.settings() = {true, 50, 1, 3, true};
  flow.OnStoryLine(1000, 60);
  EXPECT_TRUE(At(1001).auto_advance);
}

TEST_F(AutoSkipTest, AutoModeWaitsForTheVoiceAndForThePointerToLeaveAWindowButton) {
  flow.OnStoryLine(0, 20);
  EXPECT_FALSE(At(3500, AutoSkip::kPagePrompt, true).auto_advance);         // the voice still plays
  EXPECT_FALSE(At(9000, AutoSkip::kPagePrompt, false, true).auto_advance);  // resting on a button
  EXPECT_NE(flow.deadline(), 0u);
  EXPECT_TRUE(At(9001).auto_advance);
  // While skipping the deadline goes without an advance (the skip moves the text on).
  flow.OnStoryLine(0, 20);
  flow.StartSkip();
  EXPECT_FALSE(At(4000).auto_advance);
  EXPECT_EQ(flow.deadline(), 0u);
}

TEST_F(AutoSkipTest, SkippingReadTextStopsAtTheFirstLineNeverReached) {
  const std::string key = "main,start,story";
  read[key] = 6;  // lines 1 ... 5 were passed before
  flow.StartSkip();
  ASSERT_EQ(flow.text_mode(), AutoSkip::kSkipRead);
  int32_t stopped = 0;
  for (int32_t line = 1; line <= 10 && !stopped; ++line) {
    if (flow.CheckRead(key, line)) stopped = line;
  }
  EXPECT_EQ(stopped, 6);
  EXPECT_EQ(flow.text_mode(), AutoSkip::kTyping);
  EXPECT_FALSE(flow.CheckRead(key, 7));  // not skipping any more

  // The forced skip stops there too; with the setting off neither stops.
  flow.ToggleForcedSkip(AutoSkip::kPagePrompt, false);
  ASSERT_EQ(flow.text_mode(), AutoSkip::kSkipAll);
  EXPECT_TRUE(flow.CheckRead("other,file,label", 1));
  flow.skip_read_only = false;
  flow.StartSkip();
  EXPECT_FALSE(flow.CheckRead(key, 100));
  EXPECT_EQ(flow.text_mode(), AutoSkip::kSkipRead);
}

TEST_F(AutoSkipTest, SkipInputsMoveTheTextMode) {
  struct Case {
    const char* what;
    int32_t from;
    void (*input)(AutoSkip&);
    int32_t to;
  };
  const Case cases[] = {
      {"skip", AutoSkip::kTyping, [](AutoSkip& f) { f.StartSkip(); }, AutoSkip::kSkipRead},
      {"skip when idle", AutoSkip::kIdle, [](AutoSkip& f) { f.StartSkip(); }, AutoSkip::kIdle},
      {"ctrl released", AutoSkip::kSkipRead, [](AutoSkip& f) { f.CtrlReleased(); }, AutoSkip::kTyping},
      {"ctrl released in forced skip", AutoSkip::kSkipAll, [](AutoSkip& f) { f.CtrlReleased(); },
       AutoSkip::kSkipAll},
      {"forced on", AutoSkip::kTyping, [](AutoSkip& f) { f.ToggleForcedSkip(16, false); },
       AutoSkip::kSkipAll},
      {"forced off", AutoSkip::kSkipAll, [](AutoSkip& f) { f.ToggleForcedSkip(16, false); },
       AutoSkip::kTyping},
      {"forced at a choice", AutoSkip::kTyping, [](AutoSkip& f) { f.ToggleForcedSkip(32, false); },
       AutoSkip::kTyping},
      {"forced with hidden windows", AutoSkip::kTyping, [](AutoSkip& f) { f.ToggleForcedSkip(8, true); },
       AutoSkip::kTyping},
      {"forced when idle", AutoSkip::kIdle, [](AutoSkip& f) { f.ToggleForcedSkip(16, false); },
       AutoSkip::kIdle},
      {"cancel", AutoSkip::kSkipAll, [](AutoSkip& f) { f.OnCancel(); }, AutoSkip::kTyping},
      {"cancel in read skip", AutoSkip::kSkipRead, [](AutoSkip& f) { f.OnCancel(); }, AutoSkip::kSkipRead},
      {"choice line", AutoSkip::kSkipAll, [](AutoSkip& f) { f.OnChoice(); }, AutoSkip::kTyping},
      {"choice decided", AutoSkip::kInstant, [](AutoSkip& f) { f.OnChoiceDecided(); }, AutoSkip::kTyping},
      {"choice decided in read skip", AutoSkip::kSkipRead, [](AutoSkip& f) { f.OnChoiceDecided(); },
       AutoSkip::kSkipRead},
  };
  for (const Case& c : cases) {
    flow.set_text_mode(c.from);
    c.input(flow);
    EXPECT_EQ(flow.text_mode(), c.to) << c.what;
  }
}

TEST_F(AutoSkipTest, TheDecideAtAPromptOrWhileTyping) {
  flow.cut_voice_on_advance = true;
  AutoSkip::PromptInput in;
  in.wait_state = AutoSkip::kPausePrompt;
  AutoSkip::PromptActions a = flow.DecideAtPrompt(in);
  EXPECT_TRUE(a.handled && a.remove_prompt && a.cut_voice && !a.clear_window);
  EXPECT_EQ(a.wait_state, 0u);

  flow.set_text_mode(AutoSkip::kInstant);
  in.wait_state = AutoSkip::kPagePrompt;
  a = flow.DecideAtPrompt(in);
  EXPECT_TRUE(a.clear_window && !a.remove_prompt);
  EXPECT_EQ(a.wait_state, 0u);
  EXPECT_EQ(flow.text_mode(), AutoSkip::kTyping);

  // A window button under the pointer keeps the prompt waiting.
  in.button_took_it = true;
  a = flow.DecideAtPrompt(in);
  EXPECT_TRUE(a.handled);
  EXPECT_EQ(a.wait_state, AutoSkip::kPagePrompt);
  EXPECT_FALSE(a.clear_window || a.cut_voice);

  // Typing: the rest of the page at once (not when idle).
  in = {};
  in.wait_state = AutoSkip::kPrinting;
  flow.set_text_mode(AutoSkip::kTyping);
  flow.DecideAtPrompt(in);
  EXPECT_EQ(flow.text_mode(), AutoSkip::kInstant);
  flow.set_text_mode(AutoSkip::kIdle);
  flow.DecideAtPrompt(in);
  EXPECT_EQ(flow.text_mode(), AutoSkip::kIdle);

  // No current window at a prompt: the message, nothing changes.
  in.wait_state = AutoSkip::kPagePrompt;
  in.has_window = false;
  a = flow.DecideAtPrompt(in);
  EXPECT_FALSE(a.handled);
  EXPECT_EQ(a.wait_state, AutoSkip::kPagePrompt);
  ASSERT_EQ(dialogs.boxes.size(), 1u);
  EXPECT_EQ(dialogs.boxes[0].text, Sjis("PND_FPROMPT がアクティブなウィンドウのない状態で発行されました。"));
}

TEST_F(AutoSkipTest, StepEndsTimedWaitsAndClearsTheWindowWhileSkipping) {
  AutoSkip::StepInput in;
  in.wait_state = AutoSkip::kTimedWait;
  in.timed_wait_until = 500;
  in.now_ms = 499;
  EXPECT_FALSE(flow.Step(in).end_timed_wait);
  in.now_ms = 500;
  EXPECT_TRUE(flow.Step(in).end_timed_wait);
  in.now_ms = 0;
  flow.StartSkip();
  EXPECT_TRUE(flow.Step(in).end_timed_wait);

  for (int32_t effect : {1, 2, 3, 75}) {
    in.screen_effect = effect;
    EXPECT_EQ(flow.Step(in).clear_window_text, effect <= 2) << effect;
  }
  flow.set_text_mode(AutoSkip::kTyping);
  in.screen_effect = 1;
  EXPECT_FALSE(flow.Step(in).clear_window_text);
}

}  // namespace
}  // namespace nem
