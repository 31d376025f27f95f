#include "graphics/image_format.h"

#include <gtest/gtest.h>

#include <cstring>

#include "graphics/image_encode.h"

namespace nem {
namespace {

uint32_t Px(uint8_t b, uint8_t g, uint8_t r, uint8_t a) {
  return b | static_cast<uint32_t>(g) << 8 | static_cast<uint32_t>(r) << 16 | static_cast<uint32_t>(a) << 24;
}

Bitmap32 Pattern(int32_t w, int32_t h, uint32_t seed, bool with_alpha) {
  Bitmap32 b{w, h, {}};
  uint32_t s = seed;
  for (int32_t i = 0; i < w * h; ++i) {
    s = s * 1103515245u + 12345u;
    uint8_t a = with_alpha ? static_cast<uint8_t>(std::array<int, 4>{0, 255, 128, 1}[(s >> 8) % 4]) : 255;
    b.pixels.push_back(RunCodedPixel(Px(s >> 16, s >> 20, s >> 24, a)));
  }
  return b;
}

void Set32(std::vector<uint8_t>& f, size_t at, uint32_t v) {
  std::memcpy(f.data() + at, &v, 4);
}

// A kind-32 file around a hand-made stream.
std::vector<uint8_t> Run32File(int32_t w, int32_t h, std::vector<uint8_t> stream) {
  std::vector<uint8_t> f = EncodeRun32(Bitmap32{w, h, std::vector<uint32_t>(w * h, 0)});
  f.resize(kBmpHeaderSize);
  f.insert(f.end(), stream.begin(), stream.end());
  return f;
}

TEST(AlphaRun, PairsDecodeByTheirCode) {
  // One pixel from a literal run of blue and green and a pair that sets red and alpha 200; a
  // zero run; a literal pixel; a run longer than the rest is cut at the picture's end.
  auto file = Run32File(4, 1, {255, 2, 10, 20, 200, 90, 0, 3, 255, 3, 1, 2, 3, 7, 9, 0, 200});
  auto d = DecodePicture(file);
  ASSERT_TRUE(d) << d.error();
  EXPECT_EQ(d->pixels, (std::vector<uint32_t>{Px(10, 20, 90, 200), 0, Px(1, 2, 3, 255), Px(9, 0, 0, 0)}));

  // A channel completed inside a zero run gets alpha 0, inside a literal run 255.
  file = Run32File(2, 1, {7, 5, 7, 6, 0, 2, 255, 2, 1, 2, 50, 3});
  d = DecodePicture(file);
  ASSERT_TRUE(d) << d.error();
  EXPECT_EQ(d->pixels, (std::vector<uint32_t>{Px(5, 6, 0, 0), Px(0, 1, 2, 255)}));
}

TEST(AlphaRun, StreamThatEndsEarlyIsRefused) {
  for (auto stream : std::vector<std::vector<uint8_t>>{{}, {0, 5}, {255, 6, 1, 2, 3}, {255, 3, 1, 2, 3, 0}}) {
    auto file = Run32File(2, 1, stream);
    EXPECT_FALSE(ParsePicture(file)) << stream.size();
    EXPECT_FALSE(DecodePicture(file));
  }
  auto measured = MeasureAlphaRun(std::vector<uint8_t>{255, 3, 1, 2, 3, 0, 9, 9}, 6);
  ASSERT_TRUE(measured);
  EXPECT_EQ(*measured, 7u);
}

TEST(AlphaRun, PaletteCodingExpandsThroughThePalette) {
  Bitmap32 pic{3, 2, {Px(1, 2, 3, 255), 0, Px(4, 5, 6, 77), Px(4, 5, 6, 255), Px(1, 2, 3, 255), 0}};
  auto file = EncodeRun8(pic);
  ASSERT_TRUE(file);
  auto d = DecodePicture(*file);
  ASSERT_TRUE(d) << d.error();
  EXPECT_EQ(d->pixels, pic.pixels);
  // The planes a loader keeps: index 0 and alpha 0 for a transparent pixel.
  auto layout = ParsePicture(*file);
  ASSERT_TRUE(layout);
  std::vector<uint8_t> idx(6, 9), alpha(6, 9);
  DecodePaletteRun(std::span(*file).subspan(layout->header.data_offset), idx.data(), alpha.data(), 6);
  EXPECT_EQ(idx[1], 0);
  EXPECT_EQ(alpha, (std::vector<uint8_t>{255, 0, 77, 255, 255, 0}));
}

TEST(RoundTrip, EverySingleFrameKind) {
  // Odd widths need row padding in the plain kinds.
  for (int32_t w : {1, 3, 5, 8}) {
    Bitmap32 opaque = Pattern(w, 3, w, false), alpha = Pattern(w, 3, w + 9, true);
    struct Case {
      const char* name;
      std::vector<uint8_t> file;
      const Bitmap32& expect;
    };
    auto grey = opaque;
    for (auto& p : grey.pixels) p = Px(p & 0xFF, p & 0xFF, p & 0xFF, 255);
    std::vector<Case> cases = {
        {"24 bottom-up", EncodePlain24(opaque), opaque},
        {"24 top-down", EncodePlain24(opaque, true), opaque},
        {"8 bottom-up", *EncodePlain8(opaque), opaque},
        {"8 top-down", *EncodePlain8(grey, true), grey},
        {"32", EncodeRun32(alpha), alpha},
        {"0xF8", *EncodeRun8(alpha), alpha},
    };
    for (const auto& c : cases) {
      auto d = DecodePicture(c.file);
      ASSERT_TRUE(d) << c.name << ": " << d.error();
      EXPECT_EQ(d->width, w);
      EXPECT_EQ(d->height, 3);
      EXPECT_EQ(d->pixels, c.expect.pixels) << c.name << " width " << w;
    }
  }
}

TEST(RoundTrip, FramesStackTopToBottom) {
  std::vector<Bitmap32> frames = {Pattern(5, 4, 1, false), Pattern(5, 4, 2, true), Pattern(5, 4, 3, true)};
  std::vector<AnimRecordSpec> records = {{0, {0, 1, 2}}, {1, {2, 0}}};
  for (uint8_t kind : {kKindOpaqueBase, kKindFrames}) {
    auto file = EncodeFrames(kind, frames, records);
    ASSERT_TRUE(file) << file.error();
    auto d = DecodePicture(*file);
    ASSERT_TRUE(d) << d.error();
    EXPECT_EQ(d->frames, 3);
    EXPECT_EQ(d->groups, 2);
    EXPECT_EQ(d->anim_table, EncodeAnimTable(records));
    std::vector<uint32_t> expect;
    for (const auto& f : frames) expect.insert(expect.end(), f.pixels.begin(), f.pixels.end());
    EXPECT_EQ(d->pixels, expect) << int(kind);
  }
  EXPECT_FALSE(EncodeFrames(kKindFrames, frames, {{0, {3}}}));  // names a missing frame
}

TEST(RoundTrip, MaskAndPaletteLimits) {
  std::vector<uint8_t> values = {0, 50, 100, 255, 7, 8};
  auto mask = EncodeMask(3, 2, values);
  ASSERT_EQ(mask.size(), kBmpHeaderSize + values.size());
  EXPECT_TRUE(std::equal(values.begin(), values.end(), mask.begin() + kBmpHeaderSize));
  // The reader takes as many values as its plane holds, whatever the header says.
  std::vector<uint8_t> plane(4, 0xAA), wide(8, 0xAA);
  EXPECT_EQ(CopyMaskValues(mask, plane), 4u);
  EXPECT_EQ(plane, (std::vector<uint8_t>{0, 50, 100, 255}));
  EXPECT_EQ(CopyMaskValues(mask, wide), 6u);
  EXPECT_EQ(wide[6], 0xAA);

  Bitmap32 many{300, 1, {}};
  for (int i = 0; i < 300; ++i) many.pixels.push_back(Px(i, i >> 8, 1, 255));
  auto refused = EncodePlain8(many);
  ASSERT_FALSE(refused);
  EXPECT_NE(refused.error().find("300 colours"), std::string::npos);
  many.pixels.resize(256);
  many.width = 256;
  auto d = DecodePicture(*EncodePlain8(many));
  ASSERT_TRUE(d);
  EXPECT_EQ(d->pixels, many.pixels);
}

// A kind-2 picture of groups 0 ... 4: the base (group 0) and one part for each further group.
struct PartsFixture {
  Bitmap32 base = Pattern(16, 8, 5, false);
  std::vector<PartSpec> parts;
  std::vector<uint8_t> file;
  PartsFixture() {
    parts.push_back({0, 0, 7, base});
    // Group bytes carry no meaning of their own: only a change starts a new group.
    for (int g = 1; g <= 4; ++g)
      parts.push_back({3 * g, 2, static_cast<uint8_t>(g * 40), Pattern(2, 3, g, true)});
    file = *EncodeParts(parts, {{0, {0}}, {1, {1}}, {0, {2}}, {0, {3}}, {2, {4}}});
  }
};

TEST(Parts, GroupRectanglesAreClearedExceptGroupThree) {
  PartsFixture fx;
  auto d = DecodePicture(fx.file);
  ASSERT_TRUE(d) << d.error();
  ASSERT_EQ(d->frames, 5);
  ASSERT_EQ(d->groups, 5);
  ASSERT_EQ(d->parts.size(), 5u + 4u);  // parts, then the restore patches of groups 1 ... 4
  const auto& base = d->parts[0];
  for (int g = 1; g <= 4; ++g) {
    const GroupRect r = d->group_rects[g];
    EXPECT_EQ(r, (GroupRect{3 * g, 2, 2, 3}));
    const auto& patch = d->parts[5 + g - 1];
    for (int y = 0; y < r.height; ++y)
      for (int x = 0; x < r.width; ++x) {
        uint32_t original = fx.base.pixels[(r.y + y) * 16 + r.x + x];
        EXPECT_EQ(patch[y * r.width + x], original) << "patch of group " << g;
        EXPECT_EQ(base[(r.y + y) * 16 + r.x + x], g == 3 ? original : 0u) << "group " << g;
      }
    EXPECT_EQ(d->parts[g], fx.parts[g].picture.pixels);
  }
  EXPECT_EQ(base[0], fx.base.pixels[0]);  // outside every group
}

TEST(BadInput, IsRefusedWithAMessage) {
  PartsFixture fx;
  const auto good = fx.file;
  auto run32 = EncodeRun32(Pattern(4, 4, 1, true));
  struct Case {
    const char* name;
    std::vector<uint8_t> file;
  };
  auto edit = [](std::vector<uint8_t> f, size_t at, uint32_t v) {
    Set32(f, at, v);
    return f;
  };
  auto edit16 = [](std::vector<uint8_t> f, size_t at, uint16_t v) {
    std::memcpy(f.data() + at, &v, 2);
    return f;
  };
  const uint32_t part1 = ReadLe32(good.data() + kMultiHeaderSize + 4);
  std::vector<Case> cases = {
      {"short header", std::vector<uint8_t>(good.begin(), good.begin() + 40)},
      {"negative width", edit(run32, 18, static_cast<uint32_t>(-4))},
      {"huge width", edit(run32, 18, 100000)},
      {"zero height", edit(run32, 22, 0)},
      {"most negative height", edit(run32, 22, 0x80000000u)},
      {"too big to decode", edit(edit(run32, 18, 32767), 22, 32767)},
      {"data offset outside", edit(run32, 10, 1u << 30)},
      {"plain rows past the end", edit(EncodePlain24(Pattern(3, 3, 1, false)), 22, 40)},
      {"frame count beyond the file", edit16(good, 58, 60000)},
      {"table size beyond the file", edit(good, 62, 1u << 31)},
      {"part offset outside", edit(good, kMultiHeaderSize + 8, 1u << 30)},
      {"part outside the picture", edit(good, part1, 15)},
      {"negative part position", edit(good, part1 + 4, static_cast<uint32_t>(-1))},
      {"base not the whole picture", edit(good, ReadLe32(good.data() + kMultiHeaderSize) + 8, 8)},
      {"more groups than the header says", edit16(good, 56, 3)},
      {"stream ends early", std::vector<uint8_t>(run32.begin(), run32.end() - 1)},
  };
  // An animation entry naming a part that does not exist.
  auto bad_entry = *EncodeParts(fx.parts, {{0, {0}}, {1, {1}}});
  const size_t table = kMultiHeaderSize + 4 * 5;
  bad_entry[table + 4] = 9;
  cases.push_back({"entry names a missing part", bad_entry});
  for (const auto& c : cases) {
    auto layout = ParsePicture(c.file);
    EXPECT_FALSE(layout) << c.name;
    if (!layout) {
      EXPECT_FALSE(layout.error().empty()) << c.name;
    }
    EXPECT_FALSE(DecodePicture(c.file)) << c.name;
  }
  EXPECT_TRUE(DecodePicture(good));

  // Two frames of 6000 x 6000 fit the limit one by one but not together: refused before any
  // stream is read or any pixel allocated.
  auto frames = *EncodeFrames(kKindFrames, {Pattern(2, 2, 1, true), Pattern(2, 2, 2, true)}, {});
  auto big = ParsePicture(edit(edit(frames, 18, 6000), 22, 6000));
  ASSERT_FALSE(big);
  EXPECT_NE(big.error().find("大きすぎます"), std::string::npos) << big.error();
}

TEST(BadInput, EveryTruncationStaysInsideTheFile) {
  // Each prefix of each kind either decodes or is refused; run under the sanitizers this shows
  // that no reader goes past the bytes it is given.
  PartsFixture fx;
  std::vector<Bitmap32> frames = {Pattern(3, 2, 1, true), Pattern(3, 2, 2, true)};
  std::vector<std::vector<uint8_t>> files = {fx.file,
                                             EncodeRun32(Pattern(5, 3, 4, true)),
                                             *EncodeRun8(Pattern(5, 3, 4, true)),
                                             EncodePlain24(Pattern(5, 3, 4, false)),
                                             *EncodePlain8(Pattern(5, 3, 4, false)),
                                             *EncodeFrames(kKindOpaqueBase, frames, {{0, {0, 1}}})};
  for (const auto& full : files)
    for (size_t n = 0; n < full.size(); ++n) {
      std::vector<uint8_t> cut(full.begin(), full.begin() + n);
      auto d = DecodePicture(cut);
      if (d && IsKnownKind(d->kind) && d->kind != kKindParts) {
        EXPECT_FALSE(d->pixels.empty());
      }
    }
}

TEST(BadInput, UnknownKindDecodesNothing) {
  auto f = EncodeRun32(Pattern(2, 2, 1, true));
  f[28] = 16;
  auto d = DecodePicture(f);
  ASSERT_TRUE(d);
  EXPECT_EQ(d->kind, 16);
  EXPECT_TRUE(d->pixels.empty());
}

TEST(RuleImage, NearestNeighbourStretchTo1280x720) {
  Bitmap32 grey{640, 360, {}};
  for (int y = 0; y < 360; ++y)
    for (int x = 0; x < 640; ++x) {
      uint8_t v = static_cast<uint8_t>((x * 7 + y * 13) & 0xFF);
      grey.pixels.push_back(Px(v, v, v, 255));
    }
  auto file = EncodePlain8(grey);  // bottom-up, grey levels as indices
  ASSERT_TRUE(file);
  auto layout = ParsePicture(*file);
  ASSERT_TRUE(layout);
  std::vector<uint8_t> plane(1280 * 720);
  StretchToRule(*layout, *file, plane.data());
  auto source = [&](int x, int y) { return static_cast<uint8_t>(grey.pixels[y * 640 + x]); };
  // Output j takes source floor(j / 2 + 0.5), the last column and row clamped to the picture.
  for (int i : {0, 1, 2, 3, 359, 718, 719})
    for (int j : {0, 1, 2, 3, 1277, 1278, 1279}) {
      int sx = std::min((j + 1) / 2, 639), sy = std::min((i + 1) / 2, 359);
      EXPECT_EQ(plane[i * 1280 + j], source(sx, sy)) << i << "," << j;
    }
  // Row 0 of the result is the top row of the picture.
  EXPECT_EQ(plane[0], source(0, 0));
  EXPECT_EQ(plane[2 * 1280 + 2], source(1, 1));
}

}  // namespace
}  // namespace nem
