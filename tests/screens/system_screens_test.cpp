// The system screens in a running game on the headless platform: the yes/no box (answers by
// pointer and keys, the spoken answer it waits for, a close request while it is up), the brand
// logo, and the shared frame loop rules.
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "../audio/test_movie.h"
#include "app/app_base.h"
#include "app/mode_parts.h"
#include "app/nem_base.h"
#include "core/modes.h"
#include "core/sound.h"
#include "graphics/image_png.h"
#include "persist/null_persist.h"
#include "platform/sjis.h"
#include "screens/msg_layout.h"
#include "screens/prog_mode.h"
#include "support/headless_test.h"
#include "support/test_pictures.h"

namespace nem {
namespace {

using platform::headless::HeadlessPlatform;

// A sound system whose system voices "play" for a fixed time on the engine's clock.
class VoiceSound final : public ISoundSystem {
 public:
  VoiceSound(IEngineLoop& loop, uint32_t length, std::vector<std::string>& played)
      : loop_(loop), length_(length), played_(played) {}
  bool Startup() override { return true; }
  void Shutdown() override {}
  void StopAll() override {}
  void StopChannel(int channel) override {
    if (channel == kSystemVoiceChannel) ends_ = 0;
  }
  int VoiceLevel() const override { return 0; }
  void OnChannelEnded(int) override {}
  void StopForTitle() override {}
  void PlaySystemVoice(std::string_view name) override {
    played_.push_back(std::string(name));
    ends_ = loop_.Ticks() + length_;
  }
  bool SystemVoicePlaying() const override { return loop_.Ticks() < ends_; }

 private:
  IEngineLoop& loop_;
  uint32_t length_;
  std::vector<std::string>& played_;
  uint32_t ends_ = 0;
};

// Box sheets: the box grey, Yes green, No red, each state a little brighter.
std::string Sheet() {
  return test::PictureRun32(
      msg_layout::kSheetWidth, msg_layout::kSheetHeight, [](int32_t x, int32_t y) -> uint32_t {
        if (y < msg_layout::kBoxHeight) return 0x606060;
        const uint32_t step = static_cast<uint32_t>((y - msg_layout::kRowNormal) / 48) * 0x30;
        return x < 104 ? (0x008000 + (step << 8)) : (0x800000 + (step << 16));
      });
}

struct Game {
  test::TempDir dir;
  std::vector<std::string> voices;
  std::vector<nlohmann::ordered_json> records;
};

// Runs a game (an idle loop unless `script` is given) with the box sheets in place against
// `input`; `voice_ms` > 0 gives it a sound system whose voices last that long.
void Play(Game& game, const std::string& input, uint32_t voice_ms = 0, std::vector<std::string> answers = {},
          bool sheets = true, bool no_fade = false, int logos = 0, std::string script = {},
          std::vector<platform::headless::Shot> shots = {}) {
  if (script.empty()) script = "::START\r\n^wh(1==1)\r\nwait(100)\r\n^endw\r\n::END\r\n";
  test::WriteFile(game.dir / "txt/START.TXT", Utf8ToSjis(script));
  if (sheets) {
    for (const auto& q : msg_layout::kQuestions)
      test::WriteFile(game.dir / ("grp/" + std::string(q.sheet) + ".abm"), Sheet());
  }
  if (logos > 0) test::WriteFile(game.dir / "grp/ld_logo.bmp", test::Solid24(1280, 720, 0xE08040));
  if (logos > 1) test::WriteFile(game.dir / "grp/ld_logo2.bmp", test::Solid24(1280, 720, 0x4080E0));
  auto options = test::GameOptions(game.dir.path(), input, 8000);
  options.answers = std::move(answers);
  options.shots = std::move(shots);
  HeadlessPlatform platform(options);
  EngineParts parts;
  AddModeParts(parts);
  if (voice_ms > 0) {
    parts.sound = [&game, voice_ms](const EngineServices& s) {
      return std::make_unique<VoiceSound>(s.loop, voice_ms, game.voices);
    };
  }
  if (no_fade) {
    parts.persist = [](const EngineServices&) {
      auto p = std::make_unique<NullPersistence>();
      p->no_fade = 1;
      return p;
    };
  }
  CAppBase app(platform, std::move(parts));
  app.Main();
  game.records = test::LogRecords(platform);
}

std::vector<int> BoxResults(const Game& game) {
  std::vector<int> results;
  for (const auto& [t, result] : test::ModeLeaves(game.records, "CMsgMode")) results.push_back(result);
  return results;
}

int64_t TimeOf(const Game& game, const std::string& event) {
  for (const auto& r : game.records)
    if (r["ev"] == event) return r["t"].get<int64_t>();
  return -1;
}

TEST(MsgMode, AnswersByPointerAndKeys) {
  struct Case {
    const char* name;
    const char* input;  // after the close request at 1000
    int result;
    bool quits;
  };
  const Case cases[] = {
      {"Yes clicked", "2000 click 576 410\n", 1, true},
      {"No clicked", "2000 click 748 410\n", 2, false},
      {"a click outside both buttons keeps the box", "2000 click 100 100\n3000 click 748 410\n", 2, false},
      {"the right edge of Yes is on Yes", "2000 click 628 434\n", 1, true},
      {"cancel answers No with the pointer on Yes", "2000 move 576 410\n2500 press Space\n", 2, false},
      {"decide and cancel held together: decide wins",
       "2000 move 576 410\n2500 key Space down\n2500 key Return down\n3000 key Return up\n3000 key Space "
       "up\n",
       1, true},
      {"right arrow to No, then Return", "2000 move 576 410\n2500 press Right\n3000 press Return\n", 2,
       false},
      {"left arrow from No to Yes, then Return", "2000 move 748 410\n2500 press Left\n3000 press Return\n", 1,
       true},
      {"holding decide on No answers once", "2000 move 748 410\n2500 key Return down\n5000 key Return up\n",
       2, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Game game;
    Play(game, std::string("1000 close\n") + c.input);
    EXPECT_EQ(BoxResults(game), std::vector<int>{c.result});
    EXPECT_EQ(TimeOf(game, "quit") >= 0, c.quits);
    // Only the box asked: no fallback box appeared.
    for (const auto& r : game.records) EXPECT_NE(r["ev"], "msgbox") << r.dump();
  }
}

TEST(MsgMode, QuittingWaitsForTheSpokenAnswer) {
  struct Case {
    uint32_t voice_ms;
    int64_t earliest, latest;  // of the quit, after the click at 2000
  };
  // With the null sound nothing is spoken and the box leaves after its fade and 100 ms.
  for (const Case& c : {Case{0, 2100, 2400}, Case{1500, 3600, 3900}}) {
    SCOPED_TRACE(c.voice_ms);
    Game game;
    Play(game, "1000 close\n2000 click 576 410\n", c.voice_ms);
    if (c.voice_ms) {
      EXPECT_EQ(game.voices, std::vector<std::string>{"aa_sys03"});
    }
    const int64_t quit = TimeOf(game, "quit");
    EXPECT_GE(quit, c.earliest);
    EXPECT_LE(quit, c.latest);
  }
}

TEST(MsgMode, CancelHeldEndsTheWaitForTheVoice) {
  Game game;
  Play(game, "1000 close\n2000 click 576 410\n2300 key Space down\n", 3000);
  const int64_t quit = TimeOf(game, "quit");
  EXPECT_GE(quit, 2300);
  EXPECT_LT(quit, 2500);
}

TEST(MsgMode, ACloseRequestDuringTheBoxEndsItThenIsAskedAgain) {
  Game game;
  // The second close ends the box with -1; the fallback question then asks (answered ok).
  Play(game, "1000 close\n2000 close\n", 0, {"ok"});
  EXPECT_EQ(BoxResults(game), std::vector<int>{-1});
  int64_t left = -1, asked = -1;
  for (const auto& r : game.records) {
    if (r["ev"] == "mode" && r["op"] == "leave") left = r["t"].get<int64_t>();
    if (r["ev"] == "msgbox" && r["text"] == "終了してもよろしいですか？") asked = r["t"].get<int64_t>();
  }
  EXPECT_GE(left, 2000);
  EXPECT_GE(asked, left);
  EXPECT_GE(TimeOf(game, "quit"), asked);
}

TEST(MsgMode, AMissingSheetFallsBackToThePlatformBox) {
  Game game;
  Play(game, "1000 close\n", 0, {"cancel"}, /*sheets=*/false);
  EXPECT_EQ(BoxResults(game), std::vector<int>{-1});
  int asked = 0;
  for (const auto& r : game.records)
    asked += r["ev"] == "msgbox" && r["text"] == "終了してもよろしいですか？";
  EXPECT_EQ(asked, 1);
  EXPECT_EQ(TimeOf(game, "quit"), -1);
}

TEST(MsgMode, ASecondQuestionWhileOneIsUpIsAnsweredNo) {
  test::TempDir dir;
  test::WriteFile(dir / "txt/START.TXT", Utf8ToSjis("::START\r\n::END\r\n"));
  HeadlessPlatform platform(test::GameOptions(dir.path(), "", 1000));
  EngineParts parts;
  AddModeParts(parts);
  CAppBase app(platform, std::move(parts));
  ASSERT_TRUE(app.Startup());
  app.nem().msgbox_guard = 1;  // a box is up
  EXPECT_EQ(app.nem().modes.Run(ModeId::kMsg, 1), 2);
  EXPECT_TRUE(test::LogRecords(platform, "mode").empty()) << "no second box appeared";
}

TEST(MsgMode, WithNoFadeTheBoxLeavesWithoutTheThreeSteps) {
  // Click on No at 2000: the fade out takes three steps of at least 15 ms, then the 100 ms wait.
  int64_t left[2] = {};
  for (int no_fade = 0; no_fade < 2; ++no_fade) {
    Game game;
    Play(game, "1000 close\n2000 click 748 410\n", 0, {}, true, no_fade == 1);
    ASSERT_EQ(BoxResults(game), std::vector<int>{2});
    for (const auto& r : game.records)
      if (r["ev"] == "mode" && r["op"] == "leave") left[no_fade] = r["t"].get<int64_t>() - 2050;
  }
  EXPECT_GE(left[0], 145);
  EXPECT_LT(left[1], 145);
  EXPECT_GE(left[1], 100);
}

TEST(BlandLogo, RunsByItselfOrIsCutShort) {
  struct Case {
    const char* name;
    const char* input;
    int logos;
    int64_t earliest, latest;  // of the screen's end
    int result;
    bool voice;
  };
  // Uninterrupted: fade in (31 steps of 15 ms and more), the call (500 ms) and a second, fade out
  // (15 steps), the second logo faded in and held a second, fade out: about four seconds.
  const Case cases[] = {
      {"uninterrupted", "", 2, 3700, 4400, 0, true},
      {"skip held runs it through at once", "0 key LCtrl down\n3000 key LCtrl up\n", 2, 0, 100, 0, false},
      {"cancel during the first hold ends it without a fade", "1000 press Space\n", 2, 1000, 1060, 0, true},
      {"decide during the first hold goes on to the second logo", "1000 press Return\n", 2, 2700, 3300, 0,
       true},
      {"without the second picture it ends after the first", "", 1, 2000, 2500, -1, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Game game;
    Play(game, c.input, 500, {}, false, false, c.logos);
    const auto leaves = test::ModeLeaves(game.records, "CBlandLogo");
    ASSERT_EQ(leaves.size(), 1u);
    EXPECT_GE(leaves[0].first, c.earliest);
    EXPECT_LE(leaves[0].first, c.latest);
    EXPECT_EQ(leaves[0].second, c.result);
    EXPECT_EQ(game.voices, c.voice ? std::vector<std::string>{"aa_sys00"} : std::vector<std::string>{});
  }
}

// The movie screen and the clip over the window, with movies of one grey picture.
class MovieScreen : public ::testing::Test {
 protected:
  // `seconds` of 25 frames each at movie/NAME or NAME (the clip), one colour all through.
  static void WriteMovie(const std::string& path, double seconds, const char* container = "mpeg") {
    test::TestMovieRecipe recipe;
    recipe.colours.assign(static_cast<size_t>(seconds * 25), test::Rgb{200, 200, 200});
    recipe.container = container;
    recipe.tone_hz = 440;  // a movie without sound plays, but only after a warning box
    std::filesystem::create_directories(std::filesystem::path(path).parent_path());
    ASSERT_EQ(test::WriteTestMovie(path, recipe), "");
  }
  // After the movie (or clip), a box of the `debug` command marks the script going on.
  static std::string Script(const std::string& line) {
    return "::START\r\n%dbg = 1\r\n" + line + "\r\ndebug(1)\r\n^wh(1==1)\r\nwait(100)\r\n^endw\r\n::END\r\n";
  }
  static int64_t Movie(const Game& game, const char* op) {
    for (const auto& r : game.records)
      if (r["ev"] == "movie" && r["op"] == op) return r["t"].get<int64_t>();
    return -1;
  }
  static int64_t DebugBox(const Game& game) {
    for (const auto& r : game.records)
      if (r["ev"] == "msgbox" && r["caption"] != "確認") return r["t"].get<int64_t>();
    return -1;
  }
};

TEST_F(MovieScreen, EndsWithTheMovieOrCancelAndTheScriptGoesOn) {
  struct Case {
    const char* name;
    const char* input;
    int64_t shortest, longest;  // from the start to the end of the movie
  };
  const Case cases[] = {
      {"to its end", "", 1900, 2300},
      {"cancel held ends it at once", "700 press Space\n", 0, 800},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Game game;
    WriteMovie(game.dir / "movie/clip.mpg", 2.0);
    Play(game, c.input, 0, {}, false, false, 0, Script("movie(\"clip\",100,50)"));
    const auto leaves = test::ModeLeaves(game.records, "CMovieMode");
    ASSERT_EQ(leaves.size(), 1u);
    EXPECT_EQ(leaves[0].second, 0);
    const int64_t start = Movie(game, "start"), end = Movie(game, "end");
    ASSERT_GE(start, 0);
    EXPECT_GE(end - start, c.shortest);
    EXPECT_LE(end - start, c.longest);
    EXPECT_GE(DebugBox(game), end) << "the script goes on after the movie";
  }
}

TEST_F(MovieScreen, ACloseRequestEndsTheMovieThenAsksToQuit) {
  Game game;
  WriteMovie(game.dir / "movie/clip.mpg", 2.0);
  Play(game, "500 close\n", 0, {"cancel"}, false, false, 0, Script("movie(\"clip\",0,0)"));
  const auto leaves = test::ModeLeaves(game.records, "CMovieMode");
  ASSERT_EQ(leaves.size(), 1u);
  EXPECT_EQ(leaves[0].second, -1);
  int64_t asked = -1;
  for (const auto& r : game.records)
    if (r["ev"] == "msgbox" && r["text"] == "終了してもよろしいですか？") asked = r["t"].get<int64_t>();
  EXPECT_GE(asked, leaves[0].first);
}

TEST_F(MovieScreen, AClipPausedByTheBoxShowsItsFrameUndarkenedAndGoesOn) {
  Game game;
  WriteMovie(game.dir / "clip.avi", 2.0, "avi");
  const std::string shot = game.dir / "box.png";
  // The quit question at 500 over the clip, answered No at 1000; the clip then plays its rest.
  Play(game, "500 close\n1000 click 748 410\n", 0, {}, true, false, 0, Script("avi(\"clip\")"),
       {{900, shot}});
  EXPECT_EQ(BoxResults(game), std::vector<int>{2});
  const std::string png = test::ReadFile(shot);
  auto picture = DecodePng(std::span(reinterpret_cast<const uint8_t*>(png.data()), png.size()));
  ASSERT_TRUE(picture);
  const uint32_t frame = picture->pixels[10 * 1280 + 10];  // inside the 64 x 36 clip at (0, 0)
  EXPECT_NEAR(static_cast<int>(frame & 0xFF), 200, 12) << std::hex << frame;
  const int64_t end = Movie(game, "end");
  // Paused about 500 ms of its two seconds: it ends near 2500, and the script then goes on.
  EXPECT_GE(end, 2300);
  EXPECT_LE(end, 2900);
  EXPECT_GE(DebugBox(game), end);
}

TEST_F(MovieScreen, DecideStopsTheClip) {
  Game game;
  WriteMovie(game.dir / "clip.avi", 2.0, "avi");
  Play(game, "600 press Return\n", 0, {}, false, false, 0, Script("avi(\"clip\")"));
  const int64_t end = Movie(game, "end");
  EXPECT_GE(end, 600);
  EXPECT_LE(end, 800);
  EXPECT_GE(DebugBox(game), end);
}

TEST(ProgMode, HitTestingCountsBothEdges) {
  const auto& r = msg_layout::kRecords;
  struct Case {
    platform::Point p;
    int hit;
  };
  const Case cases[] = {{{524, 386}, 1},          {{628, 434}, 1},          {{629, 434}, kNoElement},
                        {{628, 435}, kNoElement}, {{523, 410}, kNoElement}, {{708, 386}, 2},
                        {{788, 434}, 2},          {{700, 410}, kNoElement}};
  for (const Case& c : cases) EXPECT_EQ(HitTest(r, 1, 2, c.p), c.hit) << c.p.x << "," << c.p.y;
  // The range named by the caller is searched in order; the first match wins.
  EXPECT_EQ(HitTest(r, 0, 2, {576, 410}), 0);
}

TEST(ProgMode, MixStepsMatchTheArithmeticOnEveryBytePair) {
  auto tables = std::make_unique<BlendTables>();
  tables->Fill();
  CBuffer to, from, out;
  ASSERT_EQ(to.Create(CBuffer::kMemory, 256, 256, nullptr), CBuffer::kOk);
  ASSERT_EQ(from.Create(CBuffer::kMemory, 256, 256, nullptr), CBuffer::kOk);
  ASSERT_EQ(out.Create(CBuffer::kMemory, 256, 256, nullptr), CBuffer::kOk);
  // Every pair (t, f) appears: t along the row, f down the rows (each pixel's four bytes alike).
  for (int y = 0; y < 256; ++y)
    for (int x = 0; x < 256; ++x) {
      to.At(x, y) = static_cast<uint32_t>(x) * 0x01010101u;
      from.At(x, y) = static_cast<uint32_t>(y) * 0x01010101u;
    }
  for (int k = 1; k <= 3; ++k) {
    MixScreens(&tables->blend[0][0][0], k, to, from, out);
    const int level = 64 * k + 1;
    int wrong = 0;
    for (int f = 0; f < 256; ++f)
      for (int t = 0; t < 256; ++t) {
        const int want = t == f ? t : std::min(255, t * level / 256 + f * (257 - level) / 256);
        wrong += out.Row(f)[t * 4] != want || out.Row(f)[t * 4 + 3] != want;
      }
    EXPECT_EQ(wrong, 0) << "k = " << k;
  }
}

}  // namespace
}  // namespace nem
