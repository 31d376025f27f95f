/*
 * Drives the headless platform through scripted options and checks what it answers, logs, draws
 * and queues. Apart from the PNG round trip, the tests build a HeadlessPlatform from a
 * HeadlessOptions that is filled in first and then moved in. Time is virtual: clock().Sleep()
 * moves it on, and shots, input events and run limits fall due as it passes them, so the order of
 * Sleep calls and state changes decides the results. Several checks sit exactly on a limit and one
 * millisecond beside it.
 */
#include "platform/headless/headless_platform.h"

#include <gtest/gtest.h>
#include <png.h>

#include <filesystem>

#include "platform/headless/png_writer.h"
#include "platform/key_codes.h"
#include "platform/sjis.h"
#include "support/headless_test.h"

namespace nem::platform::headless {
namespace {

using test::LogRecords;
using test::TempDir;

// Only boxes with two buttons use up an answer: "a" takes "no", "b" takes none, "c" takes "cancel"
// and "d" takes "yes". With the list empty, "e" and "f" fall back to the agreeing button, Yes or
// OK.
TEST(HeadlessDialogs, TwoButtonBoxesTakeTheAnswersInOrder) {
  HeadlessOptions options;
  options.answers = {"no", "cancel", "yes"};
  HeadlessPlatform p(std::move(options));
  Dialogs& d = p.dialogs();
  const std::string cap = Sjis("確認");
  EXPECT_EQ(d.MessageBox(cap, "a", BoxButtons::kYesNo, BoxIcon::kQuestion), kIdNo);
  EXPECT_EQ(d.MessageBox(cap, "b", BoxButtons::kOk, BoxIcon::kWarning), kIdOk) << "takes no answer";
  EXPECT_EQ(d.MessageBox(cap, "c", BoxButtons::kOkCancel, BoxIcon::kQuestion), kIdCancel);
  EXPECT_EQ(d.MessageBox(cap, "d", BoxButtons::kOkCancel, BoxIcon::kQuestion), kIdOk) << "yes on an OK box";
  EXPECT_EQ(d.MessageBox(cap, "e", BoxButtons::kYesNo, BoxIcon::kQuestion), kIdYes) << "list used up";
  EXPECT_EQ(d.MessageBox(cap, "f", BoxButtons::kOkCancel, BoxIcon::kQuestion), kIdOk);
  std::vector<std::string> answers;
  // The log names the button that was returned, not the scripted word: box "d" was given "yes" but
  // is recorded as "ok".
  for (auto& r : LogRecords(p, "msgbox")) answers.push_back(r["answer"]);
  EXPECT_EQ(answers, (std::vector<std::string>{"no", "ok", "cancel", "ok", "yes", "ok"}));
}

// Without kept records (the fuzz targets) nothing grows, but boxes still take their answers and
// everything is counted.
TEST(HeadlessLog, RecordsCanBeCountedInsteadOfKept) {
  HeadlessOptions options;
  options.answers = {"no"};
  options.keep_records = false;
  HeadlessPlatform p(std::move(options));
  EXPECT_EQ(p.dialogs().MessageBox("c", "a", BoxButtons::kYesNo, BoxIcon::kQuestion), kIdNo);
  p.dialogs().MessageBox("c", "b", BoxButtons::kOk, BoxIcon::kWarning);
  p.display().SetCaption("title");
  EXPECT_TRUE(p.records().empty());
  EXPECT_EQ(p.box_count(), 2u);
  // Two boxes and one caption change make three, although records() stays empty.
  EXPECT_EQ(p.record_count(), 3u);
}

TEST(HeadlessLog, RecordsStartWithTimeAndEventAndAreUtf8) {
  TempDir dir;
  HeadlessOptions options;
  options.log_path = dir / "log.jsonl";
  HeadlessPlatform p(std::move(options));
  p.clock().Sleep(1234);
  p.dialogs().MessageBox(Sjis("デバッグ"), Sjis("変数 \"a\" がありません。\n"), BoxButtons::kOk,
                         BoxIcon::kNone);
  p.log().Record(
      "sound", {LogField::Num("ch", 3), LogField::Text("op", "play"), LogField::Text("name", Sjis("曲01"))});
  p.display().SetCaption(Sjis("題名"));
  p.display().SetCaption(Sjis("題名"));  // unchanged: no record
  p.display().SetDisplayMode(0);         // unchanged
  p.display().SetDisplayMode(1);
  p.Finish();
  // The texts went in as Shift-JIS and must come out as UTF-8, with the quotes and the newline
  // escaped so that each record stays on one line.
  const std::string want =
      "{\"t\":1234,\"ev\":\"msgbox\",\"caption\":\"デバッグ\",\"text\":\"変数 \\\"a\\\" "
      "がありません。\\n\",\"answer\":\"ok\"}\n"
      "{\"t\":1234,\"ev\":\"sound\",\"ch\":3,\"op\":\"play\",\"name\":\"曲01\"}\n"
      "{\"t\":1234,\"ev\":\"caption\",\"text\":\"題名\"}\n"
      "{\"t\":1234,\"ev\":\"display\",\"mode\":1}\n";
  EXPECT_EQ(test::ReadFile(dir / "log.jsonl"), want);
  EXPECT_EQ(p.records().size(), 4u);
}

// Returns three bytes per pixel without row padding, or an empty vector on failure. If the file
// cannot be opened as a PNG, w and h keep the caller's values.
std::vector<uint8_t> ReadPngRgb(const std::string& path, png_uint_32& w, png_uint_32& h) {
  png_image image{};
  image.version = PNG_IMAGE_VERSION;
  std::vector<uint8_t> rgb;
  if (!png_image_begin_read_from_file(&image, path.c_str())) return rgb;
  // The format must be chosen before PNG_IMAGE_SIZE, which derives the buffer size from it: 1280 x
  // 720 in RGB needs 2764800 bytes.
  image.format = PNG_FORMAT_RGB;
  w = image.width;
  h = image.height;
  rgb.resize(PNG_IMAGE_SIZE(image));
  if (!png_image_finish_read(&image, nullptr, rgb.data(), 0, nullptr)) rgb.clear();
  return rgb;
}

// The shot writer codes its rows in bands compressed side by side: every size, fewer rows than
// bands included, reads back as the same pixels, with and without alpha.
TEST(HeadlessShots, PngFilesReadBackAsThePixelsWritten) {
  TempDir dir;
  struct Case {
    int32_t width, height, stride;
    bool alpha;
  };
  // The 3 x 2 case has a stride of 5, so two pixels at the end of each row are padding that must
  // not reach the file. The 1 x 1 case is the one with the fewest rows.
  for (const Case c :
       {Case{1, 1, 1, false}, Case{3, 2, 5, true}, Case{17, 9, 17, false}, Case{1280, 720, 1280, true}}) {
    std::vector<uint32_t> pixels(static_cast<size_t>(c.stride) * c.height);
    uint32_t s = 7;
    // Every fifth pixel is a fixed opaque colour and the others come from a generator with a fixed
    // seed, so their alpha varies but the data is the same on every run. The unsigned arithmetic
    // wraps by design.
    for (size_t i = 0; i < pixels.size(); ++i)
      pixels[i] = (i % 5 == 0) ? 0xFF102030u : (s = s * 1664525u + 1013904223u);
    const std::string path = dir / "p.png";
    ASSERT_TRUE(WritePng(path, pixels.data(), c.width, c.height, c.stride, c.alpha)) << c.width;
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    ASSERT_TRUE(png_image_begin_read_from_file(&image, path.c_str())) << c.width;
    // On a little-endian machine the bytes B, G, R, A read as one 0xAARRGGBB word, the layout of
    // the source pixels.
    image.format = PNG_FORMAT_BGRA;
    std::vector<uint32_t> back(static_cast<size_t>(c.width) * c.height);
    ASSERT_TRUE(png_image_finish_read(&image, nullptr, back.data(), 0, nullptr))
        << c.width << " " << image.message;
    EXPECT_EQ(image.width, static_cast<png_uint_32>(c.width));
    for (int32_t y = 0; y < c.height; ++y)
      for (int32_t x = 0; x < c.width; ++x) {
        // Source rows are stride apart and rows read back are width apart: with stride 5 and width
        // 3, pixel (0, 1) is at index 5 here and 3 in back. A file written without alpha reads
        // back opaque, hence the forced top byte.
        const uint32_t want = pixels[static_cast<size_t>(y) * c.stride + x] | (c.alpha ? 0 : 0xFF000000u);
        ASSERT_EQ(back[static_cast<size_t>(y) * c.width + x], want)
            << c.width << "x" << c.height << " at " << x << "," << y;
      }
  }
}

TEST(HeadlessShots, WriteThePicturePresentedLastWhenTheirTimeIsReached) {
  TempDir dir;
  HeadlessOptions options;
  // Listed out of time order on purpose: the shot at 100 must still be taken before the one at
  // 150.
  options.shots = {{150, dir / "b.png"}, {100, dir / "a.png"}, {5000, dir / "never.png"}};
  HeadlessPlatform p(std::move(options));
  std::vector<uint32_t> frame(1280 * 720, 0x00112233);  // red 0x11, green 0x22, blue 0x33
  p.display().Present(frame.data(), 1280, Rect{0, 0, 1280, 720});
  p.clock().Sleep(90);
  EXPECT_FALSE(std::filesystem::exists(dir / "a.png")) << "not yet at 90 ms";
  p.clock().Sleep(20);                                // passes 100: the first picture
  std::fill(frame.begin(), frame.end(), 0x00FF0000);  // red
  // The rectangle is given as left, top, right, bottom with the last two exclusive: it covers x 10
  // to 29 and y 20 to 39. The checks below probe both sides of those edges.
  p.display().Present(frame.data(), 1280, Rect{10, 20, 30, 40});
  p.clock().Sleep(40);  // reaches 150 exactly

  png_uint_32 w = 0, h = 0;
  auto a = ReadPngRgb(dir / "a.png", w, h);
  ASSERT_EQ(a.size(), 1280u * 720 * 3);
  EXPECT_EQ(w, 1280u);
  EXPECT_EQ(h, 720u);
  EXPECT_EQ(a[0], 0x11);
  EXPECT_EQ(a[1], 0x22);
  EXPECT_EQ(a[2], 0x33);
  auto b = ReadPngRgb(dir / "b.png", w, h);
  ASSERT_EQ(b.size(), 1280u * 720 * 3);
  auto at = [&](int x, int y) { return &b[(static_cast<size_t>(y) * 1280 + x) * 3]; };
  EXPECT_EQ(at(10, 20)[0], 0xFF) << "inside the presented rectangle";
  EXPECT_EQ(at(29, 39)[0], 0xFF);
  EXPECT_EQ(at(30, 39)[0], 0x11) << "outside it the earlier picture stays";
  EXPECT_EQ(at(10, 40)[0], 0x11);
  ASSERT_EQ(p.pending_shots().size(), 1u);
  EXPECT_EQ(p.pending_shots()[0].time, 5000u);
  EXPECT_TRUE(p.failures().empty());
}

// The limit is inclusive: at 99 ms only the posted paint message comes out, at 100 ms the quit
// does. It is not used up by being read, so each further peek returns it again.
TEST(HeadlessRun, QuitIsHandedOutFromTheTimeLimitOn) {
  HeadlessOptions options;
  options.until_ms = 100;
  HeadlessPlatform p(std::move(options));
  Message m;
  Message paint;
  paint.type = MsgType::kPaint;
  p.PostMessage(paint);
  p.clock().Sleep(99);
  ASSERT_TRUE(p.PeekMessage(m));
  EXPECT_EQ(m.type, MsgType::kPaint);
  EXPECT_FALSE(p.PeekMessage(m));
  p.clock().Sleep(1);
  for (int i = 0; i < 3; ++i) {
    ASSERT_TRUE(p.PeekMessage(m));
    EXPECT_EQ(m.type, MsgType::kQuit);
  }
}

// The callback fires only once the time is past limit plus grace: 100 + 50 = 150 is still allowed,
// 151 is not.
TEST(HeadlessRun, EndsALoopThatIgnoresTheQuit) {
  HeadlessOptions options;
  options.until_ms = 100;
  options.overrun_grace_ms = 50;
  int overruns = 0;
  options.on_overrun = [&] { ++overruns; };
  HeadlessPlatform p(std::move(options));
  p.clock().Sleep(150);
  EXPECT_EQ(overruns, 0) << "within the grace the program may still shut down";
  p.clock().Sleep(1);
  EXPECT_EQ(overruns, 1);
}

// The count covers boxes shown at one virtual time. Four, a 1 ms sleep and four more stay below
// the limit of 5; one more without a sleep reaches it.
TEST(HeadlessRun, EndsARunThatShowsBoxAfterBoxWithoutTheClockMoving) {
  HeadlessOptions options;
  options.box_flood_limit = 5;
  int floods = 0;
  options.on_box_flood = [&] { ++floods; };
  HeadlessPlatform p(std::move(options));
  auto boxes = [&](int n) {
    for (int i = 0; i < n; ++i) p.dialogs().MessageBox("c", "t", BoxButtons::kOk, BoxIcon::kWarning);
  };
  boxes(4);
  p.clock().Sleep(1);
  boxes(4);
  EXPECT_EQ(floods, 0) << "a moving clock starts the count again";
  boxes(1);
  EXPECT_EQ(floods, 1) << "the fifth box at one time";
}

TEST(HeadlessInput, ScriptEventsChangeStateAndPostMessagesOnTime) {
  auto events = ParseInputScript(
      "10 click 100 200\n"
      "20 key Z down\n"
      "30 wheel 120\n"
      "40 close\n");
  ASSERT_TRUE(events);
  HeadlessOptions options;
  options.input = *events;
  HeadlessPlatform p(std::move(options));
  uint8_t keys[256];
  Message m;
  EXPECT_FALSE(p.PeekMessage(m));
  // At 25 ms the click and the key are due, while the wheel, the close and the click's release are
  // not.
  p.clock().Sleep(25);
  p.input().GetKeyboard(keys);
  EXPECT_EQ(keys[keycode::kZ], 0x80);
  MouseState mouse = p.input().GetMouse();
  EXPECT_TRUE(mouse.left) << "the click's release comes at 60";
  EXPECT_EQ(mouse.position.x, 100);
  EXPECT_EQ(mouse.position.y, 200);
  std::vector<MsgType> types;
  while (p.PeekMessage(m)) types.push_back(m.type);
  // One scripted click yields a move to its position, then the press; the release is queued
  // separately, 50 ms later.
  EXPECT_EQ(types, (std::vector<MsgType>{MsgType::kMouseMove, MsgType::kMouseDown, MsgType::kKeyDown}));
  // Now at 125 ms: the remaining messages come out by time, wheel at 30, close at 40, release at
  // 60.
  p.clock().Sleep(100);
  EXPECT_FALSE(p.input().GetMouse().left);
  ASSERT_TRUE(p.PeekMessage(m));
  EXPECT_EQ(m.type, MsgType::kMouseWheel);
  EXPECT_EQ(m.value, 120);
  ASSERT_TRUE(p.PeekMessage(m));
  EXPECT_EQ(m.type, MsgType::kClose);
  ASSERT_TRUE(p.PeekMessage(m));
  EXPECT_EQ(m.type, MsgType::kMouseUp);
  EXPECT_EQ(m.code, 0u);
}

// The script gives points in the 1280 x 720 game picture, and each mode is set before the sleep
// that reaches its move. In mode 1 the width limits the scale to 1920 / 1280 = 1.5, and the 120
// spare rows are split into 60 above and below: 640, 360 becomes 960, 540 + 60.
TEST(HeadlessInput, PointerIsInClientCoordinatesOfTheDisplayMode) {
  auto events = ParseInputScript("10 move 640 360\n20 move 1280 0\n30 move 0 720\n40 move 541 401\n");
  ASSERT_TRUE(events);
  HeadlessOptions options;
  options.input = *events;
  options.desktop.width = 1920;
  options.desktop.height = 1200;
  HeadlessPlatform p(std::move(options));
  p.display().SetDisplayMode(1);  // 1920 x 1080 at (0, 60)
  p.clock().Sleep(10);
  EXPECT_EQ(p.input().GetMouse().position.x, 960);
  EXPECT_EQ(p.input().GetMouse().position.y, 600);
  // Unscaled and centred: (1920 - 1280) / 2 = 320 and (1200 - 720) / 2 = 240, so 1280, 0 becomes
  // 1600, 240.
  p.display().SetDisplayMode(2);  // offset (320, 240)
  p.clock().Sleep(10);
  EXPECT_EQ(p.display().GetPointer().x, 1600);
  EXPECT_EQ(p.display().GetPointer().y, 240);
  p.display().SetDisplayMode(0);
  p.clock().Sleep(10);
  EXPECT_EQ(p.display().GetPointer().x, 0);
  EXPECT_EQ(p.display().GetPointer().y, 720);
  // Scaled by 1.5: 541 x 1.5 = 811.5 and 401 x 1.5 = 601.5 round up, so that taking the point
  // back to the game (rounding down) gives 541, 401 again.
  p.display().SetDisplayMode(1);
  p.clock().Sleep(10);
  // 812 / 1.5 is 541.3 and gives 541 again, whereas 811 / 1.5 is 540.7 and would give 540.
  EXPECT_EQ(p.display().GetPointer().x, 812);
  EXPECT_EQ(p.display().GetPointer().y, 602 + 60);
}

}  // namespace
}  // namespace nem::platform::headless
