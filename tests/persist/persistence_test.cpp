// The engine with its real persistence: what a first start writes into the save folder, what a
// damaged or foreign system file does, and what survives from one run of the game to the next.
#include <gtest/gtest.h>

#include <filesystem>

#include "app/app_base.h"
#include "app/nem_base.h"
#include "app/persist_part.h"
#include "core/persist.h"
#include "persist/global_file.h"
#include "persist/system_file.h"
#include "platform/sjis.h"
#include "resource/resources.h"
#include "support/headless_test.h"

namespace nem {
namespace {

using test::LogRecords;
using test::ReadFile;
using test::TempDir;
using test::WriteFile;

// A script that waits for ever, one step a tenth of a second.
constexpr std::string_view kIdleScript = "::START\r\n^wh(1==1)\r\nwait(100)\r\n^endw\r\n::END\r\n";

// Gives each test its own game folder with a START script and runs the program on it. A test
// prepares files under `save/`, calls RunGame, then reads the files and `boxes_` back. Each
// RunGame builds its own platform and CAppBase, so what passes from one run to the next passes
// through the folder.
class PersistenceRun : public ::testing::Test {
 protected:
  PersistenceRun() { WriteScript(kIdleScript); }

  void WriteScript(std::string_view sjis) { WriteFile(game_ / "txt/START.TXT", std::string(sjis)); }

  // One whole run of the program: start-up, a second of play, shutdown. The message boxes shown
  // are kept as "caption|text" (UTF-8).
  void RunGame(uint32_t until_ms = 1000) {
    platform::headless::HeadlessPlatform platform(test::GameOptions(game_.path(), {}, until_ms));
    EngineParts parts;
    parts.persist = MakePersistence;
    {
      // The inner block destroys the app before the log is read, so boxes shown during shutdown
      // are counted too.
      CAppBase app(platform, std::move(parts));
      app.Main();
    }
    // Drops the boxes of the run before: after two runs, those of the second are left.
    boxes_.clear();
    for (const auto& box : LogRecords(platform, "msgbox"))
      boxes_.push_back(box["caption"].get<std::string>() + "|" + box["text"].get<std::string>());
  }

  std::vector<uint8_t> SaveFile(std::string_view name) {
    const std::string text = ReadFile(game_ / ("save/" + std::string(name)));
    return {text.begin(), text.end()};
  }
  VarTable Globals() {
    // A file that does not decode fails the test here but still yields an empty table, so the
    // caller's own ASSERT on the size or on Find can end the test.
    Result<VarTable> table = DecodeGlobalFile(SaveFile("global.dat"));
    EXPECT_TRUE(table.has_value());
    return table ? std::move(*table) : VarTable{};
  }

  TempDir game_;
  std::vector<std::string> boxes_;
};

TEST_F(PersistenceRun, FirstStartWritesTheDefaultFiles) {
  RunGame();
  EXPECT_TRUE(boxes_.empty());
  EXPECT_EQ(SaveFile("system.dat"), EncodeSystemFile(SystemData{}));
  EXPECT_EQ(SaveFile("readal.dat"), std::vector<uint8_t>(4, 0)) << "no marks: one zero word";
  // The global file starts empty; the start-up's content switch then stores `Mode01` in it.
  const VarTable globals = Globals();
  ASSERT_EQ(globals.size(), 1u);
  EXPECT_EQ(globals[0].name, "Mode01");
  EXPECT_EQ(globals[0].type, '%');
  EXPECT_EQ(globals[0].i, 1);
}

TEST_F(PersistenceRun, MissingGlobalFileIsCreatedAsTheEndTagAlone) {
  // The engine is put together without calling CAppBase::Main, so the start-up step that stores
  // `Mode01` does not run and the file stays as LoadGlobalFile created it.
  platform::headless::HeadlessPlatform platform(test::GameOptions(game_.path()));
  CAppBase app(platform);
  EngineParts parts;
  parts.persist = MakePersistence;
  CNemBase nem(app, parts);
  nem.resources.InitPaths(platform.ProgramPath());
  ASSERT_TRUE(nem.resources.EnsureSaveFolder());
  nem.persist.LoadGlobalFile();
  EXPECT_EQ(SaveFile("global.dat"), (std::vector<uint8_t>{'R', 'F', 0, 0}));
}

TEST_F(PersistenceRun, SystemFileThatIsNotOneIsReplacedByTheDefaults) {
  // Starts from a well-formed file and fills the 32 * 4 = 128 bytes from offset 44 with 'A', so no
  // zero is left there to end the text. The size stays right.
  std::vector<uint8_t> unterminated_face = EncodeSystemFile(SystemData{});
  std::fill(unterminated_face.begin() + 44, unterminated_face.begin() + 44 + 32 * 4, 'A');
  const struct {
    const char* what;
    // The two wrong sizes lie on either side of 1292 bytes, or 323 words: 1291 is a byte less,
    // 1296 a word more.
    std::string bytes;
  } cases[] = {
      {"empty", ""},
      {"one byte short", std::string(1291, '\1')},
      {"one word long", std::string(1296, '\1')},
      {"face without its end", std::string(unterminated_face.begin(), unterminated_face.end())},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    WriteFile(game_ / "save/system.dat", c.bytes);
    RunGame();
    EXPECT_TRUE(boxes_.empty());
    EXPECT_EQ(SaveFile("system.dat"), EncodeSystemFile(SystemData{}));
  }
}

TEST_F(PersistenceRun, StoredSettingsHoldAcrossRuns) {
  SystemData stored;
  stored.settings[Settings::kScreenMode] = 1;  // full screen
  stored.settings[Settings::kWindowOpacity] = 40;
  stored.settings[Settings::kMusicVolume] = 77;
  stored.settings.face = "Face";
  stored.content_switch = 0;
  const std::vector<uint8_t> bytes = EncodeSystemFile(stored);
  WriteFile(game_ / "save/system.dat", std::string(bytes.begin(), bytes.end()));
  RunGame();
  // The second run starts from what the first left in the folder, so a setting altered by a load
  // or a save shows in the byte comparison.
  RunGame();
  EXPECT_TRUE(boxes_.empty());
  EXPECT_EQ(SaveFile("system.dat"), bytes) << "the display mode, the content switch and the rest kept";
  const VarTable globals = Globals();
  ASSERT_NE(globals.Find("Mode01"), nullptr);
  // A start without a system file gives 1 here, so the 0 comes from the stored file.
  EXPECT_EQ(globals.Find("Mode01")->i, 0) << "the stored content switch reaches the script";
}

TEST_F(PersistenceRun, ScriptGlobalsReachTheNextRun) {
  // Scripts are read as Shift-JIS, hence the conversion. `substr(9)` drops the idle script's first
  // line, 7 characters of `::START` and 2 of line end, because the new text brings its own.
  WriteScript(Utf8ToSjis("::START\r\nglobal(%seen,5)\r\nglobal($name,\"終わり\")\r\n") +
              std::string(kIdleScript.substr(9)));
  RunGame();
  // The next run reads them back and copies them under other names.
  WriteScript(Utf8ToSjis("::START\r\nglobal(%seen,-1)\r\nglobal(%copy,%reg)\r\nglobal($name,\"\")\r\n"
                         "global($name_copy,$reg)\r\n") +
              std::string(kIdleScript.substr(9)));
  // With -1 or an empty string `global` reads: the value lands in `%reg` or `$reg`, and the
  // following command stores it under the copy's name. So 5 goes from `seen` through `%reg` to
  // `copy`.
  RunGame();
  EXPECT_TRUE(boxes_.empty());
  const VarTable globals = Globals();
  ASSERT_NE(globals.Find("copy"), nullptr);
  EXPECT_EQ(globals.Find("copy")->i, 5);
  ASSERT_NE(globals.Find("name_copy"), nullptr);
  EXPECT_EQ(globals.Find("name_copy")->s, Utf8ToSjis("終わり"));
}

TEST_F(PersistenceRun, ReadMarksPersistUnlessSavingIsSuppressed) {
  // Runs `body` on a newly built engine that has just loaded the marks file. The engine is gone
  // when the call returns, so a mark reaches the next call through the file alone.
  auto with_engine = [&](auto&& body) {
    platform::headless::HeadlessPlatform platform(test::GameOptions(game_.path()));
    CAppBase app(platform);
    EngineParts parts;
    parts.persist = MakePersistence;
    CNemBase nem(app, parts);
    nem.resources.InitPaths(platform.ProgramPath());
    ASSERT_TRUE(nem.resources.EnsureSaveFolder());
    nem.persist.LoadReadText();
    body(nem.persist);
  };
  with_engine([](IPersistence& persist) {
    // The number is a limit that is not itself included: after a mark of 12, position 11 counts as
    // read and 12 does not.
    persist.MarkRead("TEST,START,A", 12);
    persist.MarkRead("TEST,START,A", 7);  // never lowers
    persist.MarkRead("TEST,START,B", 3);
    persist.SaveReadText();
  });
  with_engine([](IPersistence& persist) {
    EXPECT_TRUE(persist.IsRead("TEST,START,A", 11));
    EXPECT_FALSE(persist.IsRead("TEST,START,A", 12));
    EXPECT_TRUE(persist.IsRead("TEST,START,B", 2));
    EXPECT_FALSE(persist.IsRead("TEST,START,C", 0));
    persist.MarkRead("TEST,START,C", 50);
    // The mark on C is held in memory, but this flag keeps SaveReadText from storing it, so the
    // third engine does not know C.
    persist.read_text_save_suppressed = 1;
    persist.SaveReadText();
  });
  with_engine([](IPersistence& persist) { EXPECT_FALSE(persist.IsRead("TEST,START,C", 0)); });
}

TEST_F(PersistenceRun, UnreadableFilesSayWhichAndTheGameGoesOn) {
  const struct {
    const char* file;
    const char* box;
  } cases[] = {
      {"system.dat", "エラー|システム情報のロードに失敗しました。"},
      {"global.dat", "エラー|グローバル変数のロードに失敗しました。"},
      {"readal.dat", "エラー|既読情報のロードに失敗しました。"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.file);
    // Clears what the run of the previous case left, so that one file alone is bad.
    std::filesystem::remove_all(game_ / "save");
    std::filesystem::create_directories(game_ / ("save/" + std::string(c.file)));  // a folder in its place
    RunGame();
    ASSERT_FALSE(boxes_.empty());
    EXPECT_EQ(boxes_.front(), c.box);
  }
}

TEST_F(PersistenceRun, DamagedGlobalOrReadTextFileIsReported) {
  const struct {
    const char* file;
    const char* box;
  } cases[] = {
      {"global.dat", "エラー|グローバル変数のロードに失敗しました。"},
      {"readal.dat", "エラー|既読情報のロードに失敗しました。"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.file);
    std::filesystem::remove_all(game_ / "save");
    // `system.dat` is absent from this table: one of the wrong size is replaced by the defaults
    // without a box.
    WriteFile(game_ / ("save/" + std::string(c.file)), "XYZ");  // not a whole word
    RunGame();
    ASSERT_FALSE(boxes_.empty());
    EXPECT_EQ(boxes_.front(), c.box);
  }
}

}  // namespace
}  // namespace nem
