// The save and load screen in the demo game, played by nem-run: a save with a typed comment, back
// to the title and the load of that slot; the screen as drawn (pinned in tests/e2e/save/,
// rewritten with NEM_UPDATE_GOLDEN=1); holding decide; missing or damaged files.
//
// The story is the test's own (loose scripts over the demo's): it writes the scene memo four
// times with waits between, so the window caption tells where the game is.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <utime.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <sstream>
#include <string>
#include <vector>

#include "app/menu.h"
#include "graphics/image_png.h"
#include "platform/sjis.h"
#include "screens/save_layout.h"
#include "support/demo_copy.h"
#include "support/headless_test.h"

namespace nem {
namespace {

namespace fs = std::filesystem;
namespace sl = save_layout;

constexpr const char* kStart = "::START\r\nmode(1)\r\nvar%scene,%i,%visits,$who\r\n^go(TITLE)\r\n::END\r\n";
// In play mode 0 the story allows saving and loading, and goes back to the demo's play mode 1
// (where the title's transition keeps them allowed); the save screen opens from the script after
// "two" (at about 4050).
constexpr const char* kStory =
    "::START\r\nmode(0)\r\nsaveenable()\r\nloadenable()\r\nmode(1)\r\nmemo(\"one\")\r\nwait(1000)\r\nmemo("
    "\"two\")\r\n"
    "float(1)\r\nwait(2000)\r\nmemo(\"three\")\r\nwait(1000)\r\nmemo(\"four\")\r\nwait(100000)\r\n::END\r\n";

// The brand logo run through by skip and the title's start button.
constexpr const char* kToTheStory = "1850 key LCtrl down\n2300 key LCtrl up\n3000 click 1050 168\n";

// Centres of the elements (screen slot positions, page buttons, dialog buttons).
std::string At(const ButtonRecord& r) {
  return std::to_string(r.x + r.width / 2) + " " + std::to_string(r.y + r.height / 2);
}
std::string Slot(int position) {
  return At(sl::kRecords[static_cast<size_t>(position)]);
}
std::string PageButton(int page) {
  return At(sl::kRecords[static_cast<size_t>(sl::kFirstPage + page)]);
}
const std::string kYes = At(sl::kDialog[msg_layout::kYes]);
const std::string kNo = At(sl::kDialog[msg_layout::kNo]);
const std::string kBack = At(sl::kRecords[sl::kBack]);

// Pixels of the rectangle that are nearly white (the screen's text).
int WhitePixels(const Bitmap32& p, int x0, int y0, int w, int h) {
  int n = 0;
  for (int y = y0; y < y0 + h; ++y)
    for (int x = x0; x < x0 + w; ++x) {
      const uint32_t c = p.pixels[static_cast<size_t>(y) * p.width + x];
      n += (c & 0xFF) > 0xD0 && ((c >> 8) & 0xFF) > 0xD0 && ((c >> 16) & 0xFF) > 0xD0;
    }
  return n;
}

class SaveScreen : public ::testing::Test, protected test::DemoCopy {
 protected:
  void SetUp() override {
    if (!Available()) GTEST_SKIP() << "the demo game is not built";
    fs::create_directories(game / "save");
    fs::create_directories(shots);
    // The pictures, the title script and the system voices; the story is replaced.
    CopyParts({"GRP", "GRP.AOS", "SCR.AOS", "CV.AOS", "cv", "se", "SE.AOS", "BGM.AOS", "bgm", "nem"});
    fs::create_directories(game / "txt");
    test::WriteFile(game / "txt/START.TXT", kStart);
    test::WriteFile(game / "txt/STORY.TXT", kStory);
  }

  // Plays `input` until `until` ms; the log's records.
  std::vector<nlohmann::ordered_json> Play(const std::string& input, int until,
                                           const std::vector<std::pair<int, std::string>>& shot_list = {}) {
    test::WriteFile(shots / "run.input", input);
    std::string options = "--until " + std::to_string(until) + " --input '" + (shots / "run.input").string() +
                          "' --log '" + (shots / "log.jsonl").string() + "'";
    for (const auto& [t, name] : shot_list)
      options += " --shot " + std::to_string(t) + "='" + (shots / name).string() + "'";
    EXPECT_TRUE(RunGame(options, "TZ=UTC "));
    std::vector<nlohmann::ordered_json> records;
    std::istringstream lines(test::ReadFile(shots / "log.jsonl"));
    for (std::string line; std::getline(lines, line);)
      if (!line.empty()) records.push_back(nlohmann::ordered_json::parse(line));
    return records;
  }

  static std::vector<nlohmann::ordered_json> Only(const std::vector<nlohmann::ordered_json>& records,
                                                  const std::string& ev) {
    std::vector<nlohmann::ordered_json> out;
    for (const auto& r : records)
      if (r["ev"] == ev) out.push_back(r);
    return out;
  }
  static std::vector<int> Results(const std::vector<nlohmann::ordered_json>& records, const char* screen) {
    std::vector<int> out;
    for (const auto& r : Only(records, "mode"))
      if (r["name"] == screen && r["op"] == "leave") out.push_back(r["result"].get<int>());
    return out;
  }
  // The memo part of each caption, in order.
  static std::vector<std::string> Memos(const std::vector<nlohmann::ordered_json>& records,
                                        int64_t after = 0) {
    std::vector<std::string> out;
    for (const auto& r : Only(records, "caption")) {
      const std::string text = r["text"];
      const size_t dash = text.find(" － ");
      if (r["t"].get<int64_t>() >= after && dash != std::string::npos) out.push_back(text.substr(dash + 5));
    }
    return out;
  }

  // A slot file with only its header (in use, the memo, the comment), written at `mtime`.
  void WriteSlotHeader(int file_number, const std::string& memo, const std::string& comment, time_t mtime) {
    std::string bytes(256, '\0');
    bytes[0] = 1;
    bytes.replace(16, memo.size(), memo);
    bytes.replace(80, comment.size(), comment);
    char name[32];
    std::snprintf(name, sizeof name, "file%02d.dat", file_number);
    const fs::path path = game / "save" / name;
    test::WriteFile(path, bytes);
    const utimbuf times{mtime, mtime};
    ASSERT_EQ(utime(path.c_str(), &times), 0);
  }

  const fs::path shots = folder / "shots";
};

TEST_F(SaveScreen, SavedWithACommentThenLoadedFromTheTitleTheGameGoesOn) {
  // The system menu's "タイトルに戻る", in strip coordinates (the strip lies above the picture).
  CMenu menu;
  const CMenu::Span title = menu.TitleSpans()[0];
  menu.Click((title.left + title.right) / 2, kMenuBarHeight / 2);
  const CMenu::Span back_to_title = menu.EntrySpans()[0];
  ASSERT_EQ(back_to_title.command, kCmdBackToTitle);
  const std::string strip_y = std::to_string(kMenuBarHeight / 2 - kMenuBarHeight);

  std::string input = kToTheStory;
  input += "5500 click " + PageButton(2) + "\n";  // page 3: slots 20 ... 29
  input += "6500 click " + Slot(3) + "\n";        // slot 23
  input += "7500 type ringo\n";                   // replaces the selected first text
  input += "8500 click " + kYes + "\n";
  input += "9500 click " + kBack + "\n";
  input += "11000 click " + std::to_string((title.left + title.right) / 2) + " " + strip_y + "\n";
  input +=
      "11500 click " + std::to_string((back_to_title.left + back_to_title.right) / 2) + " " + strip_y + "\n";
  input += "13000 click " + kYes + "\n";    // back to the title: yes
  input += "15000 click 960 232\n";         // the title's load button
  input += "16500 move " + Slot(3) + "\n";  // hovered: its thumbnail in the preview
  input += "17000 click " + Slot(3) + "\n";
  input += "18000 click " + kYes + "\n";
  const auto records = Play(input, 22000, {{16900, "load.png"}});

  ASSERT_EQ(Only(records, "save").size(), 1u);
  EXPECT_EQ(Only(records, "save")[0]["slot"], 23);
  // The save screen left with slot 23 saved, the load screen with slot 23 loaded.
  EXPECT_EQ(Results(records, "CSaveMode"), (std::vector<int>{24, 24}));
  EXPECT_EQ(Results(records, "CMsgMode"), std::vector<int>{1});
  for (const auto& r : Only(records, "msgbox")) ADD_FAILURE() << r.dump();

  // The file keeps the typed comment (not the memo the field started with).
  const std::string file = test::ReadFile(game / "save/file24.dat");
  ASSERT_GE(file.size(), 112u);
  EXPECT_EQ(std::string(file.c_str() + 80), "ringo");
  EXPECT_EQ(std::string(file.c_str() + 16), "two");
  EXPECT_EQ(fs::file_size(game / "save/file24c.dat"), size_t{560} * 315 * 4);

  // On the load screen (opened on the newest slot's page) slot 23 shows its time and comment;
  // slot 24 beside it shows the dashed time only.
  auto shot = test::ReadPng(shots / "load.png");
  ASSERT_TRUE(shot);
  const ButtonRecord& saved = sl::kRecords[3];
  const ButtonRecord& empty = sl::kRecords[4];
  EXPECT_GT(WhitePixels(*shot, saved.x + sl::kCommentX, saved.y + sl::kCommentY, 200, 18), 20);
  EXPECT_EQ(WhitePixels(*shot, empty.x + sl::kCommentX, empty.y + sl::kCommentY, 200, 18), 0);
  // "No.24 1970/..." has digits where "No.25 ----/--" has dashes.
  EXPECT_GT(WhitePixels(*shot, saved.x + sl::kLabelX + 50, saved.y + sl::kLabelY, 100, 16),
            WhitePixels(*shot, empty.x + sl::kLabelX + 50, empty.y + sl::kLabelY, 100, 16) + 20);

  // The game goes on from where it was saved: the memo "two" comes back, then "three" and
  // "four" follow; the story does not start again.
  int64_t loaded = 0;
  for (const auto& r : Only(records, "load")) loaded = r["t"].get<int64_t>();
  ASSERT_GT(loaded, 0);
  EXPECT_EQ(Memos(records, loaded), (std::vector<std::string>{"two", "three", "four"}));
}

TEST_F(SaveScreen, TheCommentFieldAndTheDialogKeys) {
  struct Case {
    const char* name;
    std::string actions;  // after the dialog of slot 0 opened (at 5000)
    const char* comment;  // saved, or null when nothing is saved
  };
  const Case cases[] = {
      {"the first text of an empty slot is the scene memo", "6000 click " + kYes + "\n", "two"},
      {"Enter with the pointer on Yes saves", "6000 type abc\n6500 move " + kYes + "\n7000 press Return\n",
       "abc"},
      {"Enter with the pointer beside Yes does nothing",
       "6000 type abc\n6500 move 300 600\n7000 press Return\n8000 click " + kNo + "\n", nullptr},
      {"a longer comment is cut to 31 bytes",
       "6000 type abcdefghijklmnopqrstuvwxyz0123456789\n7000 click " + kYes + "\n",
       "abcdefghijklmnopqrstuvwxyz01234"},
      {"cancel does nothing while the field has the focus, and refuses after Tab",
       "6000 press Space\n6500 press Tab\n7000 press Space\n", nullptr},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    fs::remove(game / "save/file01.dat");
    const auto records = Play(
        std::string(kToTheStory) + "5000 click " + Slot(0) + "\n" + c.actions + "9000 click " + kBack + "\n",
        10000);
    EXPECT_EQ(Results(records, "CSaveMode"), std::vector<int>{c.comment ? 1 : 0});
    EXPECT_TRUE(Only(records, "msgbox").empty());
    if (c.comment) {
      const std::string file = test::ReadFile(game / "save/file01.dat");
      ASSERT_GE(file.size(), 112u);
      EXPECT_EQ(std::string(file.c_str() + 80), c.comment);
    } else {
      EXPECT_FALSE(fs::exists(game / "save/file01.dat"));
    }
  }
}

TEST_F(SaveScreen, TheLoadScreenLoadsTheQuickSlot) {
  // The story quick-saves, then opens the load screen: the quick slot (with its thumbnail) is
  // chosen and loaded, and the screen answers 101.
  std::string story = kStory;
  story.replace(story.find("float(1)"), 8, "float(7)\r\nfloat(2)");
  test::WriteFile(game / "txt/STORY.TXT", story);
  const std::string quick = At(sl::kRecords[sl::kQuick]);
  const auto records = Play(std::string(kToTheStory) + "5000 move " + quick + "\n5500 click " + quick +
                                "\n6500 click " + kYes + "\n",
                            9000, {{5300, "quick.png"}});
  ASSERT_EQ(Only(records, "save").size(), 1u);
  EXPECT_EQ(Only(records, "save")[0]["slot"], 100);
  ASSERT_EQ(Only(records, "load").size(), 1u);
  EXPECT_EQ(Only(records, "load")[0]["slot"], 100);
  // The loaded game goes on after its quick save: the story opens the load screen again (left
  // open until the run ends).
  EXPECT_EQ(Results(records, "CSaveMode"), (std::vector<int>{101, -1}));
  EXPECT_TRUE(Only(records, "msgbox").empty());
  // The hovered quick slot shows its thumbnail, the game's picture reduced (not the blank one).
  auto shot = test::ReadPng(shots / "quick.png");
  ASSERT_TRUE(shot);
  const std::string bytes = test::ReadFile(game / "save/file101c.dat");
  ASSERT_EQ(bytes.size(), size_t{560} * 315 * 4);
  const ButtonRecord& p = sl::kRecords[sl::kPreview];
  uint32_t want = 0;
  std::memcpy(&want, bytes.data() + (size_t{100} * 560 + 200) * 4, 4);
  EXPECT_EQ(shot->pixels[static_cast<size_t>(p.y + 100) * 1280 + p.x + 200] & 0xFFFFFF, want & 0xFFFFFF);
}

TEST_F(SaveScreen, PageOneWithThreeSavesAsDrawn) {
  // Three saved slots (index 0, 1 and 4); index 1 is the newest and carries a thumbnail.
  const time_t base = 1'800'000'000;  // 2027-01-15 08:00 UTC
  WriteSlotHeader(1, "one", "first", base);
  WriteSlotHeader(2, "two", Sjis("あおい"), base + 7260);
  WriteSlotHeader(5, "five", "", base + 3600);
  std::string thumbnail(size_t{560} * 315 * 4, '\0');
  for (int y = 0; y < 315; ++y)
    for (int x = 0; x < 560; ++x) {
      const size_t i = (static_cast<size_t>(y) * 560 + x) * 4;
      thumbnail[i] = static_cast<char>(x * 255 / 559);
      thumbnail[i + 1] = static_cast<char>(y * 255 / 314);
      thumbnail[i + 2] = static_cast<char>(((x / 40 + y / 35) & 1) * 200);
    }
  test::WriteFile(game / "save/file02c.dat", thumbnail);

  const auto records =
      Play(std::string(kToTheStory) + "5500 move " + Slot(1) + "\n", 6500, {{6400, "page1.png"}});
  EXPECT_TRUE(Only(records, "msgbox").empty());
  auto shot = test::ReadPng(shots / "page1.png");
  ASSERT_TRUE(shot);
  const fs::path references = fs::path(NEM_SOURCE_DIR) / "tests/e2e/save";
  if (std::getenv("NEM_UPDATE_GOLDEN")) {
    fs::create_directories(references);
    fs::copy_file(shots / "page1.png", references / "page1.png", fs::copy_options::overwrite_existing);
    GTEST_SKIP() << "rewrote " << (references / "page1.png");
  }
  auto golden = test::ReadPng(references / "page1.png");
  ASSERT_TRUE(golden) << "no golden picture: run with NEM_UPDATE_GOLDEN=1";
  ASSERT_EQ(shot->pixels.size(), golden->pixels.size());
  size_t differ = 0;
  for (size_t i = 0; i < shot->pixels.size(); ++i) differ += shot->pixels[i] != golden->pixels[i];
  if (differ != 0)
    fs::copy_file(shots / "page1.png", build / "save-page1.png", fs::copy_options::overwrite_existing);
  EXPECT_EQ(differ, 0u) << "compare " << (build / "save-page1.png") << " with " << (references / "page1.png");
  // The preview shows the hovered slot's thumbnail, pixel for pixel (the fourth byte aside).
  const ButtonRecord& p = sl::kRecords[sl::kPreview];
  for (const auto& [x, y] : {std::pair{0, 0}, {100, 50}, {559, 314}}) {
    const uint32_t got = shot->pixels[static_cast<size_t>(p.y + y) * 1280 + p.x + x] & 0xFFFFFF;
    uint32_t want = 0;
    std::memcpy(&want, thumbnail.data() + (static_cast<size_t>(y) * 560 + x) * 4, 4);
    EXPECT_EQ(got, want & 0xFFFFFF) << x << "," << y;
  }
}

TEST_F(SaveScreen, HoldingDecideOnASlotAsksOnce) {
  // Return held for two seconds over slot 0: one question (one voice), and no save (the
  // pointer is not on Yes); the release then answers nothing until No is clicked.
  const auto records = Play(std::string(kToTheStory) + "5500 move " + Slot(0) + "\n6000 key Return down\n" +
                                "8000 key Return up\n9000 click " + kNo + "\n10000 click " + kBack + "\n",
                            11000);
  int voices = 0;
  for (const auto& r : Only(records, "sound")) voices += r["op"] == "play" && r["name"] == "aa_sys05.ogg";
  EXPECT_EQ(voices, 1);
  EXPECT_TRUE(Only(records, "save").empty());
  EXPECT_EQ(Results(records, "CSaveMode"), std::vector<int>{0});
  EXPECT_FALSE(fs::exists(game / "save/file01.dat"));
}

TEST_F(SaveScreen, BadFilesEndTheScreenOrKeepTheDialogAndLoseNoSave) {
  struct Case {
    const char* name;
    const char* remove;  // a loose picture taken away
    bool damaged_thumbnail, damaged_slot;
    std::vector<int> results;
    const char* message;  // a box expected, or none
  };
  const Case cases[] = {
      {"no chip sheet", "save_cp.abm", false, false, {-1}, nullptr},
      {"no background", "save_bk.bmp", false, false, {-1}, nullptr},
      {"no dialog sheet", "save_yn.abm", false, false, {-1}, nullptr},
      {"a thumbnail of the wrong size shows the blank preview", nullptr, true, false, {0}, nullptr},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    if (c.remove) fs::remove(game / "GRP" / c.remove);
    WriteSlotHeader(1, "one", "kept", 1'800'000'000);
    const std::string before = test::ReadFile(game / "save/file01.dat");
    if (c.damaged_thumbnail) test::WriteFile(game / "save/file01c.dat", std::string(1000, '\x7F'));
    const auto records =
        Play(std::string(kToTheStory) + "5500 move " + Slot(0) + "\n6000 click " + kBack + "\n", 9000,
             {{5900, "shot.png"}});
    EXPECT_EQ(Results(records, "CSaveMode"), c.results);
    EXPECT_TRUE(Only(records, "msgbox").empty());
    // The game goes on after the screen.
    const std::vector<std::string> memos = Memos(records);
    EXPECT_NE(std::ranges::find(memos, "three"), memos.end());
    EXPECT_EQ(test::ReadFile(game / "save/file01.dat"), before);
    if (c.damaged_thumbnail) {
      auto shot = test::ReadPng(shots / "shot.png");
      ASSERT_TRUE(shot);
      const ButtonRecord& p = sl::kRecords[sl::kPreview];
      EXPECT_NE(shot->pixels[static_cast<size_t>(p.y + 10) * 1280 + p.x + 10] & 0xFFFFFF, 0x7F7F7Fu);
    }
    // Put the picture back for the next case.
    if (c.remove) fs::copy(built / "GRP" / c.remove, game / "GRP" / c.remove);
  }
}

TEST_F(SaveScreen, ASlotThatFailsToLoadKeepsTheDialogWithTheLoadersMessage) {
  // A slot in use whose sections are garbage: the loader refuses it with its message, the
  // dialog stays (No then leaves it), and the file is still there as it was.
  std::string bytes(400, '\x55');
  bytes.replace(0, 4, std::string("\x01\0\0\0", 4));
  test::WriteFile(game / "save/file01.dat", bytes);
  // The story opens the load screen instead of the save screen.
  test::WriteFile(game / "txt/STORY.TXT",
                  std::string(kStory).replace(std::string(kStory).find("float(1)"), 8, "float(2)"));
  const auto records = Play(std::string(kToTheStory) + "5000 click " + Slot(0) + "\n6000 click " + kYes +
                                "\n7000 click " + kNo + "\n8000 click " + kBack + "\n",
                            9000);
  const auto boxes = Only(records, "msgbox");
  ASSERT_EQ(boxes.size(), 1u);
  EXPECT_EQ(boxes[0]["caption"], "エラー");
  EXPECT_TRUE(Only(records, "load").empty());
  EXPECT_EQ(Results(records, "CSaveMode"), std::vector<int>{0});
  EXPECT_EQ(test::ReadFile(game / "save/file01.dat"), bytes);
}

}  // namespace
}  // namespace nem
