/*
 * Checks which rectangles the screens hand to the display, from which picture and with which lock
 * depth, and then the pixel results of copying, filling and block drawing. The fixture builds the
 * engine's objects on a fake platform whose Present appends to a list, and its tests drive the
 * screens and read that list back. Screens must be created before their pixels are touched. The
 * last test needs no platform: it works on two screens of its own and compares single pixels.
 */
#include "graphics/screens.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <vector>

#include "app/app_base.h"
#include "app/nem_base.h"
#include "graphics/draw_rect.h"
#include "graphics/scene.h"

namespace nem {
namespace {

// Just enough of a platform to see what the screens hand to the display and under which lock.
struct Presented {
  platform::Rect rect;
  int32_t stride;
  uint32_t first;  // the presented rectangle's top left pixel
  int lock_depth;  // how deep the presentation lock was held meanwhile
};

// Counts nesting instead of blocking. It holds a reference to the platform's counter, so a lock
// must not outlive the platform that made it.
class FakeLock : public platform::Lock {
 public:
  explicit FakeLock(int& depth) : depth_(depth) {}
  void Enter() override { ++depth_; }
  void Leave() override { --depth_; }

 private:
  int& depth_;
};

// One object plays all the interfaces. Those after Platform are private bases, so outside code
// reaches them only through the accessors, which may return *this because they are members.
class FakePlatform : public platform::Platform,
                     platform::Clock,
                     platform::Threads,
                     platform::Display,
                     platform::Input,
                     platform::Dialogs,
                     platform::EventLog {
 public:
  std::vector<Presented> presented;
  int lock_depth = 0;
  int boxes = 0;

  platform::Clock& clock() override { return *this; }
  platform::Threads& threads() override { return *this; }
  // A test that reaches for files ends the whole process here, since there is no file object to
  // return.
  platform::Files& files() override { std::abort(); }
  platform::Display& display() override { return *this; }
  platform::Input& input() override { return *this; }
  platform::Dialogs& dialogs() override { return *this; }
  platform::EventLog& log() override { return *this; }
  bool PeekMessage(platform::Message&) override { return false; }
  void PostMessage(platform::Message) override {}
  std::string ProgramPath() override { return "/nowhere/nem"; }
  bool AcquireInstanceLock(std::string_view) override { return true; }
  void ReleaseInstanceLock() override {}
  bool OpenExternal(std::string_view) override { return false; }
  // Clock
  uint32_t TickCount() override { return 0; }
  // Both clocks stand still at 0, so nothing in these tests can wait for time to pass.
  uint32_t TimeGetTime() override { return 0; }
  uint32_t TimerMinPeriod() override { return 1; }
  void BeginPeriod(uint32_t) override {}
  void EndPeriod(uint32_t) override {}
  void Sleep(uint32_t) override {}
  // Threads
  std::unique_ptr<platform::Event> CreateEvent(bool, bool) override { return nullptr; }
  // Every lock made here shares one counter, so a depth of 1 means that a single lock was held,
  // once.
  std::unique_ptr<platform::Lock> CreateLock() override { return std::make_unique<FakeLock>(lock_depth); }
  std::unique_ptr<platform::Thread> StartThread(std::function<void()>, size_t) override { return nullptr; }
  uint64_t CurrentThreadId() override { return 1; }
  void SleepThread(uint32_t) override {}
  // Display
  bool CreateWindow(std::string_view, int32_t, int32_t) override { return true; }
  void ShowWindow(bool) override {}
  void SetCaption(std::string_view) override {}
  platform::DesktopInfo Desktop() override { return {}; }
  void SetDisplayMode(int) override {}
  int DisplayMode() override { return 0; }
  void SetMenuStrip(int32_t) override {}
  void PresentMenuStrip(const uint32_t*, int32_t, int32_t, bool) override {}
  void Present(const uint32_t* pixels, int32_t stride, const platform::Rect& dirty) override {
    // The pointer is the start of the whole picture, not of the rectangle, and the stride counts
    // pixels. The pixel is copied now because later drawing may change it. An empty rectangle at
    // the right or bottom edge could index past the picture.
    presented.push_back({dirty, stride, pixels[dirty.top * stride + dirty.left], lock_depth});
  }
  bool IsActive() override { return true; }
  bool IsMinimized() override { return false; }
  void Minimize() override {}
  void Restore() override {}
  void BringToFront() override {}
  void InhibitScreenSaver(bool) override {}
  platform::Point GetPointer() override { return {}; }
  void WarpPointer(platform::Point) override {}
  void StartTextInput(const platform::Rect&) override {}
  void StopTextInput() override {}
  // Input
  void GetKeyboard(uint8_t keys[256]) override { std::fill_n(keys, 256, 0); }
  platform::MouseState GetMouse() override { return {}; }
  // Dialogs, log
  int MessageBox(std::string_view, std::string_view, platform::BoxButtons, platform::BoxIcon) override {
    ++boxes;
    return platform::kIdOk;
  }
  void Record(std::string_view, const std::vector<platform::LogField>&) override {}
};

class ScreensTest : public ::testing::Test {
 protected:
  // The order of these members matters: each is built from the one before it, and destruction runs
  // in reverse, so the lock counter is still there when the screens go.
  FakePlatform platform_;
  CAppBase app_{platform_};
  std::unique_ptr<CNemBase> nem_ = std::make_unique<CNemBase>(app_);
  Screens& screens() { return nem_->screens; }
};

TEST_F(ScreensTest, ClearAllBlacksEveryScreenAndPresentsTheFront) {
  Screens& s = screens();
  s.Present({0, 0, 1280, 720});  // nothing exists yet: nothing to show
  EXPECT_TRUE(platform_.presented.empty());
  ASSERT_TRUE(s.Create());
  for (VirtualScreen* v : {&s.front(), &s.window(), &s.back(), &s.scene()}) v->Fill(0x00FFFFFFu);
  // Moves the source away from the front so that the check after ClearAll can tell that it was set
  // back.
  s.SetPresentationSource(s.back());
  s.ClearAll();
  for (VirtualScreen* v : {&s.front(), &s.window(), &s.back(), &s.scene()}) {
    EXPECT_EQ(v->pixels()[0], 0u);
    EXPECT_EQ(v->pixels()[1280 * 720 - 1], 0u);
  }
  EXPECT_EQ(&s.presentation_source(), &s.front());

  // Marks row 5, column 3, the top left corner of the next rectangle, so the recorded first pixel
  // shows that both offsets were applied.
  s.front().pixels()[5 * 1280 + 3] = 0x00ABCDEFu;
  // Out-of-picture coordinates are clamped; an empty rectangle shows nothing.
  s.Present({3, 5, 2000, 900});
  // Clamping turns left -20 into 0 while right is already 0, which leaves no width.
  s.Present({-20, -20, 0, 100});
  ASSERT_EQ(platform_.presented.size(), 1u);
  const Presented& p = platform_.presented[0];
  EXPECT_EQ(p.rect.left, 3);
  EXPECT_EQ(p.rect.top, 5);
  EXPECT_EQ(p.rect.right, 1280);
  EXPECT_EQ(p.rect.bottom, 720);
  EXPECT_EQ(p.stride, 1280);
  EXPECT_EQ(p.first, 0x00ABCDEFu);
  EXPECT_EQ(p.lock_depth, 1);
  EXPECT_EQ(platform_.lock_depth, 0);
}

TEST_F(ScreensTest, PresentsTheChosenSource) {
  Screens& s = screens();
  ASSERT_TRUE(s.Create());
  s.back().Fill(0x000000FFu);  // red
  s.SetPresentationSource(s.back());
  s.PresentRect(10, 10, 19, 19);
  s.SelectFrontAsSource();
  s.PresentRect(10, 10, 19, 19);
  ASSERT_EQ(platform_.presented.size(), 2u);
  // Fill takes red in its lowest byte, while stored pixels have it in the third: 0x000000FF
  // becomes 0x00FF0000.
  EXPECT_EQ(platform_.presented[0].first, 0x00FF0000u);
  EXPECT_EQ(platform_.presented[1].first, 0u);
  // PresentRect takes inclusive corners and the display gets exclusive ones, so 19 becomes 20.
  EXPECT_EQ(platform_.presented[1].rect.right, 20);
}

TEST_F(ScreensTest, TheWholePictureGoesOutOnlyAfterAScreenWasHandedOutForWriting) {
  Screens& s = screens();
  ASSERT_TRUE(s.Create());
  // Through this const reference the accessors pick their const form, which does not count as
  // handing a screen out for writing.
  const Screens& view = s;
  const platform::Rect whole{0, 0, 1280, 720};
  s.Present(whole);  // the first one always goes out
  ASSERT_EQ(platform_.presented.size(), 1u);
  // Nothing written since: the frame loop's whole pictures are dropped; parts still go out.
  s.Present(whole);
  EXPECT_EQ(view.front().pixels()[0], 0u);  // reading takes the const form
  s.Present(whole);
  s.PresentRect(0, 0, 9, 9);
  ASSERT_EQ(platform_.presented.size(), 2u);
  EXPECT_EQ(platform_.presented[1].rect.right, 10);
  // A part does not count as the whole picture: a change drawn before it still goes out.
  struct Step {
    const char* what;
    std::function<void()> change;
  };
  // Each entry is one way to make the next whole picture due. The source entry fetches the back
  // screen through the const view, so only SetPresentationSource itself can cause the change.
  const Step steps[] = {
      {"front", [&] { s.front().pixels()[0] = 0x00123456u; }},
      {"back", [&] { s.back().Fill(1); }},
      {"window", [&] { s.window().Fill(1); }},
      {"scene", [&] { s.scene().Fill(1); }},
      {"source", [&] { s.SetPresentationSource(view.back()); }},
      {"front as source", [&] { s.SelectFrontAsSource(); }},
      {"mark", [&] { s.MarkChanged(); }},
  };
  for (const Step& step : steps) {
    const size_t before = platform_.presented.size();
    step.change();
    s.PresentRect(0, 0, 9, 9);
    s.Present(whole);
    s.Present(whole);
    // Two of the three calls get through: the part and the first whole picture. The second whole
    // picture is dropped, which also leaves nothing pending for the next entry.
    EXPECT_EQ(platform_.presented.size(), before + 2) << step.what;
  }
  // Entries 0 and 1 came before the loop and 2 is the first step's part, so 3 is its whole
  // picture.
  EXPECT_EQ(platform_.presented[3].first, 0x00123456u);
}

TEST_F(ScreensTest, UBitBltPresentsTheUnionOnceWhenItEnds) {
  Screens& s = screens();
  ASSERT_TRUE(s.Create());
  { CUBitBlt empty(s); }
  EXPECT_TRUE(platform_.presented.empty());
  {
    // The inner scope matters, as the presentation happens in the destructor. The arguments are
    // target position, source position and size: 100 to 110 joined with 40 to 70 gives 40 to 110,
    // and 50 to 70 joined with 60 to 90 gives 50 to 90.
    CUBitBlt blt(s);
    blt.Add(100, 50, 0, 0, 10, 20);
    blt.Add(40, 60, 5, 5, 30, 30);
  }
  ASSERT_EQ(platform_.presented.size(), 1u);
  const platform::Rect& r = platform_.presented[0].rect;
  EXPECT_EQ(r.left, 40);
  EXPECT_EQ(r.top, 50);
  EXPECT_EQ(r.right, 110);
  EXPECT_EQ(r.bottom, 90);

  CDrawRect rect;
  platform::Rect src, dst;
  EXPECT_FALSE(rect.Take(src, dst));
  // Source and target grow separately. The targets span 7 to 10 and 0 to 1 across, giving 0 to 10;
  // the sources span 2 to 6 and 0 to 1 down, giving a bottom of 6.
  rect.Add(7, 8, 1, 2, 3, 4);
  rect.Add(0, 8, 0, 0, 1, 1);
  ASSERT_TRUE(rect.Take(src, dst));
  EXPECT_EQ(dst.left, 0);
  EXPECT_EQ(dst.right, 10);
  EXPECT_EQ(src.left, 0);
  EXPECT_EQ(src.bottom, 6);
  EXPECT_FALSE(rect.holds());  // taking resets
}

TEST(VirtualScreenOps, CopyRectFillAndBlocks) {
  // Declared before the screens that receive its address, so it outlives them.
  const int mmx = 1;
  VirtualScreen a, b;
  ASSERT_TRUE(a.Create(&mmx));
  ASSERT_TRUE(b.Create(&mmx));
  a.Fill(0x00030201u);
  EXPECT_EQ(a.pixels()[0], 0x00010203u);
  a.pixels()[1279] = 0xFF00FF00u;
  // Inclusive corners; the copy is clipped at the destination's edge.
  VirtualScreen::CopyRect(a, b, 1270, 0, 1279, 0, 1275, 3);
  EXPECT_EQ(b.pixels()[3 * 1280 + 1275], 0x00010203u);
  EXPECT_EQ(b.pixels()[3 * 1280 + 1279], 0x00010203u);
  EXPECT_EQ(b.pixels()[4 * 1280], 0u);  // nothing wrapped into the next row
  // Five columns, 1275 to 1279, land on 0 to 4, so the marked pixel at 4 proves that the right
  // corner is included.
  VirtualScreen::CopyRect(a, b, 1275, 0, 1279, 0, 0, 0);
  EXPECT_EQ(b.pixels()[4], 0xFF00FF00u);

  // Blocks at negative positions lose their left and top.
  const uint32_t block[6] = {0x01010101u, 0x02020202u, 0x03030303u, 0x04040404u, 0x05050505u, 0x06060606u};
  b.Fill(0);
  // Of the three by two block only the second row's last two values remain, block[4] and block[5],
  // so column 2 stays 0.
  b.DrawBlock(block, 3, 2, -1, -1, false, 255);
  EXPECT_EQ(b.pixels()[0], 0x05050505u);
  EXPECT_EQ(b.pixels()[1], 0x06060606u);
  EXPECT_EQ(b.pixels()[2], 0u);
  b.DrawBlock(block, 3, 2, 0, 0, true, 255);  // adds (odd width: colour bytes only)
  EXPECT_EQ(b.pixels()[0], 0x05060606u);
  b.DrawBlock(block + 5, 1, 1, 1279, 719, false, 128);  // opacity, plain form at width 1
  // Half of 6 is 3 in each colour byte, and the top byte keeps the target's 0.
  EXPECT_EQ(b.pixels()[1280 * 720 - 1], 0x00030303u);

  const uint8_t indices[4] = {0, 1, 1, 0};
  uint8_t palette[1024] = {};
  // An entry takes four bytes, lowest colour byte first, so bytes 4 to 6 are index 1 and read as
  // 0x00605040.
  palette[4] = 0x40, palette[5] = 0x50, palette[6] = 0x60;
  b.Fill(0x00FFFFFFu);
  // Index 0 is skipped, not drawn in its palette colour: that entry is black, yet the white below
  // it must survive.
  b.DrawIndices(palette, indices, 1278, 0, 2, 2);
  EXPECT_EQ(b.pixels()[1278], 0x00FFFFFFu);  // index 0
  EXPECT_EQ(b.pixels()[1279], 0x00605040u);
  EXPECT_EQ(b.pixels()[1280 + 1278], 0x00605040u);
}

}  // namespace
}  // namespace nem
