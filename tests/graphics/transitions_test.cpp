// The screen transitions and fades: their timing, their end, exact values where the drawing
// gives them, and the pictures of every transition at a quarter, a half and three quarters of
// its time, pinned by hashes.
//
// After an intended change of a transition's drawing, rewrite the hashes (and the review
// pictures of one transition of each family, reduced to a quarter) with
//   NEM_UPDATE_GOLDEN=1 build/tests/nem_graphics_tests --gtest_filter='TransitionPictures.*'
// and review tests/graphics/transitions/*.png before committing.
#include "graphics/transitions.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <set>
#include <sstream>

#include "graphics/blit.h"
#include "graphics/image_png.h"
#include "graphics/row_workers.h"

namespace nem {
namespace {

constexpr int32_t kW = 1280, kH = 720;

CBuffer Screen(const int* mmx = nullptr) {
  CBuffer b;
  EXPECT_EQ(b.Create(CBuffer::kMemory, kH, kW, mmx), CBuffer::kOk);
  return b;
}

uint32_t Pixel(int b, int g, int r, int a = 255) {
  return static_cast<uint32_t>(b) | static_cast<uint32_t>(g) << 8 | static_cast<uint32_t>(r) << 16 |
         static_cast<uint32_t>(a) << 24;
}

// Two pictures that differ everywhere and show where each pixel came from.
struct Patterns {
  CBuffer old_picture = Screen(), new_picture = Screen();
  std::vector<uint8_t> rule = std::vector<uint8_t>(size_t{kW} * kH);
  Patterns() {
    for (int32_t y = 0; y < kH; ++y) {
      for (int32_t x = 0; x < kW; ++x) {
        old_picture.Row32(y)[x] = Pixel(x & 255, y & 255, 40, 255);
        new_picture.Row32(y)[x] = Pixel(200, (x + y) & 255, (x * 3) & 255, 255);
        rule[size_t(y) * kW + x] = static_cast<uint8_t>((x + y) * 255 / (kW + kH - 2));
      }
    }
  }
};
const Patterns& Shared() {
  static const Patterns patterns;
  return patterns;
}

struct Pair {
  const CBuffer& old_picture = Shared().old_picture;
  const CBuffer& new_picture = Shared().new_picture;
  CBuffer front;
  std::vector<uint8_t> rule = Shared().rule;
  explicit Pair(const int* mmx = nullptr) : front(Screen(mmx)) {
    BlitCopy(old_picture, front, 0, 0, kW, kH, 0, 0);
  }
  TransitionPictures Pictures() { return {old_picture, new_picture, front, rule.data()}; }
  bool FrontIs(const CBuffer& picture) const {
    for (int32_t y = 0; y < kH; ++y)
      if (std::memcmp(front.Row32(y), picture.Row32(y), kW * 4) != 0) return false;
    return true;
  }
};

TEST(Transitions, TimedEndsAndStepCounts) {
  {
    Pair pair;
    TransitionWork work;
    // The rule transition ends after half its time.
    EXPECT_EQ(StepScreenTransition(7, 499, 1000, false, work, pair.Pictures()), TransitionStep::kDrawn);
    EXPECT_EQ(StepScreenTransition(7, 500, 1000, false, work, pair.Pictures()), TransitionStep::kEnded);
  }
  for (int effect : {9, 10, 11, 12}) {
    Pair pair;
    TransitionWork work;
    int updates = 1;
    while (StepScreenTransition(effect, 0, 12, false, work, pair.Pictures()) == TransitionStep::kDrawn)
      ++updates;
    EXPECT_EQ(updates, 12) << "blinds " << effect;
  }
  {
    // Comb wipe from the left, step 12: the front moves a column a step from -12 until 12 x c
    // reaches the width, and every column is new by then.
    Pair pair;
    TransitionWork work;
    int updates = 1;
    while (StepScreenTransition(13, 0, 12, false, work, pair.Pictures()) == TransitionStep::kDrawn) ++updates;
    EXPECT_EQ(updates, 12 + 107);
    EXPECT_TRUE(pair.FrontIs(pair.new_picture));
  }
  // Skipping ends every transition at once; the zoom-in, shrink and spin-in leave their last
  // picture.
  for (int effect = 6; effect <= 37; ++effect) {
    if (effect == 8) continue;
    Pair pair;
    TransitionWork work;
    const bool out = effect == 17 || effect == 19 || effect == 21;
    EXPECT_EQ(StepScreenTransition(effect, 0, 1000, true, work, pair.Pictures()),
              out ? TransitionStep::kEndedOut : TransitionStep::kEnded)
        << effect;
  }
}

TEST(Transitions, CrossFadeAndRuleValues) {
  Pair pair;
  TransitionWork work;
  ASSERT_EQ(StepScreenTransition(6, 250, 1000, false, work, pair.Pictures()), TransitionStep::kDrawn);
  CBuffer expect = Screen();
  BlitCopy(pair.old_picture, expect, 0, 0, kW, kH, 0, 0);
  BlitOpacity(pair.new_picture, expect, 0, 0, kW, kH, 0, 0, 64);
  EXPECT_TRUE(pair.FrontIs(expect));

  // Plain form: rule value 0 is wholly new once p reaches 256 (t = 250 of 1000 ms), 255 is
  // still nearly old; at p = 510 both are new.
  const int mmx_off = 0;
  Pair plain(&mmx_off);
  plain.rule[0] = 0;
  plain.rule[1] = 255;
  ASSERT_EQ(StepScreenTransition(7, 250, 1000, false, work, plain.Pictures()), TransitionStep::kDrawn);
  EXPECT_EQ(plain.front.Row32(0)[0], plain.new_picture.Row32(0)[0]);
  const uint8_t* old1 = reinterpret_cast<const uint8_t*>(&plain.old_picture.Row32(0)[1]);
  const uint8_t* new1 = reinterpret_cast<const uint8_t*>(&plain.new_picture.Row32(0)[1]);
  const uint8_t* got1 = reinterpret_cast<const uint8_t*>(&plain.front.Row32(0)[1]);
  for (int c = 0; c < 3; ++c) EXPECT_EQ(got1[c], new1[c] + (((old1[c] - new1[c]) * 127) >> 7)) << c;
  ASSERT_EQ(StepScreenTransition(7, 499, 1000, false, work, plain.Pictures()), TransitionStep::kDrawn);
  EXPECT_EQ(plain.front.Row32(0)[1], plain.new_picture.Row32(0)[1]);
}

TEST(Transitions, IrisDitherAndExplosionShapes) {
  {
    // Iris open at p = 128: radius 368 of new about the centre, old outside.
    Pair pair;
    TransitionWork work;
    StepScreenTransition(24, 500, 1000, false, work, pair.Pictures());
    EXPECT_EQ(pair.front.Row32(360)[640 + 368], pair.new_picture.Row32(360)[640 + 368]);
    EXPECT_EQ(pair.front.Row32(360)[640 + 369], pair.old_picture.Row32(360)[640 + 369]);
    EXPECT_EQ(pair.front.Row32(0)[0], pair.old_picture.Row32(0)[0]);
  }
  {
    // Dither pattern 4 (p = 64 .. 79): cell (column 1, row 0) is index 4, which shows new.
    Pair pair;
    TransitionWork work;
    StepScreenTransition(31, 4 * 1000 / 16 + 1, 1000, false, work, pair.Pictures());
    EXPECT_EQ(pair.front.Row32(0)[0], pair.old_picture.Row32(0)[0]);
    EXPECT_EQ(pair.front.Row32(0)[4], pair.new_picture.Row32(0)[4]);
    EXPECT_EQ(pair.front.Row32(1)[5], pair.new_picture.Row32(1)[5]);
  }
  {
    // At the start every piece of the explosion sits where it came from.
    Pair pair;
    TransitionWork work;
    StepScreenTransition(37, 0, 1000, false, work, pair.Pictures());
    const int32_t x = 12 * kW / 800, y = 9 * kH / 600;
    EXPECT_EQ(pair.front.Row32(y)[x], pair.old_picture.Row32(y)[x]);
    EXPECT_EQ(pair.front.Row32(y)[x + 9], pair.old_picture.Row32(y)[x + 9]);
    EXPECT_EQ(pair.front.Row32(y)[x + 10], pair.new_picture.Row32(y)[x + 10]);
  }
}

TEST(Transitions, FadesAndOffsets) {
  CBuffer back = Screen(), front = Screen();
  for (int32_t y = 0; y < kH; ++y) std::fill_n(back.Row32(y), kW, Pixel(10, 100, 250, 7));
  EXPECT_EQ(StepFade(effect::kFadeOutBlack, 250, 1000, false, back, front), TransitionStep::kDrawn);
  EXPECT_EQ(front.Row32(5)[5], Pixel(0, 36, 186, 7));
  StepFade(effect::kFadeOutWhite, 250, 1000, false, back, front);
  EXPECT_EQ(front.Row32(5)[5], Pixel(74, 164, 255, 7));
  StepFade(effect::kFadeInBlack, 750, 1000, false, back, front);  // 256 - 192 = 64 below
  EXPECT_EQ(front.Row32(5)[5], Pixel(0, 36, 186, 7));
  EXPECT_EQ(StepFade(effect::kFadeInWhite, 1000, 1000, false, back, front), TransitionStep::kEnded);
  EXPECT_EQ(StepFade(effect::kFadeInWhite, 0, 1000, true, back, front), TransitionStep::kEnded);
}

TEST(Transitions, RotateAndZoomOfOneWithoutAngleIsACopy) {
  Pair pair;
  RotateAndZoom(pair.old_picture, pair.front, 1.0f, 0.0f);
  EXPECT_TRUE(pair.FrontIs(pair.old_picture));
  // Half a turn: the top-left pixel shows what the bottom-right one held.
  RotateAndZoom(pair.old_picture, pair.front, 1.0f, 180.0f);
  EXPECT_EQ(pair.front.Row32(1)[1], pair.old_picture.Row32(719)[1279]);
}

// Steps share their rows with helper threads in the engine: the bytes must not depend on it.
TEST(Transitions, HelperThreadsDrawTheSameBytes) {
  RowWorkers workers(4);
  for (int effect = 6; effect <= 37; ++effect) {
    if (effect == 8) continue;
    Pair alone, shared;
    shared.front.set_workers(&workers);
    TransitionWork work_alone, work_shared;
    const int32_t duration = effect >= 9 && effect <= 16 ? 12 : 1000;
    for (uint32_t t : {100u, 200u, 300u}) {
      StepScreenTransition(effect, t, duration, false, work_alone, alone.Pictures());
      StepScreenTransition(effect, t, duration, false, work_shared, shared.Pictures());
    }
    EXPECT_TRUE(shared.FrontIs(alone.front)) << "transition " << effect;
  }
  CBuffer front_alone = Screen(), front_shared = Screen();
  front_shared.set_workers(&workers);
  StepFade(effect::kFadeOutWhite, 300, 1000, false, Shared().old_picture, front_alone);
  StepFade(effect::kFadeOutWhite, 300, 1000, false, Shared().old_picture, front_shared);
  Pair check;
  BlitCopy(front_alone, check.front, 0, 0, kW, kH, 0, 0);
  EXPECT_TRUE(check.FrontIs(front_shared));
}

// ---- golden pictures -----------------------------------------------------------------------

std::string Hash(const CBuffer& b) {
  uint64_t h = 0xcbf29ce484222325ull;
  for (int32_t y = 0; y < b.height(); ++y) {
    const uint8_t* p = reinterpret_cast<const uint8_t*>(b.Row32(y));
    for (int32_t i = 0; i < b.width() * 4; ++i) {
      h ^= p[i];
      h *= 0x100000001b3ull;
    }
  }
  char out[17];
  std::snprintf(out, sizeof out, "%016llx", static_cast<unsigned long long>(h));
  return out;
}

bool IsStepCounted(int effect) {
  return effect >= 9 && effect <= 16;
}

// Runs the transition up to `fraction` of its time (or of its steps).
std::string RunTransition(int effect, double fraction, CBuffer* keep) {
  Pair pair;
  TransitionWork work;
  if (IsStepCounted(effect)) {
    const int total = effect <= 12 ? 12 : 12 + 107;
    for (int i = 0; i < static_cast<int>(total * fraction); ++i)
      StepScreenTransition(effect, 0, 12, false, work, pair.Pictures());
  } else {
    const uint32_t duration = 1024,
                   until = static_cast<uint32_t>(duration * fraction / (effect == 7 ? 2 : 1));
    // The wave's phase and the smears' runs move with every step; the others draw each step
    // from the time alone.
    const bool stepped = effect == 32 || effect == 35 || effect == 36;
    for (uint32_t t = stepped ? 0 : until; t <= until; t += 64)
      StepScreenTransition(effect, t, duration, false, work, pair.Pictures());
  }
  if (keep) {
    keep->Create(CBuffer::kMemory, kH / 4, kW / 4, nullptr);
    BlitQuarter(pair.front, *keep, 0, 0, kW / 4, kH / 4, 0, 0);
  }
  return Hash(pair.front);
}

TEST(TransitionPictures, EveryTransitionAtAQuarterAHalfAndThreeQuarters) {
  namespace fs = std::filesystem;
  const fs::path table = fs::path(NEM_SOURCE_DIR) / "tests/graphics/transitions.txt";
  const bool update = std::getenv("NEM_UPDATE_GOLDEN") != nullptr;
  const std::set<int> reviewed = {6, 7, 9, 13, 17, 19, 21, 23, 25, 27, 29, 31, 32, 33, 35, 37};
  std::map<std::string, std::string> stored;
  {
    std::ifstream in(table);
    std::string key, hash;
    while (in >> key >> hash) stored[key] = hash;
  }
  std::ostringstream written;
  for (int effect = 6; effect <= 37; ++effect) {
    if (effect == 8) continue;
    for (double fraction : {0.25, 0.5, 0.75}) {
      CBuffer small;
      const bool review = update && fraction == 0.5 && reviewed.count(effect);
      const std::string hash = RunTransition(effect, fraction, review ? &small : nullptr);
      const std::string key = std::to_string(effect) + "@" + std::to_string(static_cast<int>(fraction * 100));
      written << key << ' ' << hash << '\n';
      if (!update) {
        EXPECT_EQ(stored[key], hash) << "transition " << key;
      }
      if (review) {
        Bitmap32 picture{small.width(), small.height(), {}};
        for (int32_t y = 0; y < small.height(); ++y)
          for (int32_t x = 0; x < small.width(); ++x)
            picture.pixels.push_back(small.Row32(y)[x] | 0xFF000000u);
        auto png = EncodePng(picture);
        ASSERT_TRUE(png.has_value());
        fs::create_directories(table.parent_path() / "transitions");
        std::ofstream(table.parent_path() / "transitions" / (std::to_string(effect) + ".png"),
                      std::ios::binary)
            .write(reinterpret_cast<const char*>(png->data()), static_cast<std::streamsize>(png->size()));
      }
    }
  }
  if (update) std::ofstream(table) << written.str();
}

}  // namespace
}  // namespace nem
