// Saved games through nem-run: a game quick-saved in one run and quick-loaded in a fresh run of
// the program shows the same picture after the load and goes on exactly as the run that never
// stopped.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cstdio>
#include <nlohmann/json.hpp>
#include <sstream>
#include <string>

#include "graphics/image_png.h"
#include "persist/global_file.h"
#include "persist/save_slot.h"
#include "platform/sjis.h"
#include "support/headless_test.h"
#include "support/test_pictures.h"

namespace nem {
namespace {

struct GameRun {
  std::vector<nlohmann::ordered_json> records;
  Bitmap32 shot;
};

GameRun PlayGame(const test::TempDir& game, int shot_ms, int until_ms) {
  const std::string shot = game / "shot.png";
  const std::string command = std::string(NEM_BINARY_DIR) + "/bin/nem-run '" + game.path() + "' --until " +
                              std::to_string(until_ms) + " --log - --shot " + std::to_string(shot_ms) + "='" +
                              shot + "'";
  GameRun run;
  FILE* pipe = popen(command.c_str(), "r");
  if (!pipe) return run;
  std::string out;
  char buffer[4096];
  while (size_t n = fread(buffer, 1, sizeof buffer, pipe)) out.append(buffer, n);
  const int status = pclose(pipe);
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
  std::istringstream lines(out);
  for (std::string line; std::getline(lines, line);) {
    if (!line.empty()) run.records.push_back(nlohmann::ordered_json::parse(line));
  }
  const std::string bytes = test::ReadFile(shot);
  auto picture = DecodePng(std::span(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size()));
  EXPECT_TRUE(picture.has_value());
  if (picture) run.shot = std::move(*picture);
  return run;
}

// The records after the first of kind `event` (which must carry `slot`), without their times.
std::vector<std::string> RecordsAfter(const GameRun& run, std::string_view event, int slot) {
  std::vector<std::string> after;
  bool seen = false;
  for (nlohmann::ordered_json record : run.records) {
    if (!seen) {
      seen = record["ev"] == event;
      if (seen) {
        EXPECT_EQ(record["slot"], slot);
      }
      continue;
    }
    record.erase("t");
    after.push_back(record.dump());
  }
  EXPECT_TRUE(seen) << "no " << event << " record";
  return after;
}

// The first lines of every story: a run whose global `loadnow` is 1 quick-loads at once.
constexpr const char* kLoadFirst =
    "::START\r\n"
    "var%a,%b\r\n"
    "%dbg=1\r\n"
    "global(%loadnow,-1)\r\n"
    "^if(%reg==1)\r\n"
    "global(%loadnow,0)\r\n"
    "float(8)\r\n"
    "^endi\r\n"
    "spr(4)\r\n"
    "ch(1,6,1)\r\n"
    "bgon(\"back\",0,0)\r\n"
    "chon(1,\"card\",100,300,0,0)\r\n"
    "ud(0)\r\n";

// The points of the story where the quick save is taken, each followed by play that depends on
// what was saved (variables, the call stack, the sprites).
const struct {
  const char* what;
  const char* start;  // the rest of START.TXT
  const char* other;  // SUB.TXT, when the story calls into it
} kStories[] = {
    {"inside a local call, after a loop",
     "%a=3\r\n^jsb(sub)\r\n%a+=100\r\ndebug(%a)\r\nchon(1,\"card\",500,200,0,0)\r\nud(0)\r\nwait(1000)\r\n"
     "^jp(end)\r\n:sub\r\n%b=7\r\n^wh(%b<9)\r\n%b+=1\r\n^endw\r\nfloat(7)\r\nwait(1000)\r\n%a+=%b\r\n"
     "debug(%a)\r\nmemo(\"after\")\r\n^ret\r\n:end\r\nwait(100000)\r\n::END\r\n",
     nullptr},
    {"in another script called from inside a loop",
     "%a=0\r\n^wh(%a<3)\r\n%a+=1\r\n^gsb(SUB)\r\ndebug(%a)\r\n^endw\r\ndebug(%b)\r\nwait(100000)\r\n::"
     "END\r\n",
     "::START\r\n%b+=10\r\n^if(%a==2)\r\nchon(2,\"card\",700,100,0,0)\r\nud(0)\r\nfloat(7)\r\nwait(1000)\r\n"
     "^endi\r\nchon(1,\"card\",%b,400,0,0)\r\nud(0)\r\n^ret\r\n::END\r\n"},
};

TEST(SaveLoad, QuickLoadInANewRunGoesOnAsTheRunThatNeverStopped) {
  for (const auto& story : kStories) {
    SCOPED_TRACE(story.what);
    test::TempDir game;
    test::WriteFile(game / "GRP/back.bmp", test::Solid24(1280, 720, 0x204060));
    test::WriteFile(game / "GRP/card.bmp", test::Solid24(300, 120, 0xE0A010));
    test::WriteFile(game / "txt/START.TXT", Utf8ToSjis(std::string(kLoadFirst) + story.start));
    if (story.other) test::WriteFile(game / "txt/SUB.TXT", Utf8ToSjis(story.other));

    const GameRun first = PlayGame(game, 500, 4000);
    const std::string quick = test::ReadFile(game / "save/file101.dat");
    ASSERT_FALSE(quick.empty()) << "the quick save wrote file101.dat";
    EXPECT_EQ(test::ReadFile(game / "save/file101c.dat").size(), 560u * 315 * 4) << "and its thumbnail";

    // The next run is told to load.
    const std::string stored = test::ReadFile(game / "save/global.dat");
    Result<VarTable> globals =
        DecodeGlobalFile(std::span(reinterpret_cast<const uint8_t*>(stored.data()), stored.size()));
    ASSERT_TRUE(globals.has_value());
    globals->Add('%', "loadnow").i = 1;
    const std::vector<uint8_t> bytes = EncodeGlobalFile(*globals);
    test::WriteFile(game / "save/global.dat", std::string(bytes.begin(), bytes.end()));

    // The load brings the saved picture in with a 500 ms fade: the shot is taken after it.
    const GameRun second = PlayGame(game, 700, 4000);
    ASSERT_EQ(first.shot.width, 1280);
    ASSERT_EQ(second.shot.width, first.shot.width);
    const uint32_t background = first.shot.pixels[0];
    EXPECT_GE(std::count_if(first.shot.pixels.begin(), first.shot.pixels.end(),
                            [&](uint32_t p) { return p != background; }),
              100 * 100)
        << "a card is on the background in the saved picture";
    EXPECT_TRUE(second.shot.pixels == first.shot.pixels) << "the picture after the load is the saved one";
    const std::vector<std::string> after_save = RecordsAfter(first, "save", kQuickSaveSlot);
    EXPECT_GE(after_save.size(), 2u);
    EXPECT_EQ(RecordsAfter(second, "load", kQuickSaveSlot), after_save);
  }
}

TEST(SaveLoad, ASlotThatCannotBeLoadedLeavesTheGameAsItWas) {
  SaveSnapshot saved;
  saved.script_name = "START";
  saved.section_label = "START";
  const std::vector<uint8_t> whole = EncodeSlot(saved);
  std::vector<uint8_t> not_in_use = whole;
  not_in_use[0] = 0;
  SaveSnapshot gone = saved;
  gone.script_name = "GONE";
  const std::vector<uint8_t> missing_script = EncodeSlot(gone);
  const struct {
    const char* what;
    std::optional<std::string> file;
    std::optional<std::string> box;  // the box of the failed load, none when it stays silent
  } cases[] = {
      {"no file", std::nullopt, std::nullopt},
      {"not in use", std::string(not_in_use.begin(), not_in_use.end()),
       "警告|データがセーブされていません。"},
      {"cut short", std::string(whole.begin(), whole.begin() + 300), "エラー|ロードに失敗しました。"},
      {"not whole words", std::string(whole.begin(), whole.end() - 1), "エラー|ロードに失敗しました。"},
      {"its script is gone", std::string(missing_script.begin(), missing_script.end()),
       "ロード|ロードできませんでした。"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    test::TempDir game;
    test::WriteFile(
        game / "txt/START.TXT",
        Utf8ToSjis(
            "::START\r\nvar%a\r\n%dbg=1\r\n%a=4\r\nfloat(8)\r\ndebug(%a)\r\nwait(100000)\r\n::END\r\n"));
    if (c.file) test::WriteFile(game / "save/file101.dat", *c.file);
    const GameRun run = PlayGame(game, 100, 1000);
    std::vector<std::string> boxes;
    for (const auto& r : run.records) {
      if (r["ev"] == "msgbox" && r["caption"] != "確認")
        boxes.push_back(r["caption"].get<std::string>() + "|" +
                        r["text"].get<std::string>().substr(0, r["text"].get<std::string>().find('\n')));
      EXPECT_NE(r["ev"], "load");
    }
    std::vector<std::string> expected;
    if (c.box) expected.push_back(*c.box);
    expected.push_back("debugコマンド実行|整数変数 a の値は 4 です。");
    EXPECT_EQ(boxes, expected) << "the game goes on where it was";
  }
}

}  // namespace
}  // namespace nem
