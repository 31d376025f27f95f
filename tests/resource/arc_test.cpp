/*
 * Builds small archives in memory, writes them to a temporary folder and checks how CArc opens,
 * searches and reads them. The bytes come from BuildArchive: a 273-byte header, one 40-byte index
 * entry per member, then the data. Tests that need damaged or extreme archives cut or patch those
 * bytes and open a CArc directly, while the others go through OpenWith. CArc keeps a search cursor
 * between lookups, so the order of the expectations inside a test can matter.
 */
#include "resource/arc.h"

#include <gtest/gtest.h>

#include "platform/posix_files.h"
#include "test_dir.h"

namespace nem {
namespace {

using testing::Bytes;
using testing::Member;

class ArcTest : public ::testing::Test {
 protected:
  CArc OpenWith(const std::vector<Member>& members) {
    dir_.Write("T.AOS", testing::BuildArchive(members));
    CArc arc(&files_);
    // EXPECT_TRUE, because the fatal ASSERT_TRUE compiles only in functions that return void.
    EXPECT_TRUE(arc.Open(dir_ / "T.AOS"));
    return arc;
  }
  // Each CArc is given this object's address, so it lives in the fixture and outlasts the archives
  // local to a test body.
  platform::PosixFiles files_;
  testing::TestDir dir_;
};

TEST_F(ArcTest, FindIgnoresCaseOfAsciiLettersOnly) {
  CArc arc = OpenWith({{"BG01.BMP", {}}, {"chara.abm", {}}, {"Mixed.Txt", {}}, {"\x82\xa0.ogg", {}}});
  // The request "\x82\x80.ogg" differs from entry 3 only by 0x20 in its second byte (0x80 against
  // 0xA0), the same bit that separates ASCII cases, so folding by masking that bit would match it
  // wrongly.
  struct Case {
    const char* request;
    int expected;
  } cases[] = {
      {"BG01.BMP", 0},      {"bg01.bmp", 0},  {"bG01.BMP", 0},  // second-letter case: only the full passes
      {"Bg01.bmp", 0},      {"CHARA.ABM", 1}, {"mixed.txt", 2},  {"MIXED.TXT", 2},
      {"\x82\xa0.OGG", 3},  // bytes above 0x7F compare exactly
      {"\x82\x80.ogg", -1}, {"BG01.BM", -1},  {"BG01.BMPX", -1}, {"", -1},
  };
  // The four names differ even without case, so the cursor left by one request cannot change the
  // answer to the next.
  for (const Case& c : cases) EXPECT_EQ(arc.Find(c.request), c.expected) << c.request;
  EXPECT_EQ(arc.GetCount(), 4);
}

TEST_F(ArcTest, SearchStartsAtTheCursorAndWraps) {
  CArc arc = OpenWith({{"A", {}}, {"X", {}}, {"A", {}}, {"b", {}}});
  EXPECT_EQ(arc.Find("A"), 0);
  EXPECT_EQ(arc.Find("X"), 1);
  EXPECT_EQ(arc.Find("A"), 2);  // the duplicate at or after the cursor
  // Gives 2 again: a hit leaves the cursor on the found entry, not behind it.
  EXPECT_EQ(arc.Find("a"), 2);
  EXPECT_EQ(arc.Find("B"), 3);
  EXPECT_EQ(arc.Find("X"), 1);  // exists only before the cursor
  EXPECT_EQ(arc.Find("missing"), -1);
  EXPECT_EQ(arc.cursor(), 4);  // past the end: the next search in effect starts at the first entry
  EXPECT_EQ(arc.Find("A"), 0);
  EXPECT_EQ(arc.Find("b"), 3);
  // A miss here leaves another cursor than a miss in Find: -1 instead of the entry count 4.
  EXPECT_EQ(arc.GetSize("missing"), -1);
  EXPECT_EQ(arc.cursor(), -1);  // stored as the search result
  EXPECT_EQ(arc.Find("A"), 0);
}

TEST_F(ArcTest, ReadsAndPositionsMembers) {
  std::vector<uint8_t> big(100000);
  // i * 7 alone repeats every 256 bytes, which divides 32,768, so all full pieces would look
  // alike. The i / 300 term makes a swapped or repeated piece show. 100,000 bytes are three full
  // pieces and a last one of 1,696.
  for (size_t i = 0; i < big.size(); ++i) big[i] = static_cast<uint8_t>(i * 7 + i / 300);
  CArc arc = OpenWith({{"one.txt", Bytes("hello")}, {"big.bin", big}, {"empty", {}}});
  EXPECT_EQ(arc.GetSize("BIG.BIN"), 100000);
  std::vector<uint8_t> out(100000);
  EXPECT_EQ(arc.ReadMember("big.bin", out.data()), 100000);  // several 32,768-byte pieces
  EXPECT_EQ(out, big);
  EXPECT_EQ(arc.ReadMember("one.txt", std::span<uint8_t>(out.data(), 4)), -1);  // does not fit
  EXPECT_EQ(arc.ReadMember("one.txt", std::span<uint8_t>(out.data(), 5)), 5);
  EXPECT_EQ(std::string(out.begin(), out.begin() + 5), "hello");
  // 0 is a successful read of an empty member; failure is -1.
  EXPECT_EQ(arc.ReadMember("empty", out.data()), 0);

  uint64_t offset = 0;
  uint32_t size = 0;
  platform::File* file = arc.SeekMember("ONE.TXT", &offset, &size);
  ASSERT_NE(file, nullptr);
  // The offset counts from the start of the file: 273 + 120 = 393, where the first member's data
  // begins.
  EXPECT_EQ(offset, 273u + 3 * 40);
  EXPECT_EQ(size, 5u);
  char text[5];
  // Reads without seeking first, so SeekMember must have left the file at the member's first byte.
  EXPECT_EQ(file->Read(text, 5), 5);
  EXPECT_EQ(std::string(text, 5), "hello");
  EXPECT_EQ(arc.SeekMember("nothing"), nullptr);
  EXPECT_EQ(arc.cursor(), -1);
}

TEST_F(ArcTest, ClosedOrMissingArchiveFindsNothing) {
  CArc missing(&files_);
  EXPECT_FALSE(missing.Open(dir_ / "NONE.AOS"));
  EXPECT_EQ(missing.Find("a"), -1);
  EXPECT_EQ(missing.GetSize("a"), -1);
  // The null destination is never written to, because the lookup fails first.
  EXPECT_EQ(missing.ReadMember("a", nullptr), -1);
  EXPECT_FALSE(missing.Reopen());

  CArc arc = OpenWith({{"voice.ogg", Bytes("ogg")}});
  EXPECT_TRUE(arc.Close());
  EXPECT_EQ(arc.GetCount(), 1);  // the index stays in memory
  EXPECT_EQ(arc.Find("voice.ogg"), -1);
  EXPECT_TRUE(arc.Reopen());
  EXPECT_EQ(arc.GetSize("voice.ogg"), 3);
}

TEST_F(ArcTest, DamagedArchivesAreTreatedAsMissing) {
  std::vector<uint8_t> good = testing::BuildArchive({{"a.bmp", Bytes("xyz")}});
  std::vector<uint8_t> short_header(good.begin(), good.begin() + 200);
  std::vector<uint8_t> short_index(good.begin(), good.begin() + 273 + 20);
  std::vector<uint8_t> huge_index = good;
  // 0xFFFFFFF0 is a multiple of 40, so the size cannot be turned down merely for holding a partial
  // entry.
  testing::PutLe32(huge_index, 8, 0xFFFFFFF0u);
  std::vector<uint8_t> member_past_end = good;
  // Only the first entry's size changes, to 1000 with 3 bytes present. The index itself is intact,
  // so Open succeeds and the failure comes at the read.
  testing::PutLe32(member_past_end, 273 + 36, 1000);

  for (const auto& bytes : {short_header, short_index, huge_index}) {
    dir_.Write("BAD.AOS", bytes);
    CArc arc(&files_);
    EXPECT_FALSE(arc.Open(dir_ / "BAD.AOS"));
    EXPECT_FALSE(arc.IsOpen());
    EXPECT_EQ(arc.Find("a.bmp"), -1);
    EXPECT_EQ(arc.GetCount(), 0);
  }
  dir_.Write("BAD.AOS", member_past_end);
  CArc arc(&files_);
  ASSERT_TRUE(arc.Open(dir_ / "BAD.AOS"));
  std::vector<uint8_t> out(1000);
  EXPECT_EQ(arc.ReadMember("a.bmp", out.data()), -1);  // the file ends inside the member
}

TEST_F(ArcTest, UnterminatedNamesAreReadWithinTheirEntry) {
  // 32 characters fill the name field completely, leaving no terminating zero before the entry's
  // offset field.
  const std::string name32(32, 'N');
  std::vector<uint8_t> bytes = testing::BuildArchive({{name32, Bytes("1")}, {"next", Bytes("2")}});
  dir_.Write("T.AOS", bytes);
  CArc arc(&files_);
  ASSERT_TRUE(arc.Open(dir_ / "T.AOS"));
  EXPECT_EQ(arc.EntryName(0), name32);
  EXPECT_EQ(arc.Find(name32), 0);
  EXPECT_EQ(arc.Find(name32 + "next"), -1);
  EXPECT_EQ(arc.EntryName(5), "");
}

TEST_F(ArcTest, MemberBeyondFourGigabytesIsReadFromItsFullPosition) {
  // data start 0xF0000000 + offset 0x20000000: above 2 GiB and above what 32 bits hold.
  std::vector<uint8_t> head = testing::BuildArchive({{"far.bin", {}}});
  testing::PutLe32(head, 4, 0xF0000000u);
  testing::PutLe32(head, 273 + 32, 0x20000000u);
  testing::PutLe32(head, 273 + 36, 4);
  dir_.Write("FAR.AOS", head);
  // The sum is 0x110000000. Cut to 32 bits it would be 0x10000000, which lies inside the file's
  // hole and reads as zeros, so a wrapped position shows up as wrong text.
  const uint64_t position = 0xF0000000ull + 0x20000000ull;
  const int fd = ::open((dir_ / "FAR.AOS").c_str(), O_RDWR);
  ASSERT_GE(fd, 0);
  ASSERT_EQ(::ftruncate(fd, static_cast<off_t>(position + 4)), 0);  // sparse: costs no disk
  ASSERT_EQ(::pwrite(fd, "FAR!", 4, static_cast<off_t>(position)), 4);
  ::close(fd);

  CArc arc(&files_);
  ASSERT_TRUE(arc.Open(dir_ / "FAR.AOS"));
  char out[4] = {};
  EXPECT_EQ(arc.ReadMember("far.bin", out), 4);
  EXPECT_EQ(std::string(out, 4), "FAR!");
}

TEST_F(ArcTest, PieceSizeComesFromTheArchiveFileSystem) {
  CArc arc = OpenWith({{"a", Bytes("abc")}});
  const uint32_t piece = arc.SetPieceSize('\0');
  // The exact value depends on the file system that holds the temporary folder, so only a nonzero
  // size is required.
  EXPECT_GT(piece, 0u);
  char out[3];
  EXPECT_EQ(arc.ReadMember("a", out), 3);
}

}  // namespace
}  // namespace nem
