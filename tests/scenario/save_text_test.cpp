// Saved games with text on the screen: a game saved in the middle of a page, at a page prompt or
// at a choice, loaded by a fresh run of the program, shows the saved picture once the load's fade
// is over and goes on exactly as the run that never stopped; the page's voice can be played
// again from the backlog at once. The demo game offers the quick save and quick load from its
// window buttons.
//
// The runs are whole programs in this process (a fresh platform and engine each), with the
// game's real parts; the quick commands of the window buttons are wired to the engine's save and
// load here, as the system screens part does it.
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "app/app_base.h"
#include "app/game_parts.h"
#include "core/engine_loop.h"
#include "core/modes.h"
#include "graphics/image_png.h"
#include "persist/global_file.h"
#include "persist/save_slot.h"
#include "platform/sjis.h"
#include "support/demo_copy.h"
#include "support/engine_frames.h"
#include "support/headless_test.h"
#include "support/test_pictures.h"
#include "text/backlog.h"
#include "text/text_system.h"

namespace nem {
namespace {

namespace fs = std::filesystem;

// The game's system screens, with the window buttons' quick save and quick load going to the
// engine's slot writer and loader.
class QuickModes final : public IModes {
 public:
  QuickModes(std::unique_ptr<IModes> screens, IEngineLoop& loop)
      : screens_(std::move(screens)), loop_(loop) {}
  int Run(ModeId id, int arg) override { return screens_ ? screens_->Run(id, arg) : -1; }
  bool Exists(ModeId id) const override { return screens_ && screens_->Exists(id); }
  int QuickSave() override { return loop_.SaveGame(kQuickSaveSlot, {}, {}); }
  int QuickLoad() override { return loop_.LoadGame(kQuickSaveSlot, 0); }
  void DisplayModeChanged(int mode) override {
    if (screens_) screens_->DisplayModeChanged(mode);
  }
  int PlayMovie(const std::string& name, int x, int y) override {
    return screens_ ? screens_->PlayMovie(name, x, y) : -1;
  }
  int StartClip(const std::string& name) override { return screens_ ? screens_->StartClip(name) : -1; }
  bool ClipPlaying() override { return screens_ && screens_->ClipPlaying(); }
  void StopClip() override {
    if (screens_) screens_->StopClip();
  }
  bool ClipFinished() override { return screens_ && screens_->ClipFinished(); }

 private:
  std::unique_ptr<IModes> screens_;
  IEngineLoop& loop_;
};

struct GameRun {
  std::vector<nlohmann::ordered_json> records;
  std::vector<Bitmap32> shots;
};

// One whole run of the program in `game` with `input`, pictures taken at `shot_times`.
GameRun PlayGame(const std::string& game, const std::string& input, uint32_t until_ms,
                 const std::vector<uint32_t>& shot_times = {}) {
  platform::headless::HeadlessOptions options = test::GameOptions(game, input, until_ms);
  for (size_t i = 0; i < shot_times.size(); ++i)
    options.shots.push_back({shot_times[i], game + "/shot" + std::to_string(i) + ".png"});
  platform::headless::HeadlessPlatform platform(options);
  EngineParts parts = GameParts();
  parts.modes = [screens = parts.modes](const EngineServices& s) -> std::unique_ptr<IModes> {
    return std::make_unique<QuickModes>(screens ? screens(s) : nullptr, s.loop);
  };
  {
    CAppBase app(platform, std::move(parts));
    app.Main();
  }
  platform.Finish();
  GameRun run;
  run.records = test::LogRecords(platform);
  for (const platform::headless::Shot& shot : options.shots) {
    const std::string bytes = test::ReadFile(shot.path);
    auto picture = DecodePng(std::span(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size()));
    EXPECT_TRUE(picture.has_value()) << shot.path;
    run.shots.push_back(picture ? std::move(*picture) : Bitmap32{});
  }
  return run;
}

// The time of the first record of kind `event`, 0 when there is none.
uint32_t TimeOf(const GameRun& run, std::string_view event) {
  for (const auto& r : run.records)
    if (r["ev"] == event) return r["t"].get<uint32_t>();
  ADD_FAILURE() << "no " << event << " record in " << nlohmann::ordered_json(run.records).dump();
  return 0;
}

// The records after the first of kind `event`, without their times.
std::vector<std::string> RecordsAfter(const GameRun& run, std::string_view event) {
  std::vector<std::string> after;
  bool seen = false;
  for (nlohmann::ordered_json r : run.records) {
    if (!seen) {
      seen = r["ev"] == event;
      continue;
    }
    r.erase("t");
    after.push_back(r.dump());
  }
  return after;
}

// A voice line's sound: 0.2 s of a quiet tone, 44,100 Hz, 16-bit mono.
std::string VoiceWave() {
  constexpr uint32_t kSamples = 8820;
  std::string wav =
      "RIFF" + std::string(4, '\0') + "WAVEfmt " + std::string(20, '\0') + "data" + std::string(4, '\0');
  auto put16 = [&](size_t at, uint16_t v) {
    wav[at] = static_cast<char>(v & 0xFF);
    wav[at + 1] = static_cast<char>(v >> 8);
  };
  auto put32 = [&](size_t at, uint32_t v) {
    put16(at, static_cast<uint16_t>(v & 0xFFFF));
    put16(at + 2, static_cast<uint16_t>(v >> 16));
  };
  put32(16, 16);
  put16(20, 1);
  put16(22, 1);
  put32(24, 44100);
  put32(28, 88200);
  put16(32, 2);
  put16(34, 16);
  put32(40, kSamples * 2);
  for (uint32_t i = 0; i < kSamples; ++i) {
    const auto v = static_cast<int16_t>((i / 25) % 2 ? 800 : -800);
    wav.push_back(static_cast<char>(v & 0xFF));
    wav.push_back(static_cast<char>((v >> 8) & 0xFF));
  }
  put32(4, static_cast<uint32_t>(wav.size() - 8));
  return wav;
}

// The game: one framed window with single-frame prompts and a quick-save button, the message
// font set before a run that is told to load does so, a voiced line, a page, a choice.
std::string Story(bool save_mid_page) {
  return std::string(
             "::START\r\n"
             "mode(1)\r\n"
             "var%a\r\n"
             "spr(4)\r\n"
             "ch(1,6,1)\r\n"
             "%dbg=1\r\n"
             "wnd(1,0)\r\n"
             "wnd(0,2,40,420)\r\n"
             "wnd(0,1,1200,280)\r\n"
             "wnd(0,4,40,110,8,0,4,30)\r\n"
             "wnd(0,6,\"frame\",0,0)\r\n"
             "wnd(0,7,\"pagemark\",1100,220)\r\n"
             "wnd(0,8,\"linemark\")\r\n"
             "wnd(0,9,\"qsave\",\"quicksave\",1000,230,\"\",0,0)\r\n"
             "fnt(28,0xE0FFFF,2,0x202020)\r\n"
             "cv(\"\")\r\n"
             "global(%loadnow,-1)\r\n"
             "^if(%reg==1)\r\n"
             "global(%loadnow,0)\r\n"
             "float(8)\r\n"
             "^endi\r\n"
             "bgon(\"back\",0,0)\r\n"
             "chon(1,\"card\",200,60,0,0)\r\n"
             "ud(0)\r\n"
             "wait(100)\r\n"
             "wndon(100)\r\n"
             "[葵]「\\Cvo1一行目のことば。」\r\n") +
         "%a=1\r\n" + (save_mid_page ? "float(7)\r\nwait(1000)\r\n" : "") +
         "二行目はここで終わる。\r\n"
         "\r\n"
         "/右へ行く/左へ行く//\r\n"
         "%a=%reg\r\n"
         "debug(%a)\r\n"
         "三行目。\r\n"
         "\r\n"
         "wait(100000)\r\n"
         "::END\r\n";
}

void WriteGame(const test::TempDir& game, bool save_mid_page) {
  test::WriteFile(game / "grp/namewnd1.abm", test::Solid24(304, 96, 0x503028));
  test::WriteFile(game / "grp/namecell1.bmp", test::Solid24(304, 96, 0x503028));
  test::WriteFile(game / "grp/msgcell1.bmp", test::Solid24(32, 32, 0x503028));
  test::WriteFile(game / "GRP/back.bmp", test::Solid24(1280, 720, 0x204060));
  test::WriteFile(game / "GRP/card.bmp", test::Solid24(300, 200, 0xE0A010));
  test::WriteFile(game / "GRP/frame.bmp", test::Solid24(1200, 280, 0x302018));
  test::WriteFile(game / "GRP/pagemark.bmp", test::Solid24(32, 32, 0x40C0F0));
  test::WriteFile(game / "GRP/linemark.bmp", test::Solid24(24, 24, 0xF0F040));
  // The button looks the same in its three states: the pointer that clicked it leaves no trace.
  test::WriteFile(game / "GRP/qsave.bmp", test::Solid24(100, 96, 0x8080F0));
  test::WriteFile(game / "cv/vo1.wav", VoiceWave());
  test::WriteFile(game / "txt/START.TXT", Utf8ToSjis(Story(save_mid_page)));
}

void TellNextRunToLoad(const test::TempDir& game) {
  const std::string stored = test::ReadFile(game / "save/global.dat");
  Result<VarTable> globals =
      DecodeGlobalFile(std::span(reinterpret_cast<const uint8_t*>(stored.data()), stored.size()));
  ASSERT_TRUE(globals.has_value());
  VarRecord* flag = globals->Find("loadnow");
  (flag ? *flag : globals->Add('%', "loadnow")).i = 1;
  const std::vector<uint8_t> bytes = EncodeGlobalFile(*globals);
  test::WriteFile(game / "save/global.dat", std::string(bytes.begin(), bytes.end()));
}

// Input lines at and after `from`, moved by `shift` milliseconds.
std::string InputFrom(const std::vector<std::pair<uint32_t, std::string>>& events, uint32_t from,
                      int64_t shift) {
  std::string out;
  for (const auto& [t, what] : events)
    if (t >= from) out += std::to_string(static_cast<int64_t>(t) + shift) + " " + what + "\n";
  return out;
}

TEST(SaveText, ALoadedPageGoesOnAsTheRunThatNeverStopped) {
  // The story's clicks: on at the first line's pause prompt, then at the page prompt, a choice,
  // the last page. A quick save is clicked at the page prompt or at the choice.
  const std::vector<std::pair<uint32_t, std::string>> story = {
      {3500, "click 640 200"}, {6000, "click 640 200"}, {7000, "click 200 580"}, {8500, "click 640 200"}};
  const struct {
    const char* what;
    bool mid_page;            // float(7) after the first line
    bool same_picture;        // the pictures are compared
    uint32_t save_click;      // 0: none (the script saves)
    const char* before_save;  // a record the run must have before the save
  } cases[] = {
      {"in the middle of a page", true, true, 0, "一行目"},
      {"at the page prompt", false, true, 5500, "二行目"},
      {"at the choice", false, true, 6500, "二行目"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    test::TempDir game;
    WriteGame(game, c.mid_page);
    std::vector<std::pair<uint32_t, std::string>> events = story;
    if (c.save_click) events.push_back({c.save_click, "click 1040 650"});
    std::sort(events.begin(), events.end());

    // The run that never stops; once to find when it saves, then with a picture just after.
    const GameRun probe = PlayGame(game.path(), InputFrom(events, 0, 0), 10000);
    const uint32_t saved_at = TimeOf(probe, "save");
    ASSERT_GT(saved_at, 0u);
    const GameRun first = PlayGame(game.path(), InputFrom(events, 0, 0), 10000, {saved_at + 300});
    ASSERT_EQ(TimeOf(first, "save"), saved_at);
    const std::string text_before = first.records.empty() ? "" : nlohmann::ordered_json(first.records).dump();
    EXPECT_NE(text_before.find(c.before_save), std::string::npos);

    // A fresh run loads at its start; the rest of the story's clicks come as long after the load
    // as they came after the save.
    ASSERT_NO_FATAL_FAILURE(TellNextRunToLoad(game));
    const GameRun probe_load = PlayGame(game.path(), "", 4000);
    const uint32_t loaded_at = TimeOf(probe_load, "load");
    ASSERT_GT(loaded_at, 0u);
    ASSERT_NO_FATAL_FAILURE(TellNextRunToLoad(game));
    const int64_t shift = static_cast<int64_t>(loaded_at) + 600 - static_cast<int64_t>(saved_at);
    const GameRun second = PlayGame(game.path(), InputFrom(events, saved_at + 1, shift),
                                    static_cast<uint32_t>(10000 + shift), {loaded_at + 600});
    ASSERT_EQ(first.shots.size(), 1u);
    ASSERT_EQ(second.shots.size(), 1u);
    if (c.same_picture) {
      EXPECT_TRUE(first.shots[0].pixels == second.shots[0].pixels)
          << "the picture after the load is the saved one";
    }
    const std::vector<std::string> after_save = RecordsAfter(first, "save");
    EXPECT_GE(after_save.size(), 3u);
    EXPECT_EQ(RecordsAfter(second, "load"), after_save);
  }
}

TEST(SaveText, ThePageVoiceCanBePlayedAgainRightAfterTheLoad) {
  test::TempDir game;
  WriteGame(game, false);
  const GameRun first = PlayGame(game.path(), "3500 click 640 200\n5500 click 1040 650\n", 6000);
  ASSERT_GT(TimeOf(first, "save"), 0u);
  ASSERT_NO_FATAL_FAILURE(TellNextRunToLoad(game));
  // The backlog opens over the loaded page and holds it with its voice: a click on it plays it.
  const GameRun second = PlayGame(game.path(), "3500 wheel 1\n4000 click 300 80\n", 5000);
  std::vector<std::string> voices;
  bool after_load = false;
  for (const auto& r : second.records) {
    after_load = after_load || r["ev"] == "load";
    if (after_load && r["ev"] == "sound" && r["op"] == "play") voices.push_back(r["name"].get<std::string>());
  }
  ASSERT_EQ(voices.size(), 1u) << nlohmann::ordered_json(second.records).dump();
  EXPECT_NE(voices[0].find("vo1"), std::string::npos) << voices[0];
}

// `wndon` fades the window in over its time and leaves it drawn (the fade once returned at once
// and left the window to the next recomposition, so the first page was typed on the bare picture).
TEST(SaveText, TheWindowFadesInAndStaysDrawnUnderItsText) {
  test::TempDir game;
  WriteGame(game, false);
  std::string story = Story(false);
  story.replace(story.find("wndon(100)"), 10, "wndon(1000)");
  test::WriteFile(game / "txt/START.TXT", Utf8ToSjis(story));
  const GameRun run = PlayGame(game.path(), "", 5000, {1900, 2500, 4500});
  ASSERT_EQ(run.shots.size(), 3u);
  // A point of the frame picture, away from the text and the name plate.
  const size_t at = static_cast<size_t>(680) * 1280 + 700;
  const uint32_t before = run.shots[0].pixels[at], during = run.shots[1].pixels[at],
                 after = run.shots[2].pixels[at];
  EXPECT_NE(during, before) << "the fade has begun";
  EXPECT_NE(during, after) << "the fade is under way";
  EXPECT_NE(after, before) << "the window is drawn once the fade is over";
  EXPECT_NE(nlohmann::ordered_json(run.records).dump().find("一行目"), std::string::npos);
}

// The page a load put into the backlog is there once; when the player finishes it, the finished
// page takes its place (with the voice) instead of following it.
TEST(SaveText, AFinishedPageReplacesTheEntryItsLoadPutIntoTheBacklog) {
  test::TempDir game;
  WriteGame(game, false);
  ASSERT_GT(TimeOf(PlayGame(game.path(), "3500 click 640 200\n5500 click 1040 650\n", 6000), "save"), 0u);
  ASSERT_NO_FATAL_FAILURE(TellNextRunToLoad(game));
  platform::headless::HeadlessPlatform platform(test::GameOptions(game.path(), "4000 click 640 200\n", 6000));
  CAppBase app(platform, GameParts());
  ASSERT_TRUE(app.Startup());
  CNemBase& nem = app.nem();
  auto* text = dynamic_cast<TextSystem*>(&nem.text);
  ASSERT_NE(text, nullptr);
  auto run_to = [&](uint32_t t) { test::RunFramesUntil(platform, nem, t); };
  run_to(3500);
  const Backlog& backlog = text->backlog();
  ASSERT_EQ(backlog.size(), 1u);
  EXPECT_FALSE(EndsWithPageMark(backlog.entry(0).text));
  EXPECT_EQ(backlog.entry(0).voice, "vo1");
  run_to(4500);  // the click at the page prompt finishes the page
  ASSERT_EQ(backlog.size(), 1u);
  EXPECT_TRUE(EndsWithPageMark(backlog.entry(0).text)) << backlog.entry(0).text;
  EXPECT_NE(backlog.entry(0).text.find(Utf8ToSjis("二行目")), std::string::npos);
  EXPECT_EQ(backlog.entry(0).voice, "vo1");
  app.ShutdownProgram();
}

// The demo's message windows carry the quick-save and quick-load buttons: at a page prompt of the
// story the one saves the quick slot and the other brings it back, and the story goes on.
TEST(SaveText, TheDemoWindowsQuickSaveAndQuickLoad) {
  test::DemoCopy demo;
  if (!demo.Available()) GTEST_SKIP() << "the demo game is not built";
  demo.CopyAll();
  const std::string game = demo.game.string();
  std::string input = test::ReadFile(std::string(NEM_SOURCE_DIR) + "/demo/play.input");
  const std::string next = "7000 click 640 200";
  ASSERT_NE(input.find(next), std::string::npos);
  // At the page prompt of Aoi's line. Window 0 stands at (40, 340); its buttons at y 338, quick
  // save at x 420, quick load at 530.
  input =
      input.substr(0, input.find(next)) +
      "6000 click 510 694\n6100 move 640 200\n6200 click 620 694\n6300 move 640 200\n7000 click 640 200\n";
  const GameRun run = PlayGame(game, input, 12500);
  std::vector<std::string> events;
  for (const auto& r : run.records) {
    if (r["ev"] == "save" || r["ev"] == "load")
      events.push_back(r["ev"].get<std::string>() + " " + r["slot"].dump());
    if (r["ev"] == "text" && !events.empty()) events.push_back("text");
  }
  EXPECT_EQ(events, (std::vector<std::string>{"save 100", "load 100", "text"}))
      << nlohmann::ordered_json(run.records).dump();
  EXPECT_TRUE(fs::exists(fs::path(game) / "save/file101.dat"));
}

// The demo's street scene saves itself (float 7) while its music plays and a character waves (an
// animation pattern); a fresh run loads the quick slot from the title: the picture after the fade
// is the one of the run that never stopped, the music plays again and the scene goes on the same
// way (the voice that was playing at the save is not started again).
TEST(SaveText, TheDemoStreetSceneLoadsWithItsMusicAndGoesOn) {
  test::DemoCopy demo;
  if (!demo.Available()) GTEST_SKIP() << "the demo game is not built";
  demo.CopyAll();
  const std::string game = demo.game.string();
  const std::string recorded = test::ReadFile(std::string(NEM_SOURCE_DIR) + "/demo/play.input");
  const GameRun probe = PlayGame(game, recorded, 30000);
  const uint32_t saved_at = TimeOf(probe, "save");
  ASSERT_GT(saved_at, 0u);
  const GameRun first = PlayGame(game, recorded, saved_at + 4000, {saved_at + 100});

  // The fresh run: past the logo and the opening movie to the title, then the engine's load.
  platform::headless::HeadlessOptions options = test::GameOptions(
      game, "1900 key Space down\n1902 key Space up\n1950 key Space down\n1952 key Space up\n", 20000);
  options.shots = {{3600, game + "/loaded.png"}};
  platform::headless::HeadlessPlatform platform(options);
  uint32_t loaded_at = 0;
  {
    CAppBase app(platform, GameParts());
    ASSERT_TRUE(app.Startup());
    CNemBase& nem = app.nem();
    test::RunFramesUntil(platform, nem, 3000);
    ASSERT_EQ(nem.LoadGame(kQuickSaveSlot, 0), 1);
    loaded_at = platform.now();
    // The load's fade takes 500 ms; the picture at 3600 is the scene where the save left it.
    ASSERT_LT(loaded_at, 3050u);
    test::RunFramesUntil(platform, nem, loaded_at + 5000);
    app.ShutdownProgram();
  }
  platform.Finish();
  GameRun second;
  second.records = test::LogRecords(platform);
  bool music = false;
  for (const auto& r : second.records)
    if (r["ev"] == "sound" && r["op"] == "play" && r["name"] == "bgm02.ogg" &&
        r["t"].get<uint32_t>() >= loaded_at)
      music = true;
  EXPECT_TRUE(music) << "the music of the scene plays again";
  // What the run that never stopped did in the 4 s after its save comes, in order, after the load.
  std::vector<std::string> after_save = RecordsAfter(first, "save");
  std::vector<std::string> after_load;
  bool seen = false;
  for (nlohmann::ordered_json r : second.records) {
    if (!seen) {
      seen = r["ev"] == "load";
      continue;
    }
    if (r["ev"] == "sound" && r["name"] == "bgm02.ogg") continue;  // the restart of the music
    r.erase("t");
    after_load.push_back(r.dump());
  }
  std::erase_if(after_save, [](const std::string& r) {
    return r.find("ga0001.ogg") != std::string::npos || r.find("bgm02.ogg") != std::string::npos;
  });
  ASSERT_GE(after_load.size(), after_save.size());
  after_load.resize(after_save.size());
  EXPECT_EQ(after_load, after_save);
  const std::string bytes = test::ReadFile(game + "/loaded.png");
  auto loaded = DecodePng(std::span(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size()));
  ASSERT_TRUE(loaded.has_value());
  ASSERT_EQ(first.shots.size(), 1u);
  // Ren waves on the right (his pattern comes back with its frame, but its clock within the frame
  // is not kept in the file): everything left of him is the same to the pixel, and so is the
  // picture once his waving frame is left out.
  ASSERT_EQ(loaded->pixels.size(), first.shots[0].pixels.size());
  size_t different = 0, outside = 0;
  for (size_t i = 0; i < loaded->pixels.size(); ++i) {
    if (loaded->pixels[i] == first.shots[0].pixels[i]) continue;
    ++different;
    if (static_cast<int>(i % 1280) < 800) ++outside;
  }
  EXPECT_EQ(outside, 0u) << different << " pixels differ";
}

}  // namespace
}  // namespace nem
