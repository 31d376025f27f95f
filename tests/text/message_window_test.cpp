#include "text/message_window.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <string>
#include <vector>

#include "platform/sjis.h"
#include "text/font_fixture.h"

namespace nem {
namespace {

using test::RecordingDialogs;

struct FakePicture {
  int16_t width, height;
  int8_t kind;
  std::vector<uint32_t> band_colours;  // equal horizontal bands from the top
};

// Pictures by name, made on the spot; an unknown name fails to load.
class Pictures {
 public:
  std::map<std::string, FakePicture> known;
  WindowPictureLoader Loader() {
    return [this](ImageRecord& r, std::string_view name) {
      auto it = known.find(std::string(name));
      if (it == known.end()) return false;
      const FakePicture& p = it->second;
      r = ImageRecord{};
      r.name = std::string(name);
      r.width = p.width;
      r.height = p.height;
      r.kind = p.kind;
      r.pixels.resize(static_cast<size_t>(p.width) * p.height);
      const size_t bands = p.band_colours.size();
      for (int32_t y = 0; y < p.height; ++y) {
        for (int32_t x = 0; x < p.width; ++x) {
          r.pixels[static_cast<size_t>(y * p.width + x)] =
              p.band_colours[static_cast<size_t>(y) * bands / p.height];
        }
      }
      return true;
    };
  }
};

class MessageWindowTest : public ::testing::Test {
 protected:
  void Wnd(int32_t index, int32_t sub, std::vector<WndArg> args = {}) { windows.Wnd(index, sub, args, 80); }
  RecordingDialogs dialogs;
  Pictures pictures;
  MessageWindows windows{dialogs, pictures.Loader()};
};

TEST_F(MessageWindowTest, TheTableIsCreatedClosedWithWindowZeroCurrent) {
  struct Case {
    int32_t count;
    size_t windows;
    size_t messages;
  };
  const Case cases[] = {{3, 3, 0}, {1, 1, 0}, {0, 1, 1}, {-2, 1, 1}};
  for (const Case& c : cases) {
    dialogs.boxes.clear();
    Wnd(c.count, 0);
    ASSERT_EQ(windows.size(), c.windows) << c.count;
    EXPECT_EQ(windows.current_index(), 0);
    for (size_t i = 0; i < windows.size(); ++i) EXPECT_EQ(windows.at(i).state, MessageWindow::kClosed);
    ASSERT_EQ(dialogs.boxes.size(), c.messages);
    if (c.messages) {
      EXPECT_EQ(dialogs.boxes[0].caption, Sjis("デバッグ"));
    }
  }
  Wnd(2, 3);  // any other sub-command creates the table too
  EXPECT_EQ(windows.size(), 2u);
}

TEST_F(MessageWindowTest, SubCommandsSetOneWindowOrEveryWindowForMinusOne) {
  Wnd(3, 0);
  Wnd(-1, 4, {{20}, {16}, {6}, {2}, {3}, {20}});  // layout of every window
  Wnd(1, 1, {{800}, {200}});
  Wnd(1, 2, {{240}, {500}});
  Wnd(2, 5, {{10}, {12}, {700}, {150}, {0x336699}});
  for (size_t i = 0; i < 3; ++i) {
    const MessageWindow& w = windows.at(i);
    EXPECT_EQ(w.left_margin, 20);
    EXPECT_EQ(w.top_margin, 16);
    EXPECT_EQ(w.line_spacing, 6);
    EXPECT_EQ(w.char_spacing, 2);
    EXPECT_EQ(w.lines_per_window, 3);
    EXPECT_EQ(w.chars_per_line, 20);
    EXPECT_EQ(w.cursor_x, 20);
    EXPECT_EQ(w.cursor_y, 16);
  }
  EXPECT_EQ(windows.at(1).width, 800);
  EXPECT_EQ(windows.at(1).y, 500);
  EXPECT_EQ(windows.at(0).width, 0);
  const MessageWindow& w2 = windows.at(2);
  EXPECT_EQ(w2.area[2], 700);
  EXPECT_EQ((std::vector<int>{w2.tint[0], w2.tint[1], w2.tint[2]}), (std::vector<int>{0x33, 0x66, 0x99}));
  EXPECT_EQ(w2.opacity_copy, 80);
  EXPECT_TRUE(dialogs.boxes.empty());

  pictures.known["btn"] = {60, 90, 32, {0xFF0000FFu}};
  Wnd(-1, 9, {{"btn"}, {"skip"}, {10}, {20}});  // buttons and frames: index -1 does nothing
  Wnd(-1, 6, {{"btn"}, {0}, {0}});
  for (size_t i = 0; i < 3; ++i) {
    EXPECT_TRUE(windows.at(i).buttons.empty());
    EXPECT_FALSE(windows.at(i).frame.HasPicture());
  }
  Wnd(7, 1, {{1}, {1}});  // out of range: a message, nothing else
  ASSERT_EQ(dialogs.boxes.size(), 1u);
  EXPECT_EQ(dialogs.boxes[0].caption, Sjis("デバッグ"));
}

TEST_F(MessageWindowTest, PicturesPlaceFramesPromptsAndButtons) {
  pictures.known["frame"] = {900, 220, 32, {0xFF202020u}};
  pictures.known["page"] = {48, 192, 32, {0xFF0000FFu}};
  pictures.known["pause"] = {32, 64, 32, {0xFF00FF00u}};
  pictures.known["flat"] = {48, 20, 32, {0xFF00FF00u}};
  pictures.known["btn"] = {60, 90, 32, {0xFF0000FFu}};
  pictures.known["lbl"] = {40, 10, 32, {0xFFFFFFFFu}};
  Wnd(2, 0);
  Wnd(0, 1, {{800}, {300}});
  Wnd(0, 6, {{"frame"}, {""}, {-10}});
  const MessageWindow& w = windows.at(0);
  EXPECT_EQ(w.width, 900);   // grown to the picture
  EXPECT_EQ(w.height, 300);  // already larger
  EXPECT_EQ(w.frame.y, -10);
  Wnd(0, 7, {{"page"}, {-1}, {40}});
  EXPECT_EQ(w.page_prompt.frame, 3);  // four square frames
  EXPECT_EQ(w.page_prompt_follows_cursor, -1);
  Wnd(0, 7, {{"page"}, {700}, {40}});
  EXPECT_EQ(w.page_prompt_follows_cursor, 0);
  Wnd(-1, 8, {{"pause"}});
  EXPECT_EQ(windows.at(1).pause_prompt.frame, 1);
  Wnd(0, 9, {{"btn"}, {"automode"}, {10}, {20}, {"lbl"}, {3}, {4}});
  Wnd(0, 9, {{"btn"}, {"skip"}, {80}, {20}, {""}});
  ASSERT_EQ(w.buttons.size(), 2u);
  EXPECT_EQ(w.buttons[0].command, "automode");
  EXPECT_EQ(w.buttons[0].label.x, 3);
  EXPECT_FALSE(w.buttons[1].label.HasPicture());
  EXPECT_TRUE(dialogs.boxes.empty());

  // A prompt shorter than it is wide is shown as one frame, with a message.
  Wnd(1, 8, {{"flat"}});
  EXPECT_EQ(windows.at(1).pause_prompt.frame, 0);
  EXPECT_EQ(dialogs.boxes.size(), 1u);
  // Empty names free one window's frame and delete a window's buttons.
  Wnd(0, 6, {{""}});
  EXPECT_FALSE(w.frame.HasPicture());
  Wnd(0, 9, {{""}});
  EXPECT_TRUE(w.buttons.empty());
}

TEST_F(MessageWindowTest, PromptFramesRunFromTheLastToTheFirstEvery66Ms) {
  struct Case {
    uint32_t elapsed;
    int32_t frame;
    bool restart;
  };
  // A 48 x 192 prompt: four frames.
  const Case cases[] = {{0, 3, false},   {65, 3, false},  {66, 2, false},
                        {198, 0, false}, {263, 0, false}, {264, 3, true}};
  for (const Case& c : cases) {
    bool restart = false;
    EXPECT_EQ(MessageWindows::PromptFrame(c.elapsed, 4, restart), c.frame) << c.elapsed;
    EXPECT_EQ(restart, c.restart) << c.elapsed;
  }
}

TEST_F(MessageWindowTest, OpenCloseHideAndShowFollowTheStates) {
  WindowFade fade;
  bool closed = false;
  EXPECT_FALSE(windows.Open(0, 0, fade));  // no table yet: no current window
  EXPECT_FALSE(windows.Close(0, 0, fade, closed));
  ASSERT_EQ(dialogs.boxes.size(), 2u);
  EXPECT_EQ(dialogs.boxes[0].text, Sjis("カレントウィンドウが指定されていません。"));

  Wnd(3, 0);
  ASSERT_TRUE(windows.Open(1000, 0, fade));
  EXPECT_EQ(fade.duration_ms, 100u);  // 0 means 100
  EXPECT_TRUE(fade.opening);
  EXPECT_EQ(windows.at(0).state, MessageWindow::kOpen);
  EXPECT_FALSE(windows.Open(1000, 500, fade));  // only a closed window opens

  // The cancel action hides open windows, and shows hidden ones when none is open.
  EXPECT_TRUE(windows.ToggleHidden());
  EXPECT_EQ(windows.at(0).state, MessageWindow::kHidden);
  // With every window hidden a click only shows them again.
  EXPECT_TRUE(windows.ShowOnDecide());
  EXPECT_EQ(windows.at(0).state, MessageWindow::kOpen);
  EXPECT_FALSE(windows.ShowOnDecide());  // a window is open: the decide goes on as usual

  // Selecting another window hands it the state byte.
  windows.Select(2);
  EXPECT_EQ(windows.current_index(), 2);
  EXPECT_EQ(windows.at(2).state, MessageWindow::kOpen);
  windows.Select(5);
  EXPECT_EQ(windows.current_index(), 2);

  EXPECT_FALSE(windows.Close(2000, 0, fade, closed));  // no time: closed at once, no fade
  EXPECT_TRUE(closed);
  EXPECT_EQ(windows.at(2).state, MessageWindow::kClosed);
  windows.Open(2000, 300, fade);
  ASSERT_TRUE(windows.Close(2500, 300, fade, closed));
  EXPECT_FALSE(fade.opening);
  // Window 0 kept its own state byte when window 2 took it over: it is still open.
  EXPECT_TRUE(windows.ToggleHidden());
  EXPECT_EQ(windows.at(0).state, MessageWindow::kHidden);

  windows.at(0).cursor_x = 99;
  windows.at(0).left_margin = 5;
  windows.ResetAll();
  EXPECT_EQ(windows.at(0).cursor_x, 5);
  EXPECT_EQ(windows.at(0).state, MessageWindow::kClosed);
}

TEST_F(MessageWindowTest, FadesBlendByElapsedTimeAndEndEarlyOnCtrl) {
  const WindowFade fade{true, 1000, 1000};
  struct Case {
    uint32_t now;
    int32_t factor;
    bool ctrl, finished;
  };
  const Case cases[] = {{1000, 0, false, false},  {1500, 128, false, false}, {1999, 255, false, false},
                        {2000, 256, false, true}, {1001, 0, true, true},     {999, 256, false, true}};
  for (const Case& c : cases) {
    EXPECT_EQ(fade.Factor(c.now), c.factor) << c.now;
    EXPECT_EQ(fade.Finished(c.now, false, false, c.ctrl), c.finished) << c.now;
  }
  EXPECT_TRUE(fade.Finished(1000, true, false, false));  // skip mode
  EXPECT_TRUE(fade.Finished(1000, false, true, false));  // no effects

  CBuffer without, with, front;
  for (CBuffer* b : {&without, &with, &front}) b->Create(CBuffer::kMemory, 4, 4, nullptr);
  for (int32_t y = 0; y < 4; ++y) {
    for (int32_t x = 0; x < 4; ++x) without.At(x, y) = 0x00102030u, with.At(x, y) = 0x00F0E0D0u;
  }
  fade.Compose(without, with, front, 1500);  // 128 / 256 of the way: c + ((s - c) * 128 >> 8)
  EXPECT_EQ(front.At(2, 2) & 0xFFFFFF, 0x00808080u);
  const WindowFade closing{false, 1000, 1000};
  closing.Compose(without, with, front, 1000);
  EXPECT_EQ(front.At(0, 0) & 0xFFFFFF, 0x00F0E0D0u);  // a close starts from the window
}

TEST_F(MessageWindowTest, ButtonsAreHitInsideOneFrameAndStateThreeIsSkipped) {
  pictures.known["btn"] = {60, 90, 32, {0xFF0000FFu}};
  Wnd(1, 0);
  Wnd(0, 2, {{100}, {200}});
  Wnd(0, 9, {{"btn"}, {"a"}, {10}, {20}});
  Wnd(0, 9, {{"btn"}, {"b"}, {10}, {20}});  // the same place: found only when the first is skipped
  const MessageWindow& w = windows.at(0);
  struct Case {
    int32_t x, y, hit;
  };
  const Case cases[] = {{110, 220, 0},  {169, 249, 0},  {109, 220, -1},
                        {170, 220, -1}, {110, 250, -1}, {110, 219, -1}};
  for (const Case& c : cases) EXPECT_EQ(MessageWindows::HitButton(w, c.x, c.y), c.hit) << c.x << "," << c.y;
  windows.at(0).buttons[0].state = 3;
  EXPECT_EQ(MessageWindows::HitButton(w, 110, 220), 1);
}

// The colour bytes of a blend of s over c by weight a, in the two-pixel form the screens' blends
// use: c + ((s - c) * (a >> 1)) >> 7, saturated.
uint32_t Mix(uint32_t c, uint32_t s, int a) {
  uint32_t out = 0;
  for (int k = 0; k < 3; ++k) {
    const int cv = static_cast<int>(c >> (8 * k) & 0xFF), sv = static_cast<int>(s >> (8 * k) & 0xFF);
    out |= static_cast<uint32_t>(std::clamp(cv + (((sv - cv) * (a >> 1)) >> 7), 0, 255)) << (8 * k);
  }
  return out;
}

TEST_F(MessageWindowTest, DrawWindowRestoresTheRectangleAndDrawsFramePlateAndButtons) {
  // Button frames: 0 red, 1 green, 2 blue (opaque).
  pictures.known["btn"] = {20, 30, 32, {0xFFFF0000u, 0xFF00FF00u, 0xFF0000FFu}};
  pictures.known["frame"] = {50, 40, 32, {0xFF808080u}};
  Wnd(1, 0);
  Wnd(0, 2, {{100}, {100}});
  Wnd(0, 1, {{300}, {200}});
  Wnd(0, 6, {{"frame"}, {200}, {120}});
  Wnd(0, 9, {{"btn"}, {"automode"}, {10}, {10}});
  Wnd(0, 9, {{"btn"}, {"skip"}, {40}, {10}});
  auto screen = [](uint32_t pixel) {
    CBuffer b;
    b.Create(CBuffer::kMemory, 720, 1280, nullptr);
    for (int32_t y = 0; y < 720; ++y) {
      for (int32_t x = 0; x < 1280; ++x) b.At(x, y) = pixel;
    }
    return b;
  };
  const CBuffer source = screen(0x00102030u), clean = screen(0x00445566u), plate = screen(0x00FFFFFFu);
  CBuffer small_plate;
  small_plate.Create(CBuffer::kMemory, 96, 304, nullptr);
  for (int32_t y = 0; y < 96; ++y) {
    for (int32_t x = 0; x < 304; ++x) small_plate.At(x, y) = 0x00FFFFFFu;
  }
  struct Case {
    int32_t px, py;
    bool active, automode;
    uint8_t skip_state;
    uint32_t automode_frame, skip_frame;  // colour each button shows
  };
  const uint32_t red = 0xFFFF0000u, green = 0xFF00FF00u, blue = 0xFF0000FFu;
  const Case cases[] = {
      {0, 0, true, false, 0, red, red},        // pointer outside 1 ... 1280: every button normal
      {145, 115, true, false, 0, red, green},  // over "skip"
      {145, 115, true, false, 2, red, blue},   // over "skip" while it is pressed
      {145, 115, false, true, 0, blue, red},   // inactive: normal, "automode" lit in auto mode
      {115, 115, true, true, 0, blue, red},    // over "automode" in auto mode: lit
  };
  for (const Case& c : cases) {
    windows.at(0).buttons[1].state = c.skip_state;
    CBuffer dst = screen(0x00999999u);
    WindowLook look;
    look.opacity_percent = 50;
    look.pointer_x = c.px, look.pointer_y = c.py;
    look.game_active = c.active;
    look.auto_mode = c.automode;
    look.name_plate = &small_plate;
    look.clean = &clean;
    MessageWindows::DrawWindow(source, windows.at(0), dst, look);
    const int k = 50 * 255 / 100;
    EXPECT_EQ(dst.At(99, 150), 0x00999999u);   // outside the window
    EXPECT_EQ(dst.At(120, 250), 0x00102030u);  // restored from the source
    EXPECT_EQ(dst.At(305, 230) & 0xFFFFFF, Mix(0x00102030u, 0xFF808080u, 255 * k >> 8));  // the frame
    EXPECT_EQ(dst.At(115, 115) & 0xFFFFFF, Mix(0x00102030u, c.automode_frame, 255) & 0xFFFFFF) << c.px;
    EXPECT_EQ(dst.At(145, 115) & 0xFFFFFF, Mix(0x00102030u, c.skip_frame, 255) & 0xFFFFFF) << c.px;
    // The name plate at (window + 222, window + 63), restored from the clean screen first.
    EXPECT_EQ(dst.At(330, 170) & 0xFFFFFF, Mix(0x00445566u, 0x00FFFFFFu, k) & 0xFFFFFF);
  }
  CBuffer dst = screen(0x00999999u);
  WindowLook plain;
  plain.play_mode = 2;
  plain.name_plate = &small_plate;
  plain.clean = &clean;
  MessageWindows::DrawWindow(source, windows.at(0), dst, plain);
  EXPECT_EQ(dst.At(330, 170) & 0xFFFFFF, 0x00102030u);  // play mode 2: no plate
  (void)plate;
}

TEST_F(MessageWindowTest, PromptsGoAtTheCursorOrTheNextLineStartAndAnimateInPlace) {
  Wnd(1, 0);
  Wnd(0, 4, {20, 16, 6, 2, 3, 20});
  MessageWindow& w = windows.at(0);
  struct Case {
    uint8_t column;
    int16_t cursor_x, cursor_y;
    int32_t x, y;
  };
  // Size 24: a full line sends the prompt to the left margin one line (6 + 24) lower.
  const Case cases[] = {
      {5, 130, 46, 130, 46}, {19, 400, 46, 400, 46}, {20, 520, 46, 20, 76}, {21, 540, 46, 20, 76}};
  for (const Case& c : cases) {
    w.column = c.column, w.cursor_x = c.cursor_x, w.cursor_y = c.cursor_y;
    const platform::Point p = MessageWindows::PromptPosition(w, 24);
    EXPECT_EQ(p.x, c.x) << int{c.column};
    EXPECT_EQ(p.y, c.y) << int{c.column};
  }

  // A 48 x 192 page prompt: frame 1 of four (rows 48 ... 95) drawn over the clean picture and the
  // frame picture under it.
  pictures.known["page"] = {48, 192, 32, {0xFFFF0000u, 0xFF00FF00u, 0xFF0000FFu, 0xFFFFFFFFu}};
  pictures.known["frame"] = {600, 200, 24, {0xFF404040u}};
  Wnd(0, 2, {100, 400});
  Wnd(0, 6, {"frame", 0, 0});
  Wnd(0, 7, {"page", 500, 120});
  CBuffer clean, dst;
  clean.Create(CBuffer::kMemory, 720, 1280, nullptr);
  dst.Create(CBuffer::kMemory, 720, 1280, nullptr);
  for (int32_t y = 0; y < 720; ++y) {
    for (int32_t x = 0; x < 1280; ++x) clean.At(x, y) = 0x00102030u, dst.At(x, y) = 0x00777777u;
  }
  const platform::Rect r = MessageWindows::DrawPrompt(clean, w, true, 1, 100, dst);
  EXPECT_EQ(r.left, 600);
  EXPECT_EQ(r.top, 520);
  EXPECT_EQ(r.Width(), 48);
  EXPECT_EQ(r.Height(), 48);
  EXPECT_EQ(dst.At(620, 540) & 0xFFFFFF, Mix(Mix(0x00102030u, 0x00404040u, 255), 0xFF00FF00u, 255));
  EXPECT_EQ(dst.At(599, 540), 0x00777777u);  // nothing outside the rectangle
  EXPECT_EQ(dst.At(620, 568), 0x00777777u);
}

}  // namespace
}  // namespace nem
