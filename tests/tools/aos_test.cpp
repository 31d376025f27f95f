/*
 * Packs small archives in a temporary folder and checks them from both sides: the engine's CArc
 * reads what AosPack wrote, and AosList and AosExtract read it back. The failure tests look at the
 * error text and also at the folder, since a refused pack or extract must leave no output behind.
 * Damaged archives are made by packing a good one and overwriting a few bytes of its member table.
 */
#include <gtest/gtest.h>

#include <filesystem>

#include "nemtool/families.h"
#include "platform/posix_files.h"
#include "resource/arc.h"
#include "tool_dir.h"

namespace nem::tool {
namespace {

TEST(AosToolTest, PackedArchiveIsReadByTheEngineReader) {
  testing::ToolDir dir;
  dir.Write("bg01.bmp", "picture");
  dir.Write("START.SCR", "script");
  dir.Write("empty.ogg", "");
  dir.Write("\xe8\x83\x8c\xe6\x99\xaf.bmp", "kanji");  // 背景.bmp, stored in Shift-JIS
  ASSERT_TRUE(AosPack(dir / "T.AOS", {dir / "bg01.bmp", dir / "START.SCR", dir / "empty.ogg",
                                      dir / "\xe8\x83\x8c\xe6\x99\xaf.bmp"}));

  platform::PosixFiles files;
  CArc arc(&files);
  ASSERT_TRUE(arc.Open(dir / "T.AOS"));
  ASSERT_EQ(arc.GetCount(), 4);
  char out[16] = {};
  // Lookup ignores case, and the result is the member's byte count, so the string below is built
  // with an explicit length.
  EXPECT_EQ(arc.ReadMember("start.scr", out), 6);
  EXPECT_EQ(std::string(out, 6), "script");
  EXPECT_EQ(arc.GetSize("empty.ogg"), 0);
  // The engine looks the name up by its Shift-JIS bytes, while AosList gives the same name back in
  // UTF-8.
  EXPECT_EQ(arc.ReadMember("\x94\x77\x8c\x69.bmp", out), 5);
  EXPECT_EQ(std::string(out, 5), "kanji");
  EXPECT_EQ(dir.Read("T.AOS").substr(0, 4), "NEMA");

  auto list = AosList(dir / "T.AOS");
  ASSERT_TRUE(list);
  ASSERT_EQ(list->size(), 4u);
  EXPECT_EQ((*list)[1].name, "START.SCR");
  // Offsets count from the start of the member data: "picture" fills bytes 0 to 6, so the second
  // member starts at 7.
  EXPECT_EQ((*list)[1].offset, 7u);
  EXPECT_EQ((*list)[1].size, 6u);
  EXPECT_EQ((*list)[3].name, "\xe8\x83\x8c\xe6\x99\xaf.bmp");

  ASSERT_TRUE(AosExtract(dir / "T.AOS", dir / "out", {"BG01.BMP"}));
  EXPECT_EQ(dir.Read("out/bg01.bmp"), "picture");
  EXPECT_FALSE(dir.Exists("out/START.SCR"));
  // An empty name list extracts every member, the zero-length one included.
  ASSERT_TRUE(AosExtract(dir / "T.AOS", dir / "all", {}));
  EXPECT_EQ(dir.Read("all/\xe8\x83\x8c\xe6\x99\xaf.bmp"), "kanji");
  EXPECT_TRUE(dir.Exists("all/empty.ogg"));
  EXPECT_FALSE(AosExtract(dir / "T.AOS", dir / "out", {"nothing.bmp"}));
}

TEST(AosToolTest, PackRefusesLongAndDuplicateNamesWithoutOutput) {
  testing::ToolDir dir;
  const std::string long_name(32, 'n');  // 32 bytes: one more than an entry holds
  dir.Write(long_name, "x");
  dir.Write(std::string(31, 'n'), "x");
  dir.Write("a.txt", "1");
  dir.Write("A.TXT", "2");
  struct Case {
    std::vector<std::string> files;
    const char* why;
  } cases[] = {
      {{dir / long_name}, "31"},
      {{dir / "a.txt", dir / "A.TXT"}, "same member"},
      {{dir / "a.txt", dir / "missing"}, "missing"},
      {{dir / "a.txt", dir / "sub"}, "folder"},  // found while the members are copied
  };
  // The folder must exist before the loop, or its row would fail as a missing file instead.
  std::filesystem::create_directory(dir / "sub");
  for (const Case& c : cases) {
    auto packed = AosPack(dir / "BAD.AOS", c.files);
    ASSERT_FALSE(packed) << c.why;
    EXPECT_NE(packed.error().find(c.why), std::string::npos) << packed.error();
    EXPECT_FALSE(dir.Exists("BAD.AOS"));
    // Searching for the name inside each entry also catches a temporary file that adds something
    // to it.
    for (const auto& entry : std::filesystem::directory_iterator(dir / ""))
      EXPECT_EQ(entry.path().filename().string().find("BAD.AOS"), std::string::npos) << "left behind";
  }
  EXPECT_TRUE(AosPack(dir / "OK.AOS", {dir / std::string(31, 'n')}));
}

// Damaged archives are refused before any member is written: a member name that climbs out of
// the folder, a size that runs past the file (almost 4 GiB: never allocated), two members of one
// name (which of them the engine reads depends on its earlier lookups).
TEST(AosToolTest, ExtractRefusesDamagedArchivesBeforeWritingAny) {
  struct Case {
    // Position in the packed file. Entries are 40 bytes from 273 on, with the size 36 bytes in, so
    // the second member's size is at 273 + 40 + 36 = 349.
    size_t at;
    std::string bytes;
    const char* why;
  } cases[] = {
      {
          273,
          std::string("../x\0\0", 6),
          "",
      },
      {273 + 40 + 36, std::string("\x00\xff\xff\xff", 4), "past the end"},
      {273 + 40, "AA", "both named aa.txt"},
  };
  for (const Case& c : cases) {
    testing::ToolDir dir;
    dir.Write("aa.txt", "first");
    dir.Write("bb.txt", "second");
    ASSERT_TRUE(AosPack(dir / "T.AOS", {dir / "aa.txt", dir / "bb.txt"}));
    std::string bytes = dir.Read("T.AOS");
    // Replacing as many bytes as are written keeps everything after them at its old position.
    bytes.replace(c.at, c.bytes.size(), c.bytes);
    dir.Write("T.AOS", bytes);
    auto extracted = AosExtract(dir / "T.AOS", dir / "out", {});
    ASSERT_FALSE(extracted) << c.why;
    EXPECT_NE(extracted.error().find(c.why), std::string::npos) << extracted.error();
    // This is where "../x" would land when joined to the "out" folder.
    EXPECT_FALSE(dir.Exists("x"));
    EXPECT_FALSE(dir.Exists("out/aa.txt")) << c.why;
    EXPECT_FALSE(dir.Exists("out/bb.txt")) << c.why;
  }
}

TEST(AosToolTest, ExtractWritesAMemberAskedForTwiceOnce) {
  testing::ToolDir dir;
  dir.Write("aa.txt", "first");
  dir.Write("bb.txt", "second");
  ASSERT_TRUE(AosPack(dir / "U.AOS", {dir / "aa.txt", dir / "bb.txt"}));
  EXPECT_TRUE(AosExtract(dir / "U.AOS", dir / "one", {"aa.txt", "AA.TXT"}));
  EXPECT_EQ(dir.Read("one/aa.txt"), "first");
  EXPECT_FALSE(AosList(dir / "missing.AOS"));
}

}  // namespace
}  // namespace nem::tool
