// The demo's voiced lines move the speaker's mouth: while Aoi's voice "aa0002" plays, her
// picture "aa_aoi" (whose name begins with the voice's speaker prefix) shows its lip-sync group
// in several states.
#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "support/demo_copy.h"

namespace nem {
namespace {

using DemoLipSync = test::DemoTest;

TEST_F(DemoLipSync, AoisMouthMovesWithHerVoice) {
  // The recorded run reaches Aoi's page at about 5550 ms; her voice plays for about a second.
  std::string options = "--until 6900 --input '" + std::string(NEM_SOURCE_DIR) + "/demo/play.input'";
  std::vector<int> times;
  for (int t = 5600; t <= 6800; t += 50) times.push_back(t);
  for (int t : times)
    options += " --shot " + std::to_string(t) + "='" + (folder / (std::to_string(t) + ".png")).string() + "'";
  ASSERT_TRUE(RunGame(options));
  // The mouth's rectangle: the picture stands centred (x 440) at y 80, its mouth parts at
  // (182, 226), 36 x 26.
  std::set<std::vector<uint32_t>> mouths;
  for (int t : times) {
    auto shot = test::ReadPng(folder / (std::to_string(t) + ".png"));
    ASSERT_TRUE(shot.has_value()) << t;
    std::vector<uint32_t> mouth;
    for (int y = 80 + 226; y < 80 + 226 + 26; ++y)
      for (int x = 440 + 182; x < 440 + 182 + 36; ++x) mouth.push_back(shot->pixels[y * shot->width + x]);
    mouths.insert(std::move(mouth));
  }
  EXPECT_GE(mouths.size(), 3u) << "the mouth should show its rest and at least two open states";
}

}  // namespace
}  // namespace nem
