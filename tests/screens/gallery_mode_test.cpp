// The picture gallery and the scene recollection in a running game on the headless platform:
// tabs and page buttons only where there is a choice, the seen counts, the viewer showing only
// seen pictures and panning only pictures taller than the screen, the result register and the
// page kept between visits of the recollection, and bad list files.
#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "app/app_base.h"
#include "app/mode_parts.h"
#include "app/nem_base.h"
#include "core/modes.h"
#include "graphics/image_png.h"
#include "screens/gallery_layout.h"
#include "screens/gallery_lists.h"
#include "script/script_engine.h"
#include "support/engine_frames.h"
#include "support/headless_test.h"
#include "support/test_pictures.h"

namespace nem {
namespace {

namespace gl = gallery_layout;
using platform::headless::HeadlessPlatform;

constexpr uint32_t kBackground = 0x203040;
constexpr uint32_t kLocked = 0x505050;

// The gallery's chip sheet: tabs red, page buttons and back green, brighter in each state.
uint32_t Chip(int32_t x, int32_t y) {
  if (y < 384) return 0x800000 + static_cast<uint32_t>(y / 128) * 0x200000 + static_cast<uint32_t>(x % 16);
  return 0x008000 + static_cast<uint32_t>((y - 384) / 48) * 0x002000;
}
// Thumbnail k of a page sheet: its own blue.
uint32_t Thumb(int32_t x, int32_t y) {
  return 0x000040 + static_cast<uint32_t>((y / 144) * 3 + x / 256) * 0x10;
}

std::string Bytes(const std::vector<uint8_t>& v) {
  return std::string(v.begin(), v.end());
}

struct Visit {
  int result = 0;
  int32_t reg = 0;
  std::vector<nlohmann::ordered_json> messages;
  std::map<uint32_t, Bitmap32> shots;
};

struct Fixture {
  test::TempDir dir;

  Fixture() {
    test::WriteFile(dir / "txt/START.TXT", "::START\r\n^wh(1==1)\r\nwait(100)\r\n^endw\r\n::END\r\n");
    for (const char* p : {"cgm", "hm"}) {
      const std::string prefix(p);
      for (int list = 0; list < 2; ++list) {
        test::WriteFile(dir / ("grp/" + prefix + "_bk" + std::to_string(list) + ".bmp"),
                        test::Solid24(1280, 720, kBackground));
        for (int page = 0; page < 2; ++page)
          test::WriteFile(
              dir / ("grp/" + prefix + std::to_string(list) + "0" + std::to_string(page) + ".bmp"),
              test::Picture24(768, 432, Thumb));
      }
      test::WriteFile(dir / ("grp/" + prefix + "_cp.abm"), test::PictureRun32(696, 528, Chip));
      test::WriteFile(dir / ("grp/" + prefix + "_no.abm"),
                      test::PictureRun32(256, 144, [](int32_t, int32_t) { return kLocked; }));
    }
  }
  void CgList(int n, const std::vector<CgEntry>& entries) {
    test::WriteFile(dir / ("cglist0" + std::to_string(n) + ".dat"), Bytes(EncodeCgList(entries)));
  }
  void SceneList(int n, const std::vector<SceneEntry>& entries) {
    test::WriteFile(dir / ("hmlist0" + std::to_string(n) + ".dat"), Bytes(EncodeSceneList(entries)));
  }

  // Opens the screen at 200 ms with the pictures named `seen` seen, `times` times in a row (with
  // the return to the title in between when `title_between`), with `input` and the shots; the
  // fades are off unless `fades`.
  Visit Open(ModeId id, const std::string& input, std::vector<uint32_t> shots = {},
             const std::vector<std::string>& seen = {}, bool fades = false, int times = 1,
             uint32_t until = 8000, bool title_between = false) {
    auto options = test::GameOptions(dir.path(), input, until);
    for (uint32_t t : shots) options.shots.push_back({t, dir / ("shot" + std::to_string(t) + ".png")});
    HeadlessPlatform platform(options);
    EngineParts parts;
    AddModeParts(parts);
    CAppBase app(platform, std::move(parts));
    Visit run;
    if (!app.Startup()) {
      ADD_FAILURE() << "the game did not start";
      return run;
    }
    CNemBase& nem = app.nem();
    nem.persist.no_fade = fades ? 0 : 1;
    for (const std::string& name : seen) nem.script.globals.Add('%', name).i = 1;
    test::RunFramesUntil(platform, nem, 200);
    for (int i = 0; i < times; ++i) {
      if (i > 0 && title_between) nem.modes.ResetForTitle();
      run.result = nem.modes.Run(id);
    }
    run.reg = nem.script.Reg().i;
    platform.Finish();
    run.messages = test::LogRecords(platform, "msgbox");
    for (uint32_t t : shots) {
      const std::string bytes = test::ReadFile(dir / ("shot" + std::to_string(t) + ".png"));
      auto picture = DecodePng(std::span(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size()));
      if (picture) run.shots[t] = std::move(*picture);
    }
    return run;
  }
};

uint32_t Rgb(const Bitmap32& b, int32_t x, int32_t y) {
  return b.pixels[static_cast<size_t>(y) * b.width + x] & 0xFFFFFF;
}
const ButtonRecord& Element(int i) {
  return gl::kRecords[static_cast<size_t>(i)];
}
std::string Click(uint32_t t, int element) {
  const ButtonRecord& r = Element(element);
  return std::to_string(t) + " click " + std::to_string(r.x + r.width / 2) + " " +
         std::to_string(r.y + r.height / 2) + "\n";
}
// Whether any pixel of the rectangle is white (the count's digits).
bool AnyWhite(const Bitmap32& b, int32_t x0, int32_t y0, int32_t x1, int32_t y1) {
  for (int32_t y = y0; y < y1; ++y)
    for (int32_t x = x0; x < x1; ++x)
      if (Rgb(b, x, y) == 0xFFFFFF) return true;
  return false;
}

std::vector<CgEntry> Groups(int count) {
  std::vector<CgEntry> entries;
  for (int g = 0; g < count; ++g) entries.push_back({"cg" + std::to_string(g), 0, g + 1});
  return entries;
}

TEST(CgMode, TabsAndPageButtonsOnlyWhereThereIsAChoice) {
  struct Case {
    const char* name;
    int lists;
    int groups;
    bool tabs, pages;
  };
  const Case cases[] = {
      {"one list of nine: neither", 1, 9, false, false},
      {"two lists: tabs", 2, 9, true, false},
      {"ten groups: two pages", 1, 10, false, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Fixture f;
    for (int n = 0; n < c.lists; ++n) f.CgList(n, Groups(c.groups));
    // At 1000 the first page; page 2 clicked (only where it exists), at 2000 what shows.
    Visit run = f.Open(ModeId::kCG, Click(1500, 11) + "2500 press Space\n", {1000, 2000});
    ASSERT_EQ(run.shots.size(), 2u);
    EXPECT_EQ(run.result, 0);
    const Bitmap32& page = run.shots[1000];
    const ButtonRecord& tab0 = Element(0);
    const ButtonRecord& tab1 = Element(1);
    const ButtonRecord& button2 = Element(11);
    EXPECT_EQ(Rgb(page, tab0.x + 5, tab0.y + 5) != kBackground, c.tabs);
    EXPECT_EQ(Rgb(page, tab1.x + 5, tab1.y + 5) != kBackground, c.tabs);
    EXPECT_EQ(Rgb(page, button2.x + 5, button2.y + 5) != kBackground, c.pages);
    // Every thumbnail place of the first page is filled (locked pictures).
    for (int s = 0; s < 9; ++s)
      EXPECT_EQ(Rgb(page, Element(21 + s).x + 100, Element(21 + s).y + 100), 0x282828u) << s;
    const Bitmap32& after = run.shots[2000];
    const ButtonRecord& thumb2 = Element(22);
    if (c.pages) {
      // The second page: one thumbnail, eight empty places.
      EXPECT_NE(Rgb(after, Element(21).x + 100, Element(21).y + 100), kBackground);
      EXPECT_EQ(Rgb(after, thumb2.x + 100, thumb2.y + 100), kBackground);
    } else {
      EXPECT_EQ(Rgb(after, thumb2.x + 100, thumb2.y + 100), 0x282828u) << "the click changed the page";
    }
  }
}

TEST(CgMode, AGroupShowsItsSeenCountAndTheViewerOnlyItsSeenPictures) {
  Fixture f;
  f.CgList(0, {{"red", 0, 7}, {"green", 0, 7}, {"blue", 0, 7}, {"grey", 0, 8}});
  test::WriteFile(f.dir / "grp/red.bmp", test::Solid24(1280, 720, 0xC00000));
  test::WriteFile(f.dir / "grp/green.bmp", test::Solid24(1280, 720, 0x00C000));
  test::WriteFile(f.dir / "grp/blue.bmp", test::Solid24(1280, 720, 0x0000C0));
  // 1000: the page; the first thumbnail opens the viewer (1500: green); decide ends it at once
  // (no further seen picture), 2500: the page again; the locked one opens nothing (3500).
  const std::string input = Click(1200, 21) + "2000 press Return\n" + Click(3000, 22) + "4000 press Space\n";
  Visit run = f.Open(ModeId::kCG, input, {1000, 1500, 2500, 3500}, {"green", "grey_not_in_list"});
  ASSERT_EQ(run.shots.size(), 4u);
  EXPECT_EQ(run.result, 0);
  const ButtonRecord& t = Element(21);
  const Bitmap32& page = run.shots[1000];
  // "1/3", three characters right-aligned: white from x + 256 - 27 - 4 on, nothing before.
  const int32_t from = t.x + t.width - 3 * gl::kCountAdvance - gl::kCountRight;
  EXPECT_TRUE(AnyWhite(page, from, t.y + 2, from + 27, t.y + 16));
  EXPECT_FALSE(AnyWhite(page, t.x, t.y, from, t.y + 20));
  // The unlocked thumbnail darkened to half, the locked one without a count.
  EXPECT_EQ(Rgb(page, t.x + 100, t.y + 100), 0x000020u);
  const ButtonRecord& locked = Element(22);
  EXPECT_EQ(Rgb(page, locked.x + 100, locked.y + 100), 0x282828u);
  EXPECT_FALSE(AnyWhite(page, locked.x, locked.y, locked.x + locked.width, locked.y + 20));
  EXPECT_EQ(Rgb(run.shots[1500], 640, 360), 0x00C000u);
  EXPECT_EQ(Rgb(run.shots[2500], 640, 360), Rgb(page, 640, 360));
  // Still the page, the locked thumbnail under the pointer (darkened by a quarter only).
  EXPECT_EQ(Rgb(run.shots[3500], locked.x + 100, locked.y + 100), 0x3C3C3Cu);
}

TEST(CgMode, OnlyPicturesTallerThanTheScreenPan) {
  struct Case {
    const char* name;
    int32_t height;
    int32_t group;
    int32_t first_row, last_row;  // of the picture at the top of the screen, early and late
  };
  const Case cases[] = {
      {"1280 x 720 stays", 720, 1, 0, 0},
      {"1280 x 720 in an upward group stays", 720, 120, 0, 0},
      {"taller, down from the top", 2720, 1, 0, 2000},
      {"taller in group 120, up from the bottom", 2720, 120, 2000, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Fixture f;
    f.CgList(0, {{"tall", 0, c.group}});
    // Each row of the picture holds its own number.
    test::WriteFile(f.dir / "grp/tall.bmp", test::Picture24(1280, c.height, [](int32_t, int32_t y) {
                      return static_cast<uint32_t>(y);
                    }));
    Visit run = f.Open(ModeId::kCG, Click(600, 21) + "3000 press Space\n3500 press Space\n", {800, 2800},
                       {"tall"}, true);
    ASSERT_EQ(run.shots.size(), 2u);
    EXPECT_EQ(Rgb(run.shots[2800], 5, 0), static_cast<uint32_t>(c.last_row));
    // Early in the viewer the view is at or near its start.
    const auto early = static_cast<int32_t>(Rgb(run.shots[800], 5, 0));
    EXPECT_LE(std::abs(early - c.first_row), std::abs(c.last_row - c.first_row) / 2) << early;
  }
}

TEST(CgMode, BadListsAndMissingPicturesEndTheScreenWithAMessageOrTheFallback) {
  struct Case {
    const char* name;
    std::function<void(Fixture&)> make;
    std::string input;
    int result;
    const char* message;  // start of the box's text, or null for none
  };
  const std::string miss = "cglist.datのファイルデータ取得に失敗しました。";
  std::vector<uint8_t> too_many = EncodeCgList(Groups(2));
  too_many[too_many.size() - 8] = 50;  // 50 entries claimed in a file of two
  const Case cases[] = {
      {"no list file", [](Fixture&) {}, "", -1, miss.c_str()},
      {"a file of three bytes", [](Fixture& f) { test::WriteFile(f.dir / "cglist00.dat", "abc"); }, "", -1,
       miss.c_str()},
      {"more entries than the file holds",
       [&](Fixture& f) { test::WriteFile(f.dir / "cglist00.dat", Bytes(too_many)); }, "", -1, miss.c_str()},
      {"a seen picture that does not exist: the screen ends",
       [](Fixture& f) {
         f.CgList(0, {{"cg0", 0, 1}});
       },
       Click(600, 21), -1, nullptr},
      {"an unseen picture that does not exist: locked, nothing opens",
       [](Fixture& f) {
         f.CgList(0, {{"nowhere", 0, 1}});
       },
       Click(600, 21) + "1000 press Space\n", 0, nullptr},
      {"a damaged second list: its tab says so and the page stays",
       [](Fixture& f) {
         f.CgList(0, Groups(1));
         test::WriteFile(f.dir / "cglist01.dat", "abc");
       },
       Click(600, 1), 0, miss.c_str()},
      {"the second page's sheet missing: the screen ends",
       [](Fixture& f) {
         f.CgList(0, Groups(10));
         std::filesystem::remove(f.dir / "grp/cgm001.bmp");
       },
       Click(600, 11), -1, nullptr},
      {"no chip sheet",
       [](Fixture& f) {
         f.CgList(0, Groups(1));
         std::filesystem::remove(f.dir / "grp/cgm_cp.abm");
       },
       "", -1, nullptr},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Fixture f;
    c.make(f);
    Visit run = f.Open(ModeId::kCG, c.input + "1500 press Space\n", {}, {"cg0"}, false, 1, 3000);
    EXPECT_EQ(run.result, c.result);
    if (c.message) {
      ASSERT_EQ(run.messages.size(), 1u);
      EXPECT_EQ(run.messages[0]["text"].get<std::string>().rfind(c.message, 0), 0u) << run.messages[0].dump();
    } else {
      EXPECT_TRUE(run.messages.empty()) << run.messages[0].dump();
    }
  }
}

std::vector<SceneEntry> Scenes(int count) {
  std::vector<SceneEntry> scenes;
  for (int k = 0; k < count; ++k) scenes.push_back({"key" + std::to_string(k), 0, 100 + k});
  return scenes;
}

TEST(HMode, HandsOverTheSceneAndReopensOnThePageLeft) {
  struct Case {
    const char* name;
    std::string input;
    int times;
    int32_t reg;
  };
  const Case cases[] = {
      {"a seen scene on page 2", Click(500, 11) + Click(1000, 21), 1, 109},
      {"back to the title between the visits: page 1 again",
       Click(500, 11) + Click(1000, 21) + Click(2000, 21), -2, 100},
      {"the second visit opens on page 2", Click(500, 11) + Click(1000, 21) + Click(2000, 22), 2, 110},
      {"back, then the next visit starts on page 1", Click(500, 11) + Click(1000, 20) + Click(2000, 21), 2,
       100},
      {"cancel hands over -1 though nothing was chosen", "500 press Space\n", 1, -1},
      {"a locked scene does nothing; back afterwards", Click(500, 23) + Click(1000, 20), 1, -1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Fixture f;
    f.SceneList(0, Scenes(12));
    // times -2: twice, back to the title in between.
    Visit run = f.Open(ModeId::kH, c.input, {}, {"key0", "key9", "key10"}, false, std::abs(c.times), 8000,
                       c.times < 0);
    EXPECT_EQ(run.result, 0);
    EXPECT_EQ(run.reg, c.reg);
  }
}

TEST(HMode, ALockedSceneKeepsTheRegisterAndAMissingListHandsOverMinusOne) {
  {
    Fixture f;
    f.SceneList(0, Scenes(3));
    // Locked scene clicked, then the time limit closes the screen: the register is untouched
    // until then (the close hands over -1 as leaving does).
    Visit run = f.Open(ModeId::kH, Click(500, 22) + Click(1000, 21), {}, {"key0"});
    EXPECT_EQ(run.reg, 100);
  }
  {
    Fixture f;
    Visit run = f.Open(ModeId::kH, "", {}, {});
    EXPECT_EQ(run.result, -1);
    EXPECT_EQ(run.reg, -1);
    ASSERT_EQ(run.messages.size(), 1u);
    EXPECT_EQ(run.messages[0]["text"], "hmlist.datのファイルデータ取得に失敗しました。");
  }
}

}  // namespace
}  // namespace nem
