// Script buttons and gauges: the button wait with its results, the commands' messages, and the
// gauge fill with its tint.
#include <gtest/gtest.h>

#include "graphics/script_buttons.h"
#include "looks_test_game.h"

namespace nem {
namespace {

using test::Rgb;

constexpr uint32_t kNormal = 0xC00000, kHover = 0x00C000, kPressed = 0x0000C0;

class Buttons : public test::LooksGame {
 protected:
  void SetUp() override {
    LooksGame::SetUp();
    // 40 x 60: three frames of 20 rows stacked, normal, under the pointer, pressed.
    Picture("b.bmp", test::Picture24(40, 60, [](int32_t, int32_t y) {
              return y < 20 ? kNormal : y < 40 ? kHover : kPressed;
            }));
    Picture("bg.bmp", test::Solid24(1280, 720, 0x808080));
  }
  void PointAt(int32_t x, int32_t y) { nem->pointer = {x, y}; }
  int32_t Reg() { return nem->script.Reg().i; }
  // The boxes shown by the lines (UTF-8) run now.
  std::vector<std::string> BoxesOf(std::string_view lines) {
    const size_t before = Boxes().size();
    Run(lines);
    auto all = Boxes();
    return {all.begin() + static_cast<ptrdiff_t>(before), all.end()};
  }
  ScriptButtons& buttons() { return nem->buttons; }
};

TEST_F(Buttons, WaitHoversPressesAndReturnsTheButtonNumber) {
  Run("bgon(\"bg\",0,0)\nbtn(3,0,0,0)\nbtnset(0,\"b\",100,100)\nbtnset(1,\"b\",120,100)\nbtnset(2,\"b\",300,"
      "100)\n"
      "ud(0)\nbtnenable(0)");
  ASSERT_EQ(nem->script.wait_state, 64u);
  auto shot = Shot();
  EXPECT_EQ(Rgb(At(shot, 101, 101)), kNormal);
  EXPECT_EQ(Rgb(At(shot, 301, 119)), kNormal);
  EXPECT_EQ(Rgb(At(shot, 301, 120)), 0x808080u);  // one frame tall

  PointAt(310, 105);
  buttons().HoverUpdate();
  EXPECT_EQ(buttons().Button(2)->state, 1);
  EXPECT_EQ(Rgb(At(Shot(), 310, 105)), kHover);
  PointAt(20, 20);
  buttons().HoverUpdate();
  EXPECT_EQ(Rgb(At(Shot(), 310, 105)), kNormal);

  // A release away from every button leaves the script waiting.
  EXPECT_TRUE(buttons().OnDecidePress());
  EXPECT_FALSE(buttons().OnDecideRelease());
  EXPECT_EQ(nem->script.wait_state, 64u);

  // Overlapping buttons: the later one in the table is hit.
  PointAt(125, 110);
  EXPECT_TRUE(buttons().OnDecidePress());
  EXPECT_EQ(buttons().Button(1)->state, 2);
  EXPECT_EQ(buttons().Button(0)->state, 0);
  EXPECT_EQ(Rgb(At(Shot(), 125, 110)), kPressed);
  EXPECT_TRUE(buttons().OnDecideRelease());
  EXPECT_EQ(Reg(), 1);
  EXPECT_EQ(nem->script.wait_state, 0u);
  // Outside the wait the buttons take no input.
  EXPECT_FALSE(buttons().OnDecidePress());
}

TEST_F(Buttons, HoveredAndPressedLooksLastWhileSomethingAnimates) {
  Run("bgon(\"bg\",0,0)\nbtn(1,0,0,0)\nbtnset(0,\"b\",100,100)\nud(0)\nbtnenable(0)");
  // An animated character elsewhere: every periodic update recomposes the screens.
  ImageRecord& s = *nem->scene.Sprite(1);
  s.name = "anim";
  s.kind = 3;
  s.x = 600;
  s.y = 600;
  s.width = 4;
  s.height = 4;
  s.frame_count = 2;
  s.group_count = 1;
  s.pixels.assign(32, 0xFF0000FFu);
  s.anim_table = {0, 0, 2, 0, 0, 0, 1, 0};

  PointAt(110, 105);
  buttons().HoverUpdate();
  for (int k = 0; k < 3; ++k) {
    Update();
    EXPECT_EQ(buttons().Button(0)->state, 1);
    EXPECT_EQ(Rgb(At(Shot(), 110, 105)), kHover);
    buttons().HoverUpdate();
  }
  // Held down: the pressed frame stays until the release.
  EXPECT_TRUE(buttons().OnDecidePress());
  for (int k = 0; k < 3; ++k) {
    Update();
    buttons().HoverUpdate();
    EXPECT_EQ(buttons().Button(0)->state, 2);
    EXPECT_EQ(Rgb(At(Shot(), 110, 105)), kPressed);
  }
  EXPECT_TRUE(buttons().OnDecideRelease());
  EXPECT_EQ(Reg(), 0);
}

// The periodic update puts the buttons and gauges back on every frame; the overlay shown with
// them keeps fading in and scrolling.
TEST_F(Buttons, AnOverlayKeepsAnimatingWithButtonsAndGaugesOnScreen) {
  Picture("fog.abm",
          test::PictureRun32(1280, 720, [](int32_t x, int32_t) { return 0x400000u | (x & 0xFF); }));
  // A white gauge of 20 x 10 at (300, 300), full.
  Run("bgon(\"bg\",0,0)\nbtn(1,0,0,0)\nbtnset(0,\"b\",100,100)\ngg(1,0,0,0)\ngg(0,1,20,10)\n"
      "gg(0,2,300,300)\ngg(0,4,10)\ngg(0,6,16777215)\ngg(0,7,10)\nud(0)\nggon(0,0)\n"
      "filter(1,\"fog\",4,0)");
  ScreenLooks& looks = nem->looks;
  ASSERT_EQ(looks.overlay_state(), 1);
  const int32_t rising[] = {64, 111, 147};
  for (int32_t expected : rising) {
    Update();
    EXPECT_EQ(looks.overlay_state(), 1);
    EXPECT_EQ(looks.overlay_opacity(), expected);
  }
  EXPECT_EQ(looks.overlay_x(), -1272);
  EXPECT_EQ(Rgb(At(Shot(), 110, 105)), kNormal) << "the button stays above the overlay";
  EXPECT_EQ(Rgb(At(Shot(), 305, 305)), 0xFFFFFFu) << "and the gauge too";
  EXPECT_TRUE(Boxes().empty());
  // A full redraw of the sprites with a button on it still switches the overlay off.
  Run("ud(0)");
  EXPECT_EQ(looks.overlay_state(), 0);
}

TEST_F(Buttons, HoverOverATranslucentButtonDoesNotPileUp) {
  // Kind 32, every byte at alpha 128: frame 0 white, frames 1 and 2 black.
  std::string file = test::PictureHeader(8, 24, 32);
  for (int32_t y = 0; y < 24; ++y)
    for (int32_t i = 0; i < 8 * 3; ++i) {
      file += static_cast<char>(128);
      file += static_cast<char>(y < 8 ? 255 : 0);
    }
  Picture("half.abm", file);
  Run("bgon(\"bg\",0,0)\nbtn(1,0,0,0)\nbtnset(0,\"half\",10,10)\nud(0)\nbtnenable(0)");
  const uint32_t first = Rgb(At(Shot(), 12, 12));
  EXPECT_NE(first, 0x808080u);
  for (int k = 0; k < 6; ++k) {
    PointAt(12, 12);
    buttons().HoverUpdate();
    PointAt(500, 500);
    buttons().HoverUpdate();
  }
  EXPECT_EQ(Rgb(At(Shot(), 12, 12)), first);
}

TEST_F(Buttons, CancelGivesTheCancelResultOnlyWhenOneIsSet) {
  Run("btn(2,0,0,0)\nbtnset(0,\"b\",100,100)\nud(0)\nbtnenable(0)");
  EXPECT_FALSE(buttons().OnCancel());
  EXPECT_EQ(nem->script.wait_state, 64u);

  nem->text_mode = 8;
  Run("rbtn(5)\nbtnenable(0)");
  EXPECT_EQ(nem->text_mode, 1);
  EXPECT_TRUE(buttons().OnCancel());
  EXPECT_EQ(Reg(), 5);
  EXPECT_EQ(nem->script.wait_state, 0u);

  Run("btnoff(0)\nbtnenable(0)");
  EXPECT_EQ(buttons().cancel_result, 5);  // btnoff keeps it
  Run("btnreset(-1)\nbtnenable(0)");
  EXPECT_FALSE(buttons().OnCancel());
  Run("btnenable(1)");
  Run("btndisable");
  EXPECT_EQ(nem->script.wait_state, 0u);
  Run("btnenable(1)");
  EXPECT_EQ(nem->script.wait_state, 0u);
}

TEST_F(Buttons, MessagesOfTheCommands) {
  struct Case {
    const char* lines;
    const char* message;
  } cases[] = {
      {"btn(3,0,0,0)\nbtn(7,2,1,1)", "btn コマンドのボタン番号指定が間違っています。"},
      {"btnset(\"x\",\"b\",0,0)", "btnsetコマンドの第1引数に不正な値が渡されました。"},
      {"btnset(0,5,0,0)", "btnsetコマンドの第2引数に不正な値が渡されました。"},
      {"btnset(1,\"b\",\"x\",7)", "btnsetコマンドの第3引数に不正な値が渡されました。"},
      {"btnset(1,\"b\",7,\"y\")", "btnsetコマンドの第3引数に不正な値が渡されました。"},
      {"btnset(0,\"b\",0,0,5)", "btnsetコマンドの第4引数に不正な値が渡されました。"},
      {"btnset(2,\"b\",0,0,\"cap\",\"a\",3)", "btnsetコマンドの第5引数に不正な値が渡されました。"},
      {"btnset(2,\"b\",0,0,\"cap\",3,\"a\")", "btnsetコマンドの第6引数に不正な値が渡されました。"},
      {"btnreset(\"a\")", "btnresetコマンドに不正な値が渡されました。"},
      {"gg(2,0,0,0)\ngg(5,1,1,1)", "gg コマンドのゲージ番号指定が間違っています。"},
      {"ggon(9,0)", "gg コマンドのゲージ番号指定が間違っています。"},
      {"gg(1,5,4,0)\nggon(1,0)", "ゲージ番号1のゲージに設定された方向が不正です。"},
      {"ggoff(4)", "ggoff コマンドのゲージ番号指定が間違っています。"},
  };
  for (const Case& c : cases) {
    const auto boxes = BoxesOf(c.lines);
    ASSERT_FALSE(boxes.empty()) << c.lines;
    EXPECT_EQ(boxes[0], c.message) << c.lines;
  }
  EXPECT_EQ(test::LogRecords(platform, "msgbox")[0]["caption"], "デバッグ");
  // The replacements: x and caption x take the button number.
  EXPECT_EQ(buttons().Button(1)->picture.x, 7);
  EXPECT_EQ(buttons().Button(1)->picture.y, 1);
  EXPECT_EQ(buttons().Button(2)->caption_x, 3);
  EXPECT_EQ(buttons().Button(2)->caption_y, 2);
  // Well-formed lines say nothing: the caption may be left out.
  EXPECT_TRUE(BoxesOf("btnset(0,\"b\",1,2)\nbtnset(0,\"b\",1,2,0)\nggoff(-1)\nbtn(-1,1,4,4)").empty());
}

TEST_F(Buttons, TableOperationsAndTheResetStep) {
  Picture("fog.abm", test::PictureRun32(1280, 720, [](int32_t, int32_t) { return 0xFFFFFFu; }));
  Run("btn(3,0,0,0)\nbtnset(0,\"b\",1,2,\"start\",4,5)\nbtnset(1,\"b\",1,2)\nbtnset(0,\"b\",8,9,\"\")\n"
      "btn(-1,2,50,60)\ngg(2,0,0,0)\ngg(-1,4,300,0)\ngg(1,8,50,0)\ngg(0,1,10,10)\nggon(0,0)");
  EXPECT_EQ(buttons().Button(0)->caption, "start");  // an empty caption keeps the old one
  EXPECT_EQ(buttons().Button(0)->caption_x, 4);
  for (int i = 0; i < 3; ++i) {
    EXPECT_EQ(buttons().Button(i)->picture.x, 50);
    EXPECT_EQ(buttons().Button(i)->picture.y, 60);
  }
  EXPECT_EQ(buttons().Gauge(1)->value, 150);
  EXPECT_EQ(buttons().Gauge(0)->shown, 1);

  Run("btnoff(1)");
  EXPECT_FALSE(buttons().Button(1)->HasPicture());
  EXPECT_EQ(buttons().Button(1)->state, 3);
  Run("btnset(1,\"b\",0,0)\nbtnon(-1)");
  EXPECT_EQ(buttons().Button(1)->state, 0);
  EXPECT_EQ(buttons().Button(2)->state, 0);  // no picture: untouched

  // Drawing a button switches a shown overlay off.
  Run("filter(1,\"fog\",0,0)\nud(0)");
  EXPECT_EQ(nem->looks.overlay_state(), 0);

  buttons().Reset();
  for (int i = 0; i < 3; ++i) {
    EXPECT_FALSE(buttons().Button(i)->HasPicture());
    EXPECT_EQ(buttons().Button(i)->state, 3);
    EXPECT_TRUE(buttons().Button(i)->caption.empty());
  }
  EXPECT_EQ(buttons().Gauge(0)->shown, 0);
}

TEST_F(Buttons, GaugeFillsItsShareOfTheRectangle) {
  Run("bgon(\"bg\",0,0)\nud(0)\ngg(1,0,0,0)\ngg(0,1,200,10)\ngg(0,2,100,300)\ngg(0,4,100,0)\n"
      "gg(0,6,16711680,0)\ngg(0,7,50,0)\nggon(0,0)");
  auto shot = Shot();
  EXPECT_EQ(Rgb(At(shot, 100, 300)), 0xFF0000u);
  EXPECT_EQ(Rgb(At(shot, 199, 309)), 0xFF0000u);
  EXPECT_EQ(Rgb(At(shot, 200, 305)), 0x808080u);
  EXPECT_EQ(Rgb(At(shot, 150, 310)), 0x808080u);
  // A smaller value wipes the earlier fill; a duration fills at once too.
  Run("gg(0,7,25,0)\nggon(0,500)");
  shot = Shot();
  EXPECT_EQ(Rgb(At(shot, 149, 300)), 0xFF0000u);
  EXPECT_EQ(Rgb(At(shot, 150, 300)), 0x808080u);
  // Tints raise by colour x s / 100 or lower by (255 - colour) x |s| / 100, per channel.
  Run("gg(0,3,50,0)\nggon(0,0)");
  EXPECT_EQ(Rgb(At(Shot(), 120, 305)), 0xFF8080u);
  Run("gg(0,3,-50,0)\nggon(0,0)");
  EXPECT_EQ(Rgb(At(Shot(), 120, 305)), 0x800101u);
  // No maximum: nothing filled, nothing broken. Directions 1 to 3 draw nothing.
  Run("gg(0,4,0,0)\nggon(0,0)\ngg(0,4,100,0)\ngg(0,5,2,0)\nggon(0,0)");
  EXPECT_EQ(Rgb(At(Shot(), 120, 305)), 0x808080u);
  EXPECT_TRUE(Boxes().empty());
}

}  // namespace
}  // namespace nem
