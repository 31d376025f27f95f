#include <gtest/gtest.h>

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
  EXPECT_EQ(arc.ReadMember("start.scr", out), 6);
  EXPECT_EQ(std::string(out, 6), "script");
  EXPECT_EQ(arc.GetSize("empty.ogg"), 0);
  EXPECT_EQ(arc.ReadMember("\x94\x77\x8c\x69.bmp", out), 5);
  EXPECT_EQ(std::string(out, 5), "kanji");
  EXPECT_EQ(dir.Read("T.AOS").substr(0, 4), "NEMA");

  auto list = AosList(dir / "T.AOS");
  ASSERT_TRUE(list);
  ASSERT_EQ(list->size(), 4u);
  EXPECT_EQ((*list)[1].name, "START.SCR");
  EXPECT_EQ((*list)[1].offset, 7u);
  EXPECT_EQ((*list)[1].size, 6u);
  EXPECT_EQ((*list)[3].name, "\xe8\x83\x8c\xe6\x99\xaf.bmp");

  ASSERT_TRUE(AosExtract(dir / "T.AOS", dir / "out", {"BG01.BMP"}));
  EXPECT_EQ(dir.Read("out/bg01.bmp"), "picture");
  EXPECT_FALSE(dir.Exists("out/START.SCR"));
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
  };
  for (const Case& c : cases) {
    auto packed = AosPack(dir / "BAD.AOS", c.files);
    ASSERT_FALSE(packed) << c.why;
    EXPECT_NE(packed.error().find(c.why), std::string::npos) << packed.error();
    EXPECT_FALSE(dir.Exists("BAD.AOS"));
  }
  EXPECT_TRUE(AosPack(dir / "OK.AOS", {dir / std::string(31, 'n')}));
}

TEST(AosToolTest, ExtractNeverWritesOutsideTheFolder) {
  testing::ToolDir dir;
  dir.Write("aa.txt", "evil");
  dir.Write("bb.txt", "good");
  ASSERT_TRUE(AosPack(dir / "T.AOS", {dir / "aa.txt", dir / "bb.txt"}));
  // Rename the first member to climb out of the folder.
  std::string bytes = dir.Read("T.AOS");
  bytes.replace(273, 6, std::string("../x\0\0", 6));
  dir.Write("T.AOS", bytes);
  EXPECT_FALSE(AosExtract(dir / "T.AOS", dir / "out", {}));
  EXPECT_FALSE(dir.Exists("x"));
  EXPECT_FALSE(dir.Exists("out/bb.txt"));  // refused before anything is written
  EXPECT_FALSE(AosList(dir / "missing.AOS"));
}

TEST(AosToolTest, ExtractRefusesAMemberThatRunsPastTheFileBeforeWritingAny) {
  testing::ToolDir dir;
  dir.Write("aa.txt", "good");
  dir.Write("bb.txt", "damaged");
  ASSERT_TRUE(AosPack(dir / "T.AOS", {dir / "aa.txt", dir / "bb.txt"}));
  // The second entry claims almost 4 GiB: the tool must not allocate them, nor write the first.
  std::string bytes = dir.Read("T.AOS");
  bytes.replace(273 + 40 + 36, 4, std::string("\x00\xff\xff\xff", 4));
  dir.Write("T.AOS", bytes);
  auto extracted = AosExtract(dir / "T.AOS", dir / "out", {});
  ASSERT_FALSE(extracted);
  EXPECT_NE(extracted.error().find("past the end"), std::string::npos) << extracted.error();
  EXPECT_FALSE(dir.Exists("out/aa.txt"));
}

TEST(AosToolTest, ExtractRefusesMembersThatShareAName) {
  testing::ToolDir dir;
  dir.Write("aa.txt", "first");
  dir.Write("bb.txt", "second");
  ASSERT_TRUE(AosPack(dir / "T.AOS", {dir / "aa.txt", dir / "bb.txt"}));
  std::string bytes = dir.Read("T.AOS");
  bytes.replace(273 + 40, 2, "AA");  // the second entry becomes AA.txt
  dir.Write("T.AOS", bytes);
  auto extracted = AosExtract(dir / "T.AOS", dir / "out", {});
  ASSERT_FALSE(extracted);
  EXPECT_NE(extracted.error().find("both named aa.txt"), std::string::npos) << extracted.error();
  EXPECT_FALSE(dir.Exists("out/aa.txt"));
  // One member asked for twice is written once.
  ASSERT_TRUE(AosPack(dir / "U.AOS", {dir / "aa.txt", dir / "bb.txt"}));
  EXPECT_TRUE(AosExtract(dir / "U.AOS", dir / "one", {"aa.txt", "AA.TXT"}));
  EXPECT_EQ(dir.Read("one/aa.txt"), "first");
}

}  // namespace
}  // namespace nem::tool
