/*
 * Runs Resources on real files in a temporary folder: path setup, name checks, picture lookup,
 * archive handling and picture export. Archives and loose files are written first, then
 * OpenArchives is called, then the reads are checked. Failures reach the test in two ways, as an
 * empty or false result and as text passed to the warning callback, so many tests also count the
 * warnings.
 */
#include "resource/resources.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "platform/posix_files.h"
#include "platform/sjis.h"
#include "resource/huffman.h"
#include "test_dir.h"

namespace nem {
namespace {

using testing::Bytes;

class ResourcesTest : public ::testing::Test {
 protected:
  // The callback receives Shift-JIS text. It is converted here so that tests can compare it with
  // the UTF-8 literals of this file.
  ResourcesTest() : res_(files_, [this](std::string_view text) { warnings_.push_back(SjisToUtf8(text)); }) {
    res_.InitPaths(dir_ / "nem");
  }
  std::string Text(const std::optional<std::vector<uint8_t>>& bytes) {
    return bytes ? std::string(bytes->begin(), bytes->end()) : "<none>";
  }

  testing::TestDir dir_;
  platform::PosixFiles files_;
  std::vector<std::string> warnings_;
  // Declared last, so it is built after the files and the warning list it refers to, and destroyed
  // before them.
  Resources res_;
};

TEST_F(ResourcesTest, PathsFollowTheProgramFile) {
  EXPECT_EQ(res_.game_dir(), dir_.path());
  EXPECT_EQ(res_.game_folder(), dir_.path() + "/");
  // The game folder already ends in '/', and the archive name is added with its own backslash,
  // hence both separators.
  EXPECT_EQ(res_.voice_archive_path(), dir_.path() + "/\\CV.AOS");
  EXPECT_EQ(res_.program_path().FileText(), "nem");
  EXPECT_EQ(res_.game_path().FolderText(), dir_.path() + "/");
}

TEST_F(ResourcesTest, SafeJoinRefusesNamesThatLeaveTheFolder) {
  // "a\\.." would end up in the folder itself and is still refused: one ".." component is enough,
  // wherever it leads.
  for (const char* bad :
       {"/etc/passwd", "\\x.bmp", "C:\\x.bmp", "..", "..\\save\\x", "a/../../x", "a\\..", "a\\..\\b", ""}) {
    auto joined = res_.SafeJoin("/g/grp", bad);
    EXPECT_FALSE(joined) << bad;
  }
  // The length is given because a plain C string would stop at the zero byte and pass as the
  // harmless name "a".
  EXPECT_FALSE(res_.SafeJoin("/g/grp", std::string_view("a\0/x", 4)));
  // Two dots inside a longer component are ordinary characters, and the 0x5C trail byte does not
  // split the name.
  for (const char* good : {"bg.bmp", "sub\\bg.bmp", "..a", "a..b", "\x95\x5C.bmp"}) {
    auto joined = res_.SafeJoin("/g/grp", good);
    ASSERT_TRUE(joined) << good;
    EXPECT_EQ(*joined, std::string("/g/grp\\") + good);
  }
  auto message = res_.SafeJoin("/g", "..\\x");
  ASSERT_FALSE(message);
  EXPECT_NE(SjisToUtf8(message.error()).find("..\\x"), std::string::npos);
}

TEST_F(ResourcesTest, PicturesComeFromLooseFilesThenTheArchiveThenItsCodedMember) {
  const std::vector<uint8_t> title_bmp = Bytes("BM decoded title");
  // broken.cmp claims 16 unpacked bytes, but its single data byte holds eight inner-node bits and
  // no leaf, so the tree never completes.
  dir_.Write("GRP.AOS", testing::BuildArchive({{"bg.bmp", Bytes("archive bg")},
                                               {"only.bmp", Bytes("archive only")},
                                               {"TITLE.CMP", HuffmanEncode(title_bmp)},
                                               {"broken.cmp", {0x10, 0, 0, 0, 0xff}},
                                               {"nothing.cmp", HuffmanEncode({})}}));
  dir_.Write("GRP/bg.bmp", "loose bg");  // written GRP, read through grp
  res_.OpenArchives();

  EXPECT_EQ(Text(res_.ReadPictureFile("bg.bmp")), "loose bg");  // the loose file shadows the member
  EXPECT_EQ(Text(res_.ReadPictureFile("BG.BMP")), "loose bg");
  EXPECT_EQ(Text(res_.ReadPictureFile("only.bmp")), "archive only");
  // There is no title.bmp anywhere. The request is retried with the extension .cmp and that member
  // is unpacked.
  EXPECT_EQ(Text(res_.ReadPictureFile("title.bmp")), "BM decoded title");
  EXPECT_EQ(Text(res_.ReadPictureFile("missing.bmp")), "<none>");
  EXPECT_TRUE(warnings_.empty());
  // A member that exists but cannot be unpacked gives a warning, whereas the plainly missing
  // picture above gave none.
  EXPECT_EQ(Text(res_.ReadPictureFile("broken.bmp")), "<none>");
  EXPECT_EQ(warnings_.size(), 1u);
  EXPECT_EQ(Text(res_.ReadPictureFile("..\\GRP.AOS")), "<none>");
  EXPECT_EQ(warnings_.size(), 2u);

  dir_.Write("GRP/empty.bmp", "");
  EXPECT_EQ(Text(res_.ReadPictureFile("empty.bmp")), "<none>");
  EXPECT_EQ(Text(res_.ReadPictureFile("nothing.bmp")), "<none>");  // a member that unpacks to nothing
  EXPECT_EQ(Text(res_.ReadLoose(dir_.path() + "\\grp\\BG.bmp")), "loose bg");
  // Reads the archive directly, so the loose file of the same name plays no part.
  EXPECT_EQ(Text(res_.ReadMember(kArcGrp, "Bg.Bmp")), "archive bg");
  EXPECT_EQ(Text(res_.ReadMember(kArcScr, "bg.bmp")), "<none>");  // SCR.AOS is missing: stays closed
}

TEST_F(ResourcesTest, MemberSizeBeyondTheArchiveFileIsRefusedBeforeAllocating) {
  std::vector<uint8_t> bytes = testing::BuildArchive({{"huge.bmp", Bytes("tiny")}, {"ok.bmp", Bytes("ok")}});
  testing::PutLe32(bytes, 273 + 36, 0xFFFFFFF0u);  // the index claims almost 4 GiB
  dir_.Write("GRP.AOS", bytes);
  res_.OpenArchives();
  // The size comes back as a positive number, so it cannot be mistaken for the -1 of a missing
  // member.
  EXPECT_EQ(res_.archive(kArcGrp).GetSize("huge.bmp"), 0xFFFFFFF0);
  EXPECT_EQ(Text(res_.ReadMember(kArcGrp, "huge.bmp")), "<none>");
  EXPECT_EQ(Text(res_.ReadPictureFile("huge.bmp")), "<none>");
  // The second entry's offset was computed before the patch, so the false size of the first does
  // not shift it.
  EXPECT_EQ(Text(res_.ReadMember(kArcGrp, "ok.bmp")), "ok");
}

TEST_F(ResourcesTest, VoiceArchiveKeepsItsIndexWhileClosed) {
  dir_.Write("CV.AOS", testing::BuildArchive({{"v001.ogg", Bytes("voice")}}));
  dir_.Write("SE.AOS", testing::BuildArchive({{"se.ogg", Bytes("se")}}));
  res_.OpenArchives();
  CArc& voices = res_.archive(kArcCv);
  EXPECT_FALSE(voices.IsOpen());
  EXPECT_EQ(voices.GetCount(), 1);
  EXPECT_EQ(voices.Find("v001.ogg"), -1);
  // The index was loaded by OpenArchives, but members can be found only after the file is opened
  // again.
  EXPECT_TRUE(voices.Reopen());
  EXPECT_EQ(Text(res_.ReadMember(kArcCv, "V001.OGG")), "voice");
  EXPECT_TRUE(res_.archive(kArcSe).IsOpen());
  EXPECT_FALSE(res_.archive(kArcGrp).IsOpen());
  res_.CloseArchives();
  EXPECT_FALSE(res_.archive(kArcSe).IsOpen());
}

TEST_F(ResourcesTest, ExportedPicturesNeverOverwriteNorLeaveTheFolder) {
  ASSERT_TRUE(res_.EnsureSaveFolder());
  EXPECT_TRUE(std::filesystem::is_directory(dir_ / "save"));
  const std::vector<uint8_t> first = Bytes("first"), second = Bytes("second");
  EXPECT_TRUE(res_.WriteExportedPicture("ev01.bmp", first));
  EXPECT_EQ(dir_.Read("save/bmp/ev01.bmp"), first);
  // The name clashes with ev01.bmp when case is ignored, so the first picture stays.
  EXPECT_TRUE(res_.WriteExportedPicture("EV01.BMP", second));  // exists already: kept, success
  EXPECT_EQ(dir_.Read("save/bmp/ev01.bmp"), first);
  EXPECT_TRUE(warnings_.empty());

  for (const char* bad : {"..\\..\\escape.bmp", "..", "/tmp/escape.bmp"}) {
    EXPECT_FALSE(res_.WriteExportedPicture(bad, first)) << bad;
  }
  // From save/bmp, two steps up would land here and one step up in save.
  EXPECT_FALSE(std::filesystem::exists(dir_ / "escape.bmp"));
  EXPECT_FALSE(std::filesystem::exists(dir_ / "save/escape.bmp"));
  EXPECT_EQ(warnings_.size(), 3u);

  EXPECT_FALSE(res_.WriteExportedPicture("nothing.bmp", {}));  // writes nothing: reported, no file left
  EXPECT_FALSE(std::filesystem::exists(dir_ / "save/bmp/nothing.bmp"));
  EXPECT_EQ(warnings_.back(), "出力ＢＭＰファイルの書き込みに失敗しました。");
}

TEST_F(ResourcesTest, SaveFolderThatCannotBeCreatedIsReported) {
  dir_.Write("save", "a file where the folder should be");
  EXPECT_TRUE(res_.EnsureSaveFolder());  // something of that name exists
  // "save" is a regular file, so no folder can be made inside it.
  EXPECT_FALSE(res_.EnsureSaveFolder("bmp"));
  ASSERT_EQ(warnings_.size(), 1u);
  EXPECT_EQ(warnings_[0], "指定のフォルダ " + dir_.path() + "/save\\bmp が作成できません。");
  EXPECT_FALSE(res_.WriteExportedPicture("a.bmp", Bytes("x")));
}

}  // namespace
}  // namespace nem
