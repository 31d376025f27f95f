// The save and load screen's own rules: slot labels, the slot header fields it reads, the
// comparison of the comment with the memo, keyboard navigation, and the thumbnail reduction.
// (The screen itself is played in tests/scenario/save_screen_test.cpp.)
#include "screens/save_mode.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <ctime>
#include <string>
#include <vector>

#include "app/app_base.h"
#include "app/mode_parts.h"
#include "app/nem_base.h"
#include "core/modes.h"
#include "graphics/blit.h"
#include "graphics/buffer.h"
#include "screens/save_layout.h"
#include "screens/thumbnail.h"
#include "support/headless_test.h"

namespace nem {
namespace {

namespace sl = save_layout;

TEST(SaveMode, SlotLabels) {
  ::setenv("TZ", "UTC", 1);
  ::tzset();
  const int64_t t = 1'800'000'000;  // 2027-01-15 08:00:00 UTC
  struct Case {
    int index;
    bool exists;
    const char* label;
  };
  const Case cases[] = {
      {0, false, "No.01 ----/--/-- --:--"},    {23, true, "No.24 2027/01/15 08:00"},
      {98, true, "No.99 2027/01/15 08:00"},    {99, true, "No.00 2027/01/15 08:00"},
      {100, false, "QSave: ----/--/-- --:--"}, {100, true, "QSave: 2027/01/15 08:00"},
  };
  for (const Case& c : cases) EXPECT_EQ(SaveSlotLabel(c.index, c.exists, t), c.label) << c.index;
}

TEST(SaveMode, ReadsTheMemoAndAtMost31BytesOfTheComment) {
  std::vector<uint8_t> bytes(200, 0);
  bytes[0] = 1;
  const std::string memo = "scene memo";
  std::copy(memo.begin(), memo.end(), bytes.begin() + 16);
  // A comment field without its zero: the 32nd byte counts as one.
  for (int i = 0; i < 32; ++i) bytes[80 + i] = static_cast<uint8_t>('a' + i % 26);
  SaveSlotInfo info;
  ReadSlotHeader(bytes, info);
  EXPECT_EQ(info.memo, memo);
  EXPECT_EQ(info.comment, std::string("abcdefghijklmnopqrstuvwxyzabcde"));
  // A file shorter than the header gives what it holds.
  SaveSlotInfo short_info;
  ReadSlotHeader(std::span(bytes.data(), 20), short_info);
  EXPECT_EQ(short_info.memo, "scen");
  EXPECT_EQ(short_info.comment, "");
}

TEST(SaveMode, CommentEqualsMemoWithoutRegardToCase) {
  struct Case {
    const char* a;
    const char* b;
    bool equal;
  };
  const Case cases[] = {
      {"Scene One", "scene one", true},
      {"scene", "scenes", false},
      // "ア" is 83 41 and "ャ" 83 83 ... a trail byte that looks like a letter is not folded.
      {"\x83\x41", "\x83\x61", false},
      {"\x83\x41x", "\x83\x41X", true},
      {"", "", true},
  };
  for (const Case& c : cases) EXPECT_EQ(SjisEqualsNoCase(c.a, c.b), c.equal) << c.a << " / " << c.b;
}

TEST(SaveMode, KeyboardNavigation) {
  using enum ModeInput;
  struct Case {
    int from;
    ModeInput key;
    int page;
    bool load;
    int to;
  };
  const int none = kNoElement, back = sl::kBack, quick = sl::kQuick, p0 = sl::kFirstPage;
  const Case cases[] = {
      // up
      {0, kUp, 3, false, p0 + 3},
      {5, kUp, 0, false, 4},
      {9, kUp, 0, false, 8},
      {p0 + 2, kUp, 2, false, p0 + 2},
      {back, kUp, 0, false, 9},
      {quick, kUp, 4, true, p0 + 4},
      {none, kUp, 0, false, 0},
      // down
      {0, kDown, 0, false, 1},
      {8, kDown, 0, false, 9},
      {9, kDown, 0, false, back},
      {p0 + 7, kDown, 7, false, 0},
      {back, kDown, 0, false, back},
      {quick, kDown, 0, true, quick},
      {none, kDown, 0, false, 0},
      // left
      {0, kLeft, 0, true, quick},
      {4, kLeft, 0, false, 4},
      {p0 + 3, kLeft, 3, false, p0 + 2},
      {p0, kLeft, 0, false, p0},
      {back, kLeft, 0, false, back},
      {quick, kLeft, 0, true, quick},
      {none, kLeft, 0, false, 0},
      // right
      {9, kRight, 0, false, 9},
      {p0 + 3, kRight, 3, false, p0 + 4},
      {p0 + 9, kRight, 9, false, p0 + 9},
      {back, kRight, 0, false, back},
      {quick, kRight, 0, true, 0},
      {none, kRight, 0, false, 0},
  };
  for (const Case& c : cases)
    EXPECT_EQ(SaveNavigationTarget(c.from, c.key, c.page, c.load), c.to)
        << "from " << c.from << " key " << static_cast<int>(c.key);
}

TEST(SaveMode, ThumbnailReduction) {
  // Every source pixel different: the nearest sample of 1280 -> 560 takes column
  // trunc(j * 1280 / 560 + 0.5) (and the same for rows), the 2:1 reduction the 2 x 2 mean.
  CBuffer src, dst, half_src;
  ASSERT_EQ(src.Create(CBuffer::kMemory, 720, 1280, nullptr), CBuffer::kOk);
  ASSERT_EQ(dst.Create(CBuffer::kMemory, kThumbnailHeight, kThumbnailWidth, nullptr), CBuffer::kOk);
  ASSERT_EQ(half_src.Create(CBuffer::kMemory, 2 * kThumbnailHeight, 2 * kThumbnailWidth, nullptr),
            CBuffer::kOk);
  for (int32_t y = 0; y < 720; ++y)
    for (int32_t x = 0; x < 1280; ++x) src.At(x, y) = static_cast<uint32_t>((y << 12) | x) & 0x00FFFFFF;
  ReduceToThumbnail(src, dst);
  auto nearest = [](int j, int from, int to) {
    return std::min(
        static_cast<int>(static_cast<float>(j) * static_cast<float>(from) / static_cast<float>(to) + 0.5f),
        from - 1);
  };
  for (int i : {0, 1, 157, 314})
    for (int j : {0, 1, 2, 280, 559}) {
      const uint32_t want = src.At(nearest(j, 1280, 560), nearest(i, 720, 315)) & 0xFFFFFF;
      EXPECT_EQ(dst.At(j, i) & 0xFFFFFF, want) << j << "," << i;
    }
  // 1120 x 630: each byte the mean of its 2 x 2 block.
  for (int32_t y = 0; y < half_src.height(); ++y)
    for (int32_t x = 0; x < half_src.width(); ++x)
      half_src.At(x, y) = static_cast<uint32_t>(((x & 1) ? 0x30 : 0x10) + ((y & 1) ? 0x40 : 0));
  ReduceToThumbnail(half_src, dst);
  EXPECT_EQ(dst.At(100, 100) & 0xFF, (0x10u + 0x30 + 0x50 + 0x70) / 4);
}

TEST(SaveMode, QuickSaveAndLoadWithoutTheScreenOnlyWhileAllowed) {
  // The message window's quick buttons: the quick slot with the front screen's thumbnail, and
  // back; nothing at all while the script forbids it.
  for (const int allowed : {0, 1}) {
    SCOPED_TRACE(allowed);
    test::TempDir dir;
    test::WriteFile(dir / "txt/START.TXT", "::START\r\n::END\r\n");
    platform::headless::HeadlessPlatform platform(test::GameOptions(dir.path(), "", 1000));
    EngineParts parts;
    AddModeParts(parts);
    CAppBase app(platform, std::move(parts));
    ASSERT_TRUE(app.Startup());
    CNemBase& nem = app.nem();
    nem.SetSaveLoadAllowed(allowed);
    EXPECT_EQ(nem.modes.QuickSave(), allowed);
    EXPECT_EQ(std::filesystem::exists(dir / "save/file101c.dat"), allowed == 1);
    if (allowed) {
      EXPECT_EQ(std::filesystem::file_size(dir / "save/file101c.dat"), size_t{560} * 315 * 4);
    }
    EXPECT_EQ(nem.modes.QuickLoad(), allowed);  // the question is answered ok
  }
}

}  // namespace
}  // namespace nem
