// The demo's gallery and recollection as drawn, pinned like the story's pictures: PNGs in
// tests/e2e/gallery/ with the hashes of their pixels in golden.txt there. After an intended
// change rewrite them with NEM_UPDATE_GOLDEN=1 build/tests/nem_scenario_tests
// --gtest_filter='DemoGallery.*' (or `make golden`), look at the pictures and commit them.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <span>
#include <sstream>
#include <string>
#include <vector>

#include "app/app_base.h"
#include "app/game_parts.h"
#include "app/mode_parts.h"
#include "app/nem_base.h"
#include "core/modes.h"
#include "graphics/image_png.h"
#include "script/script_engine.h"
#include "support/demo_copy.h"
#include "support/engine_frames.h"
#include "support/headless_test.h"

namespace nem {
namespace {

namespace fs = std::filesystem;

struct Shot {
  uint32_t time;
  const char* name;
};

class DemoGallery : public test::DemoTest {
 protected:
  void SetUp() override {
    test::DemoTest::SetUp();
    if (IsSkipped()) return;
    fs::remove(game / "movie/opening.mpg");  // the title comes at once
    fs::remove_all(game / "save");
  }
  // Opens the screen once the title shows, with the pictures named `seen` seen, and takes the
  // shots; the fades are off so that every shot is a settled picture.
  void Open(ModeId id, const std::vector<std::string>& seen, const std::string& input,
            const std::vector<Shot>& shots) {
    auto options = test::GameOptions(game.parent_path().string(), input, 5000);
    options.program_path = (game / "nem").string();
    for (const Shot& s : shots) options.shots.push_back({s.time, (folder / (std::string(s.name) + ".png"))});
    platform::headless::HeadlessPlatform platform(options);
    EngineParts parts;
    AddModeParts(parts);
    CAppBase app(platform, std::move(parts));
    ASSERT_TRUE(app.Startup());
    CNemBase& nem = app.nem();
    test::RunFramesUntil(platform, nem, 2000);
    nem.persist.no_fade = 1;
    for (const std::string& name : seen) nem.script.globals.Add('%', name).i = 1;
    nem.modes.Run(id);
    platform.Finish();
    // (The missing movie is reported at start-up; nothing may be reported once the title shows.)
    for (const auto& r : test::LogRecords(platform, "msgbox"))
      if (r["t"].get<int64_t>() >= 2000) ADD_FAILURE() << r.dump();
    for (const Shot& s : shots) names.push_back(s.name);
  }

  std::vector<std::string> names;
};

TEST_F(DemoGallery, EachScreenAsDrawn) {
  // The story's list with three groups seen (the street 1 of 3), the pointer on the sky; the
  // fireworks in the viewer (panned to their top at once without fades); the cards' second page.
  ASSERT_NO_FATAL_FAILURE(Open(ModeId::kCG, {"cg_sky", "cg_street1", "cg_fireworks", "cg_card10"},
                               "2300 move 368 204\n2500 click 948 204\n2800 key Space down\n2820 key Space "
                               "up\n3000 click 116 328\n3300 click 862 65\n3400 move 368 204\n",
                               {{2400, "cg_page"}, {2700, "cg_viewer"}, {3600, "cg_cards"}}));
  ASSERT_NO_FATAL_FAILURE(Open(ModeId::kH, {"cg_sky"}, "2300 move 658 204\n", {{2400, "hm_page"}}));

  test::GoldenList golden(fs::path(NEM_SOURCE_DIR) / "tests/e2e/gallery");
  for (const std::string& name : names) {
    SCOPED_TRACE(name);
    const std::string bytes = test::ReadFile((folder / (name + ".png")).string());
    auto picture = DecodePng(std::span(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size()));
    ASSERT_TRUE(picture) << "no shot " << name;
    const std::string hash = test::PixelHash(*picture);
    if (golden.update) {
      golden.rewrite << name << " " << hash << "\n";
      fs::copy_file(folder / (name + ".png"), golden.folder / (name + ".png"),
                    fs::copy_options::overwrite_existing);
      continue;
    }
    if (hash == golden.hashes[name]) continue;
    fs::create_directories(build / "demo-golden");
    fs::copy_file(folder / (name + ".png"), build / "demo-golden" / (name + ".png"),
                  fs::copy_options::overwrite_existing);
    ADD_FAILURE() << name << " changed: compare " << (build / "demo-golden" / (name + ".png")) << " with "
                  << (golden.folder / (name + ".png"));
  }
}

// From the title through the recollection: the sky scene chosen plays its line, the screen comes
// back on its own, the fireworks scene plays, and back returns to the title.
TEST_F(DemoGallery, TheRecollectionReplaysTheChosenScenesAndReturnsToTheTitle) {
  auto options =
      test::GameOptions(game.parent_path().string(),
                        "2500 move 1000 358\n3000 click 1000 358\n4000 click 368 204\n6000 click 640 "
                        "200\n8000 click 658 204\n10000 click 640 200\n12000 click 95 638\n",
                        14000);
  options.program_path = (game / "nem").string();
  platform::headless::HeadlessPlatform platform(options);
  CAppBase app(platform, GameParts());
  ASSERT_TRUE(app.Startup());
  CNemBase& nem = app.nem();
  for (const char* name : {"cg_sky", "cg_fireworks"}) nem.script.globals.Add('%', name).i = 1;
  while (nem.PumpMessage()) {
    nem.DispatchInput();
    nem.FrameStep();
  }
  platform.Finish();
  std::vector<std::string> lines;
  int visits = 0;
  for (const auto& r : test::LogRecords(platform)) {
    if (r["ev"] == "text") lines.push_back(r["text"].get<std::string>());
    if (r["ev"] == "mode" && r["name"] == "CHMode" && r["op"] == "leave") {
      ++visits;
      EXPECT_EQ(r["result"], 0);
    }
  }
  EXPECT_EQ(visits, 3);
  EXPECT_EQ(lines, (std::vector<std::string>{"「あの日の空、覚えてる？　雲がずっと同じ形のままだった」",
                                             "「花火、きれいだったな」"}));
}

}  // namespace
}  // namespace nem
