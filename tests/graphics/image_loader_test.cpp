// The picture loader in an engine on the headless platform: where pictures are found, what the
// records hold afterwards, and what the player is told when a picture cannot be loaded.
#include "graphics/image_loader.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "app/app_base.h"
#include "app/nem_base.h"
#include "graphics/image_encode.h"
#include "platform/sjis.h"
#include "resource/huffman.h"
#include "resource/resources.h"
#include "support/headless_test.h"

namespace nem {
namespace {

// Arguments come in byte order, blue lowest: Px(1, 2, 3) is 0xFF030201. Alpha is opaque unless
// given.
uint32_t Px(uint32_t b, uint32_t g, uint32_t r, uint32_t a = 255) {
  return b | g << 8 | r << 16 | a << 24;
}

Bitmap32 Solid(int32_t w, int32_t h, uint32_t pixel) {
  return {w, h, std::vector<uint32_t>(static_cast<size_t>(w) * h, pixel)};
}

std::string Str(const std::vector<uint8_t>& bytes) {
  return {bytes.begin(), bytes.end()};
}

// An archive of the game's layout: a 273-byte header, 40-byte index entries, then the data.
std::string Archive(const std::vector<std::pair<std::string, std::vector<uint8_t>>>& members) {
  // Zero filling matters: a member name shorter than its 32-byte field is ended by the zeros left
  // here.
  std::vector<uint8_t> out(273 + 40 * members.size(), 0);
  // Writes 32 bits little-endian by shifting, so the result doesn't depend on the host's byte
  // order.
  auto put = [&](size_t at, uint32_t v) {
    for (int i = 0; i < 4; ++i) out[at + i] = static_cast<uint8_t>(v >> (8 * i));
  };
  // Offset 4 holds where the data starts and offset 8 the size of the index. Four members give 273
  // + 160 = 433 and 160.
  put(4, static_cast<uint32_t>(out.size()));
  put(8, static_cast<uint32_t>(40 * members.size()));
  uint32_t offset = 0;
  for (size_t i = 0; i < members.size(); ++i) {
    // Names must stay under 32 bytes, since the entry's data offset begins at byte 32 and its size
    // at byte 36.
    std::copy(members[i].first.begin(), members[i].first.end(), out.begin() + 273 + 40 * i);
    // Offsets count from the start of the data, not of the file, so the first member has offset 0.
    put(273 + 40 * i + 32, offset);
    put(273 + 40 * i + 36, static_cast<uint32_t>(members[i].second.size()));
    offset += static_cast<uint32_t>(members[i].second.size());
  }
  // The data must follow in index order, because the running offsets above were summed in that
  // order.
  for (const auto& m : members) out.insert(out.end(), m.second.begin(), m.second.end());
  return Str(out);
}

class ImageLoaderTest : public ::testing::Test {
 protected:
  void SetUp() override { nem->resources.InitPaths(platform.ProgramPath()); }
  void Loose(const std::string& name, const std::vector<uint8_t>& bytes) {
    test::WriteFile(dir / ("GRP/" + name), Str(bytes));
  }
  // Writes GRP.AOS before opening the archives, so a test calls this ahead of any load that should
  // find a packed member.
  void Packed(const std::vector<std::pair<std::string, std::vector<uint8_t>>>& members) {
    test::WriteFile(dir / "GRP.AOS", Archive(members));
    nem->resources.OpenArchives();
  }
  // The defaults suit an ordinary picture: purpose 1, no colour filter, 8-bit pictures expanded to
  // 32-bit pixels.
  bool Load(ImageRecord& record, const std::string& name, int purpose = 1, int filter = 0, int expand8 = 1) {
    return nem->images.LoadImageByName(record, name, purpose, nem->resources.archive(kArcGrp), filter,
                                       expand8);
  }
  std::vector<nlohmann::ordered_json> Boxes() { return test::LogRecords(platform, "msgbox"); }
  // Joins caption and text with a bar so that one comparison covers both; without any box the
  // result is empty.
  std::string LastBox() {
    auto boxes = Boxes();
    return boxes.empty()
               ? ""
               : boxes.back()["caption"].get<std::string>() + "|" + boxes.back()["text"].get<std::string>();
  }

  // The order of these members is needed: the platform takes its options from the folder's path,
  // the app takes the platform and the engine takes the app. They are destroyed in reverse, so the
  // folder goes last.
  test::TempDir dir;
  platform::headless::HeadlessPlatform platform{test::GameOptions(dir.path())};
  CAppBase app{platform};
  std::unique_ptr<CNemBase> nem = std::make_unique<CNemBase>(app);
};

TEST_F(ImageLoaderTest, LooseFilesComeBeforeTheArchiveForEveryCandidate) {
  // One colour per source, so a pixel alone tells which file was taken.
  const uint32_t loose = Px(1, 2, 3), packed = Px(9, 9, 9), coded = Px(4, 5, 6);
  Loose("bg01.bmp", EncodePlain24(Solid(2, 2, loose)));
  Loose("c1.cmp", HuffmanEncode(EncodePlain24(Solid(3, 1, coded))));
  Packed({{"bg01.abm", EncodeRun32(Solid(2, 2, packed))},
          {"ar.bmp", EncodePlain24(Solid(1, 1, packed))},
          {"ar.cmp", HuffmanEncode(EncodePlain24(Solid(1, 1, coded)))},
          {"ar2.cmp", HuffmanEncode(EncodePlain24(Solid(1, 1, coded)))}});
  ImageRecord r;
  ASSERT_TRUE(Load(r, "bg01"));
  // Kind 24 means the loose .bmp won although the archive holds bg01.abm, an earlier candidate:
  // the folder is tried for every extension before the archive is tried at all.
  EXPECT_EQ(r.kind, 24);
  EXPECT_EQ(r.pixels[0], loose);
  EXPECT_EQ(r.name, "bg01");
  ASSERT_TRUE(Load(r, "ar"));  // .bmp is the second candidate, before .cmp
  EXPECT_EQ(r.pixels[0], packed);
  ASSERT_TRUE(Load(r, "c1"));  // only the third candidate exists: unpacked
  EXPECT_EQ(r.width, 3);
  EXPECT_EQ(r.pixels[2], coded);
  // Here the coded picture exists only as an archive member, so unpacking has to work for packed
  // data too.
  ASSERT_TRUE(Load(r, "ar2"));
  EXPECT_EQ(r.pixels[0], coded);
  // A name with a dot is looked for as given and never unpacked: the coded bytes are no picture.
  ASSERT_TRUE(Load(r, "bg01.bmp"));
  EXPECT_FALSE(Load(r, "c1.cmp"));
  // The failed load left the name of the last success; the single box below shows that the
  // successful loads reported nothing.
  EXPECT_EQ(r.name, "bg01.bmp");
  EXPECT_EQ(Boxes().size(), 1u);
  EXPECT_NE(LastBox().find("ファイルリードエラー|不正なグラフィックファイル：c1.cmp"), std::string::npos);
}

TEST_F(ImageLoaderTest, FailuresAreShownAndLeaveTheRecordAsItWas) {
  Loose("ok.bmp", EncodePlain24(Solid(4, 2, Px(7, 7, 7))));
  auto broken = EncodeRun32(Solid(4, 4, Px(1, 1, 1, 128)));
  // Cutting two bytes leaves the header whole but ends the pixel data early, which must give the
  // message about data that stops midway.
  broken.resize(broken.size() - 2);
  Loose("broken.abm", broken);
  Loose("rule24.bmp", EncodePlain24(Solid(4, 4, 0)));
  // The file has to exist before resize_file can extend it; one byte over the shared buffer's size
  // is enough to be refused.
  test::WriteFile(dir / "GRP/huge.abm", "");
  std::filesystem::resize_file(dir / "GRP/huge.abm", kSharedBufferSize + 1);  // sparse: costs nothing
  ImageRecord r;
  ASSERT_TRUE(Load(r, "ok"));
  // A copy, not a reference: it has to stay unchanged if a failing load touches the record.
  const std::vector<uint32_t> before = r.pixels;
  // `box` is only the beginning of the expected caption and text. The folder-leaving name, for
  // instance, pins the caption alone.
  struct Case {
    std::string name;
    int purpose;
    std::string box;
  } cases[] = {
      {"missing", 1, "ファイルオープンエラー|不正なグラフィック指定：missing"},
      {"broken", 1,
       "ファイルリードエラー|不正なグラフィックファイル：broken\nアルファランのデータが途中で終わっています"},
      {"huge", 1, "ファイルリードエラー|画像ファイルが大きすぎます：" + dir.path() + "\\GRP\\huge.abm"},
      {"rule24", kPurposeRule,
       "ファイルリードエラー|不正なグラフィックファイル：rule24\nルール画像は 8 "
       "ビットの画像でなければなりません"},
      {"..\\save\\x", 1, "ファイルオープンエラー|"},
      {std::string(32, 'a'), 1, "ファイルオープンエラー|画像名が31バイトを超えています："},
  };
  // The same record goes through all cases, so each failure has to leave "ok" intact for the next
  // one.
  for (const Case& c : cases) {
    EXPECT_FALSE(Load(r, c.name, c.purpose)) << c.name;
    EXPECT_EQ(LastBox().substr(0, c.box.size()), c.box) << c.name;
    EXPECT_EQ(r.name, "ok");
    EXPECT_EQ(r.width, 4);
    EXPECT_EQ(r.pixels, before);
  }
  // LastBox sees only the newest box; the total proves that each failure was reported exactly
  // once.
  EXPECT_EQ(Boxes().size(), std::size(cases));
}

TEST_F(ImageLoaderTest, RecordsReuseTheirPixelsOnlyForTheSameKindAndSize) {
  Loose("a.bmp", EncodePlain24(Solid(8, 4, Px(1, 0, 0))));
  Loose("b.bmp", EncodePlain24(Solid(8, 4, Px(2, 0, 0))));
  Loose("c.abm", EncodeRun32(Solid(8, 4, Px(3, 0, 0))));
  Loose("f.abm",
        *EncodeFrames(kKindFrames, {Solid(8, 4, Px(4, 0, 0)), Solid(8, 4, Px(5, 0, 0))}, {{0, {0, 1}}}));
  ImageRecord r;
  ASSERT_TRUE(Load(r, "a"));
  // Remembers the address of the pixel storage. It is only compared later, never read through, as
  // a load may reallocate it.
  const uint32_t* block = r.pixels.data();
  // Set to values a fresh record wouldn't have, so the next load must reset both even when it
  // reuses the pixel block.
  r.position = 3;
  r.frame = 2;
  ASSERT_TRUE(Load(r, "b"));
  EXPECT_EQ(r.pixels.data(), block);
  EXPECT_EQ(r.pixels[0], Px(2, 0, 0));
  EXPECT_EQ(r.position, 0);
  EXPECT_EQ(r.frame, 0);
  ASSERT_TRUE(Load(r, "c"));
  EXPECT_EQ(r.kind, 32);
  ASSERT_TRUE(Load(r, "f"));
  EXPECT_EQ(r.kind, 3);
  EXPECT_EQ(r.frame_count, 2);
  EXPECT_EQ(r.group_count, 1);
  // Both frames lie in one block: 2 * 8 * 4 = 64 pixels, and frame 1 begins at 8 * 4 = 32.
  ASSERT_EQ(r.pixels.size(), 2u * 8 * 4);
  EXPECT_EQ(r.pixels[32], Px(5, 0, 0));
}

TEST_F(ImageLoaderTest, EightBitPicturesKeepIndicesOrExpand) {
  Bitmap32 two{2, 1, {Px(10, 20, 30), Px(40, 50, 60)}};
  Loose("p8.bmp", *EncodePlain8(two));
  // The first and last pixels share a colour but not an alpha, and the middle one is fully
  // transparent. This shows that alpha is kept per pixel, apart from the palette.
  Bitmap32 alpha{3, 1, {Px(10, 20, 30, 99), 0, Px(10, 20, 30)}};
  Loose("pf8.abm", *EncodeRun8(alpha));
  ImageRecord r;
  ASSERT_TRUE(Load(r, "p8", 1, 0, 1));
  EXPECT_EQ(r.kind, 24);
  EXPECT_EQ(r.pixels, two.pixels);
  // The same file into the same record, now unexpanded: the pixels of the load before must be
  // gone, not left beside the indices.
  ASSERT_TRUE(Load(r, "p8", 1, 0, 0));
  EXPECT_EQ(r.kind, 8);
  ASSERT_EQ(r.indices.size(), 2u);
  ASSERT_EQ(r.palette.size(), kPaletteBytes);
  // Palette entries take four bytes, blue first, so offset 2 is red: 60 for the second pixel. The
  // lookup goes through the index because the encoder chooses the palette order.
  EXPECT_EQ(r.palette[4 * r.indices[1] + 2], 60);
  // An 8-bit picture without alpha of its own gets zeros here, not 255.
  EXPECT_EQ(r.alpha, (std::vector<uint8_t>{0, 0}));
  EXPECT_TRUE(r.pixels.empty());
  ASSERT_TRUE(Load(r, "pf8"));
  // Expansion is asked for by default, yet a picture of kind -8 keeps its indices and its separate
  // alpha.
  EXPECT_EQ(r.kind, -8);
  EXPECT_EQ(r.alpha, (std::vector<uint8_t>{99, 0, 255}));
  EXPECT_EQ(r.indices[1], 0);
  EXPECT_EQ(r.palette[4 * r.indices[0]], 10);
}

TEST_F(ImageLoaderTest, RuleImageIsStretchedTo1280x720) {
  Bitmap32 grey{640, 360, {}};
  for (int y = 0; y < 360; ++y)
    for (int x = 0; x < 640; ++x) {
      // One column changes the value by 1 and one row by 3, so a sample taken from a neighbouring
      // row or column doesn't match.
      uint32_t v = (x + 3 * y) & 0xFF;
      grey.pixels.push_back(Px(v, v, v));
    }
  Loose("rule.msk", *EncodePlain8(grey));
  ImageRecord r;
  ASSERT_TRUE(Load(r, "rule.msk", kPurposeRule));
  EXPECT_EQ(r.width, 1280);
  EXPECT_EQ(r.height, 720);
  ASSERT_EQ(r.indices.size(), 1280u * 720);
  auto source = [&](int x, int y) { return static_cast<uint8_t>(grey.pixels[y * 640 + x]); };
  EXPECT_EQ(r.indices[0], source(0, 0));             // row 0 is the top of the picture
  EXPECT_EQ(r.indices[3 * 1280 + 3], source(2, 2));  // 3 / 2 + 0.5 = 2
  // The same rounding gives 1279 / 2 + 0.5 = 640 and 719 / 2 + 0.5 = 360, each one past the end;
  // the result must be held to the last column and row.
  EXPECT_EQ(r.indices[719 * 1280 + 1279], source(639, 359));
}

TEST_F(ImageLoaderTest, PartAnimationGroupsStartFromTheirRecords) {
  // Part 0 is the 8 x 8 base. The small parts sit at (1, 1) and (4, 4), which the groups'
  // positions and the cleared base pixel below refer to.
  std::vector<PartSpec> parts = {{0, 0, 0, Solid(8, 8, Px(1, 1, 1))},
                                 {1, 1, 1, Solid(2, 2, Px(2, 2, 2))},
                                 {4, 4, 2, Solid(3, 2, Px(3, 3, 3))}};
  Loose("face.abm", *EncodeParts(parts, {{0, {0}}, {1, {1, 0}}, {2, {2}}}));
  ImageRecord r;
  ASSERT_TRUE(Load(r, "face"));
  EXPECT_EQ(r.kind, 2);
  ASSERT_EQ(r.groups.size(), 3u);
  // Three parts from the file and two restore patches appended after them, so index 3 is the first
  // patch.
  EXPECT_EQ(r.parts.size(), 3u + 2u);
  EXPECT_EQ(r.groups[1].count, 2);
  EXPECT_EQ(r.groups[1].enabled, 1);
  EXPECT_EQ(r.groups[2].enabled, 0);  // lip sync waits for a voice
  EXPECT_EQ(r.groups[2].x, 4);
  EXPECT_EQ(r.groups[2].width, 3);
  EXPECT_EQ(r.parts[0][1 * 8 + 1], 0u);   // group 1 cleared in the base
  EXPECT_EQ(r.parts[3][0], Px(1, 1, 1));  // its restore patch
}

TEST_F(ImageLoaderTest, ColourFilterRunsOnlyWhenAsked) {
  Loose("a.bmp", EncodePlain24(Solid(1, 1, Px(1, 1, 1))));
  int calls = 0;
  // The filter writes to pixel 0, so it has to run after decoding; the final check shows that its
  // change reaches the caller's record.
  nem->images.color_filter = [&](ImageRecord& record) { ++calls, record.pixels[0] = 0; };
  ImageRecord r;
  ASSERT_TRUE(Load(r, "a", 1, 0));
  EXPECT_EQ(calls, 0);
  ASSERT_TRUE(Load(r, "a", 1, 1));
  EXPECT_EQ(calls, 1);
  EXPECT_EQ(r.pixels[0], 0u);
}

TEST_F(ImageLoaderTest, SystemScreenOverlayAndExport) {
  std::vector<uint8_t> file =
      *EncodeFrames(kKindOpaqueBase, {Solid(2, 2, Px(1, 0, 0)), Solid(2, 2, Px(2, 0, 0, 7))}, {});
  AnimBuffer anim;
  ASSERT_EQ(nem->images.DecodeToAnimBuffer(anim, file), 1);
  // Decoding consumes the input vector, so a caller can't decode the same bytes twice.
  EXPECT_TRUE(file.empty());
  EXPECT_EQ(anim.width, 2);
  // `height` covers all frames stacked, 2 * 2 = 4, so frame 1 starts at pixel 2 * 2 = 4.
  EXPECT_EQ(anim.height, 4);
  EXPECT_EQ(anim.pixels[4], Px(2, 0, 0, 7));  // frame 1 below frame 0
  std::vector<uint8_t> bad(10, 0);
  // Ten bytes can't hold a picture header. The decode returns 0 and leaves the earlier animation
  // in place.
  EXPECT_EQ(nem->images.DecodeToAnimBuffer(anim, bad), 0);
  EXPECT_EQ(anim.height, 4);
  // Parts into the same buffer: the frames of the earlier picture go, part 0 has the picture's size.
  std::vector<uint8_t> face =
      *EncodeParts({{0, 0, 0, Solid(5, 3, Px(1, 1, 1))}, {1, 1, 1, Solid(2, 1, 0)}}, {});
  ASSERT_EQ(nem->images.DecodeToAnimBuffer(anim, face), 1);
  EXPECT_EQ(anim.kind, kKindParts);
  EXPECT_EQ(anim.width, 5);
  EXPECT_EQ(anim.frame_height, 3);
  EXPECT_TRUE(anim.pixels.empty());
  EXPECT_EQ(anim.height, 0);
  ASSERT_EQ(anim.parts.size(), 3u);
  EXPECT_EQ(anim.parts[0].size(), 15u);

  // The folder is spelt in lower case here, unlike the GRP that Loose writes to, and the overlay
  // must still be found.
  test::WriteFile(dir / "grp/over.abm", Str(EncodeRun32(Solid(3, 2, Px(5, 5, 5, 50)))));
  Packed({{"mist.abm", EncodeRun32(Solid(1, 1, Px(6, 6, 6)))}, {"pic.bmp", EncodePlain24(Solid(1, 1, 0))}});
  auto over = nem->images.LoadOverlayPicture("over");
  ASSERT_TRUE(over);
  EXPECT_EQ(over->width, 3);
  EXPECT_EQ(over->pixels[5], Px(5, 5, 5, 50));
  auto mist = nem->images.LoadOverlayPicture("sub\\mist");  // the member is the file name alone
  ASSERT_TRUE(mist);
  EXPECT_EQ(mist->pixels[0], Px(6, 6, 6));
  // An overlay found nowhere gives no picture and no message; the box count further down depends
  // on this.
  EXPECT_FALSE(nem->images.LoadOverlayPicture("nowhere"));
  // The run decoder into a buffer of the picture's size; other kinds leave it alone.
  CBuffer buffer;
  // Create takes the height before the width: this buffer is 3 wide and 2 high, so (2, 1) is its
  // last pixel.
  ASSERT_EQ(buffer.Create(CBuffer::kMemory, 2, 3, nullptr), CBuffer::kOk);
  EXPECT_EQ(nem->images.DecodeRunImage(EncodeRun32(Solid(3, 2, Px(8, 8, 8, 9))), buffer), 1);
  EXPECT_EQ(buffer.At(2, 1), Px(8, 8, 8, 9));
  // A result of 1 doesn't mean that pixels were written: a 24-bit picture returns 1 and leaves the
  // buffer as it was.
  EXPECT_EQ(nem->images.DecodeRunImage(EncodePlain24(Solid(3, 2, 0)), buffer), 1);
  EXPECT_EQ(buffer.At(2, 1), Px(8, 8, 8, 9));
  EXPECT_EQ(nem->images.DecodeRunImage(EncodeRun32(Solid(4, 2, 0)), buffer), 0);  // wider than the buffer
  EXPECT_TRUE(Boxes().size() == 1);  // only the damaged animation buffer was reported

  // The save folder is made first because the export writes below it; the exported file must equal
  // the member byte for byte.
  ASSERT_TRUE(nem->resources.EnsureSaveFolder());
  ASSERT_EQ(nem->images.ExportImageFile("pic", nem->resources.archive(kArcGrp)), 1);
  EXPECT_EQ(test::ReadFile(dir / "save/bmp/pic.bmp"), Str(EncodePlain24(Solid(1, 1, 0))));
}

// An overlay name that leaves the picture folder is refused with the message of every other
// name; the archive member of its base name is not taken instead.
TEST_F(ImageLoaderTest, OverlayNamesLeavingTheFolderAreRefused) {
  // Only the archive has a "mist", so falling back to the base name would succeed and be noticed.
  Packed({{"mist.abm", EncodeRun32(Solid(1, 1, Px(6, 6, 6)))}});
  // Parent steps with either separator, one folder in and two out, a rooted path and a drive
  // prefix.
  const char* const names[] = {"..\\mist", "../mist", "sub\\..\\..\\mist", "\\mist", "c:mist"};
  for (const char* name : names) {
    const size_t before = Boxes().size();
    EXPECT_FALSE(nem->images.LoadOverlayPicture(name)) << name;
    ASSERT_EQ(Boxes().size(), before + 1) << name;
    EXPECT_EQ(Boxes().back()["caption"], "ファイルオープンエラー") << name;
    EXPECT_NE(Boxes().back()["text"].get<std::string>().find("は使用できません"), std::string::npos) << name;
  }
}

// 表 is 0x95 0x5C in Shift-JIS: its second byte is no folder separator.
TEST_F(ImageLoaderTest, ShiftJisNamesKeepCharactersEndingIn5C) {
  const std::string cover = Sjis("表紙");
  // Guards the premise: without a 0x5C second byte, the rest of the test would prove nothing.
  ASSERT_EQ(cover[1], '\\');
  Packed({{cover + ".abm", EncodeRun32(Solid(1, 1, Px(6, 6, 6)))},
          {Sjis("表") + ".bmp", EncodePlain24(Solid(1, 1, 0))}});
  // The second name has a real separator followed by a 0x5C inside a character. Splitting at the
  // last such byte would cut 表 in half and look for the wrong member.
  for (const std::string& name : {cover, Sjis("空\\") + cover}) {  // the member is the file name alone
    auto over = nem->images.LoadOverlayPicture(name);
    ASSERT_TRUE(over) << SjisToUtf8(name);
    EXPECT_EQ(over->pixels[0], Px(6, 6, 6));
  }
  ASSERT_TRUE(nem->resources.EnsureSaveFolder());
  ASSERT_EQ(nem->images.ExportImageFile(Sjis("表"), nem->resources.archive(kArcGrp)), 1);
  EXPECT_EQ(test::ReadFile(dir / "save/bmp/表.bmp"), Str(EncodePlain24(Solid(1, 1, 0))));
}

}  // namespace
}  // namespace nem
