// The message windows in a running game on the headless platform: the open fade half way (a
// golden picture), the fade cut short by Ctrl or a skip, `cls` after a picture changed, and the
// skip button while skipping is disabled.
//
// After an intended change of how a fading window looks, rewrite the hash and the picture with
//   NEM_UPDATE_GOLDEN=1 build/tests/nem_text_tests --gtest_filter='WindowPlay.*Golden*'
// then look at tests/text/golden/window_fade.png and commit it with tests/text/window_golden.txt.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "app/app_base.h"
#include "app/nem_base.h"
#include "graphics/image_png.h"
#include "platform/sjis.h"
#include "support/headless_test.h"
#include "support/test_pictures.h"
#include "text/text_system.h"

namespace nem {
namespace {

namespace fs = std::filesystem;
using platform::headless::HeadlessPlatform;

constexpr uint32_t kRed = 0xC03020, kBlue = 0x2040C0;
// The window: 1080 x 240 at (100, 400), its frame blue with a vertical ramp of green.
constexpr int kWindowX = 100, kWindowY = 400, kWindowW = 1080, kWindowH = 240;

uint32_t FrameColour(int32_t y) {
  const uint32_t g = 0x40 + static_cast<uint32_t>(y) * 0xA0 / kWindowH;
  return (0x20u << 16) | (g << 8) | 0xE0u;
}

struct Played {
  std::vector<nlohmann::ordered_json> records;
  std::vector<Bitmap32> shots;
};

class WindowPlay : public ::testing::Test {
 protected:
  void SetUp() override {
    test::WriteFile(game / "GRP/bg_red.bmp", test::Solid24(1280, 720, kRed));
    test::WriteFile(game / "GRP/bg_blue.bmp", test::Solid24(1280, 720, kBlue));
    test::WriteFile(game / "GRP/frame.bmp",
                    test::Picture24(kWindowW, kWindowH, [](int32_t, int32_t y) { return FrameColour(y); }));
    // The name plate every window shows, 304 x 96, yellow.
    test::WriteFile(game / "grp/namewnd1.abm", test::Solid24(304, 96, 0xE0C040));
    // A button of three 40 x 40 frames: grey, light grey, white.
    test::WriteFile(game / "GRP/btn.bmp", test::Picture24(40, 120, [](int32_t, int32_t y) -> uint32_t {
                      return y < 40 ? 0x808080 : y < 80 ? 0xB0B0B0 : 0xFFFFFF;
                    }));
  }

  // Plays `body` after the window table is set up (window 0 with the frame picture and a
  // "startskip" button at (1000, 20) of the window), with `input`; a shot at each of `at`.
  Played Play(const std::string& body, const std::string& input = {}, std::vector<uint32_t> at = {}) {
    const std::string script =
        "::START\r\nspr(4)\r\nbgon(\"bg_red\",0,0)\r\nud(0)\r\nwnd(1,0)\r\n"
        "wnd(0,2,100,400)\r\nwnd(0,1,1080,240)\r\nwnd(0,4,40,40,8,0,3,32)\r\n"
        "wnd(0,6,\"frame\",0,0)\r\nwnd(0,9,\"btn\",\"startskip\",1000,20,\"\",0,0)\r\n" +
        body + "\r\nwait(20000)\r\n::END\r\n";
    test::WriteFile(game / "txt/START.TXT", Utf8ToSjis(script));
    auto options = test::GameOptions(game.path(), input, 12000);
    for (size_t i = 0; i < at.size(); ++i)
      options.shots.push_back({at[i], game / ("shot" + std::to_string(i) + ".png")});
    HeadlessPlatform platform(options);
    EngineParts parts;
    parts.text = [](const EngineServices& s) {
      return std::make_unique<TextSystem>(s.platform, s.flags, s.messages, s.resources, s.loop, s.graphics);
    };
    {
      CAppBase app(platform, std::move(parts));
      app.Main();
    }
    Played run;
    run.records = test::LogRecords(platform);
    for (const auto& shot : options.shots) {
      const std::string bytes = test::ReadFile(shot.path);
      auto picture = DecodePng(std::span(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size()));
      EXPECT_TRUE(picture.has_value()) << shot.path;
      run.shots.push_back(picture ? *picture : Bitmap32{});
    }
    return run;
  }

  test::TempDir game;
};

uint32_t Rgb(const Bitmap32& p, int x, int y) {
  return p.pixels[static_cast<size_t>(y) * p.width + x] & 0xFFFFFF;
}

// The times (ms) of the transitions' ends: the first one ends before the body runs.
std::vector<int64_t> TransitionEnds(const Played& run) {
  std::vector<int64_t> ends;
  for (const auto& r : run.records)
    if (r["ev"] == "transition" && r["op"] == "end") ends.push_back(r["t"].get<int64_t>());
  return ends;
}

std::string Fnv1a64(const Bitmap32& picture) {
  uint64_t h = 0xcbf29ce484222325ull;
  for (uint32_t p : picture.pixels) {
    for (int i = 0; i < 4; ++i) {
      h ^= (p >> (8 * i)) & 0xFF;
      h *= 0x100000001b3ull;
    }
  }
  char out[17];
  std::snprintf(out, sizeof out, "%016llx", static_cast<unsigned long long>(h));
  return out;
}

// The body's wndon begins 1000 ms after the first transition; a second transition marks the end
// of the fade in the log.
constexpr const char* kFadeBody = "wait(1000)\r\nwndon(2000)\r\nud(0)";

TEST_F(WindowPlay, HalfWayThroughTheOpenFadeGolden) {
  const int64_t ready = TransitionEnds(Play(kFadeBody)).at(0);
  const uint32_t half = static_cast<uint32_t>(ready + 1000 + 1000);
  const Played run = Play(kFadeBody, {}, {half});
  const auto ends = TransitionEnds(run);
  ASSERT_EQ(ends.size(), 2u);
  EXPECT_GE(ends[1] - ends[0], 2950) << "the fade took its 2000 ms";
  const Bitmap32& shot = run.shots.at(0);
  ASSERT_EQ(shot.width, 1280);
  // Inside the window the frame shows half way over the background (in red and blue, where the
  // two differ most); outside only the background.
  const uint32_t mixed = Rgb(shot, kWindowX + 10, kWindowY + 10);
  const uint32_t frame = FrameColour(10);
  for (int shift : {0, 16}) {
    const int32_t from = (kRed >> shift) & 0xFF, to = (frame >> shift) & 0xFF;
    const int32_t now = (mixed >> shift) & 0xFF;
    EXPECT_GT(std::abs(now - from), 20) << shift;
    EXPECT_GT(std::abs(now - to), 20) << shift;
  }
  EXPECT_EQ(Rgb(shot, kWindowX - 5, kWindowY - 5), kRed);

  // The window and a margin around it, pinned by its hash.
  Bitmap32 crop{kWindowW + 40, kWindowH + 40, {}};
  for (int y = kWindowY - 20; y < kWindowY + kWindowH + 20; ++y)
    for (int x = kWindowX - 20; x < kWindowX + kWindowW + 20; ++x)
      crop.pixels.push_back(Rgb(shot, x, y) | 0xFF000000u);
  const bool update = std::getenv("NEM_UPDATE_GOLDEN") != nullptr;
  const fs::path dir = fs::path(NEM_SOURCE_DIR) / "tests/text";
  const fs::path png_dir = update ? dir / "golden" : fs::path(NEM_BINARY_DIR) / "text-golden";
  fs::create_directories(png_dir);
  const auto png = EncodePng(crop);
  ASSERT_TRUE(png.has_value());
  std::ofstream(png_dir / "window_fade.png", std::ios::binary)
      .write(reinterpret_cast<const char*>(png->data()), static_cast<std::streamsize>(png->size()));
  const fs::path hash_file = dir / "window_golden.txt";
  if (update) {
    std::ofstream(hash_file) << "window_fade " << Fnv1a64(crop) << "\n";
    GTEST_SKIP() << "rewrote " << hash_file << " and " << (dir / "golden/window_fade.png");
  }
  std::string name, hash;
  std::ifstream(hash_file) >> name >> hash;
  EXPECT_EQ(hash, Fnv1a64(crop)) << "the fading window changed: see " << (png_dir / "window_fade.png");
}

TEST_F(WindowPlay, HoldingCtrlEndsTheOpenFadeAtOnce) {
  const int64_t ready = TransitionEnds(Play(kFadeBody)).at(0);
  const std::string ctrl =
      std::to_string(ready + 1500) + " key LCtrl down\n" + std::to_string(ready + 2500) + " key LCtrl up\n";
  struct Case {
    const char* name;
    std::string body;
  };
  // With skipping disabled Ctrl starts no skip: the held key alone ends the fade.
  const Case cases[] = {{"typing", kFadeBody},
                        {"skipping disabled", std::string("skipdisable\r\n") + kFadeBody}};
  for (const Case& c : cases) {
    const auto ends = TransitionEnds(Play(c.body, ctrl));
    ASSERT_EQ(ends.size(), 2u) << c.name;
    EXPECT_LT(ends[1] - ends[0], 1600) << c.name;
  }
}

// `cls` after a picture changed without its transition: the screens are composed again, so the
// cleared window stands on the new background; without `cls` the old picture stays until the
// transition.
TEST_F(WindowPlay, ClsAfterAPictureChangeComposesTheScreensAgain) {
  const int64_t ready = TransitionEnds(Play("wndon(0)")).at(0);
  struct Case {
    const char* body;
    uint32_t background;
  };
  const Case cases[] = {{"wndon(0)\r\nbgon(\"bg_blue\",0,0)\r\ncls(0)", kBlue},
                        {"wndon(0)\r\nbgon(\"bg_blue\",0,0)", kRed}};
  for (const Case& c : cases) {
    const Played run = Play(c.body, {}, {static_cast<uint32_t>(ready + 1000)});
    const Bitmap32& shot = run.shots.at(0);
    ASSERT_EQ(shot.width, 1280) << c.body;
    EXPECT_EQ(Rgb(shot, 10, 10), c.background) << c.body;
    // The window is drawn over whichever background shows: its frame's blue is there.
    EXPECT_GT(Rgb(shot, kWindowX + 10, kWindowY + 10) & 0xFF, 0x90u) << c.body;
  }
}

// The "startskip" button at a prompt starts skipping only while the text mode is not 0: after
// `skipdisable` the click starts no skip.
TEST_F(WindowPlay, StartSkipWithTextModeZeroDoesNothing) {
  // Play mode 1 takes the player's decide. The lines end at page prompts: the end of a text
  // without one makes the text mode 1 again at its pause prompt.
  const std::string lines = "mode(1)\r\nwndon(0)\r\n" + std::string("あいうえお\\F\r\nかきくけこ\\F");
  const int64_t ready = TransitionEnds(Play(lines)).at(0);
  // The button is at (1000, 20) of the window at (100, 400).
  const std::string click = std::to_string(ready + 2000) + " click 1110 430\n";
  struct Case {
    std::string body;
    bool skipped;
  };
  const Case cases[] = {{lines, true}, {"skipdisable\r\n" + lines, false}};
  for (const Case& c : cases) {
    const Played run = Play(c.body, click);
    std::vector<bool> skips;
    for (const auto& r : run.records)
      if (r["ev"] == "skip") skips.push_back(r["on"].get<bool>());
    if (c.skipped) {
      EXPECT_EQ(skips, std::vector<bool>{true}) << c.body;
    } else {
      EXPECT_TRUE(skips.empty()) << c.body;
    }
  }
}

}  // namespace
}  // namespace nem
