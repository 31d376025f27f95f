#include "text/anti_font.h"

#include <gtest/gtest.h>

#include <cstring>
#include <set>
#include <string>
#include <vector>

#include "graphics/buffer.h"
#include "platform/sjis.h"
#include "text/font_fixture.h"

namespace nem {
namespace {

using test::FontTest;
using test::RecordingDialogs;

// A 1280 x 720 screen filled with one pixel value.
CBuffer Screen(uint32_t pixel = 0x40102030u) {
  CBuffer b;
  b.Create(CBuffer::kMemory, 720, 1280, nullptr);
  for (int32_t y = 0; y < b.height(); ++y) {
    for (int32_t x = 0; x < b.width(); ++x) b.At(x, y) = pixel;
  }
  return b;
}

bool SamePixels(const CBuffer& a, const CBuffer& b) {
  return std::memcmp(a.pixels(), b.pixels(), static_cast<size_t>(a.stride()) * a.height()) == 0;
}

int64_t CoverageSum(const GlyphMask& g) {
  int64_t sum = 0;
  for (int32_t i = 0; i < g.width * g.rows; ++i) sum += g.mask[i];
  return sum;
}

std::vector<uint8_t> MaskBytes(const GlyphMask& g) {
  return {g.mask, g.mask + static_cast<size_t>(g.width) * g.rows};
}

TEST(AntiFontRulesTest, CellWidthTakesTheWiderOfDashAndA) {
  struct Case {
    int32_t dash, a, size, cell;
  };
  const Case cases[] = {
      {22, 23, 24, 25},  // both narrower than the size: size + 1
      {26, 25, 24, 26},  // the wider one
      {24, 24, 24, 24},  // equal to the size stays
      {-1, 30, 24, 25},  // a negative width wins as an unsigned number and then counts as too small
      {0, 0, 20, 21},    // failed measurements
  };
  for (const Case& c : cases) {
    EXPECT_EQ(CellWidthFrom(c.dash, c.a, c.size), c.cell) << c.dash << " " << c.a << " " << c.size;
  }
}

TEST(AntiFontRulesTest, MeiryoGlyphsAreLiftedByHalfTheDescentAndTheirTail) {
  const std::string meiryo = Sjis("メイリオ");
  struct Case {
    std::string face;
    int32_t code, descent, height, lift;
  };
  const Case cases[] = {
      {meiryo, 0x82A0, 21, -96, 10},    // 'あ': half the descent, truncated
      {meiryo, 0x8287, 21, -96, 18},    // 'ｇ' + 8
      {meiryo, 0x828A, 20, -96, 19},    // 'ｊ' + 9
      {meiryo, 0x8270, 20, -96, 14},    // 'Ｑ' + 4
      {meiryo, 0x8299, -6, -96, 4},     // a negative descent counts as 0
      {meiryo, 0x8290, 400, -96, 100},  // at most the font height (96), then + 4
      {"MEIRYO", 0x8287, 20, -96, 0},   // another name
      {Sjis("ＭＳ ゴシック"), 0x8287, 20, -96, 0},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(VerticalLift(c.face, c.code, c.descent, c.height), c.lift) << std::hex << c.code;
  }
}

TEST(AntiFontRulesTest, EdgeCopiesGoAroundInOrderAndTheDashSkipsHalf) {
  using P = std::vector<std::pair<int32_t, int32_t>>;
  auto pairs = [](const std::vector<platform::Point>& v) {
    P out;
    for (const auto& p : v) out.emplace_back(p.x, p.y);
    return out;
  };
  const P ring1 = {{1, 1}, {-1, 1}, {1, -1}, {-1, -1}, {0, 1}, {-1, 0}, {1, 0}, {0, -1}};
  const P ring2 = {{2, 2}, {-2, 2}, {2, -2}, {-2, -2}, {0, 2}, {-2, 0}, {2, 0}, {0, -2}};
  P two = ring1;
  two.insert(two.end(), ring2.begin(), ring2.end());
  EXPECT_EQ(pairs(EdgeOffsets(0x82A0, 2)), two);  // 16 edge copies, then the character: 17 draws
  EXPECT_EQ(pairs(EdgeOffsets(0x815C, 2)),
            (P{{1, 1}, {1, -1}, {0, 1}, {1, 0}, {2, 2}, {2, -2}, {0, 2}, {2, 0}}));
  EXPECT_TRUE(EdgeOffsets(0x82A0, 0).empty());
}

TEST(AntiFontRulesTest, CharacterLengthsAndCodes) {
  struct Case {
    std::string text;
    int32_t length, code;
  };
  const Case cases[] = {
      {"A", 1, 'A'},           {"\x82\xA0", 2, 0x82A0}, {"\xE0\x40", 2, 0xE040},
      {"\xFE\x40", 2, 0xFE40}, {"\xFF\x40", 1, 0xFF},   {"@1", 2, 0x4031},
      {"@", 2, 0x4000},        {"\x82", 2, 0x8200},     {"\xA1", 1, 0xA1},  // half-width katakana
  };
  for (const Case& c : cases) {
    EXPECT_EQ(GlyphLength(c.text), c.length) << c.text;
    EXPECT_EQ(GlyphCode(c.text), c.code) << c.text;
  }
}

TEST_F(FontTest, TextAdvancesByHalfACellPlusOneForSingleBytesAndACellOtherwise) {
  SelectMessageFont(font(), Sjis("ＭＳ ゴシック"), 24);
  const int32_t w = font().cell_width();
  ASSERT_GE(w, 24);
  struct Case {
    std::string text;
    std::vector<std::pair<std::string, int32_t>> parts;  // each character and its x
  };
  const int32_t half = (w >> 1) + 1;
  const Case cases[] = {
      {"AB", {{"A", 100}, {"B", 100 + half}}},
      {Sjis("あい"), {{Sjis("あ"), 100}, {Sjis("い"), 100 + w}}},
      {Sjis("A") + "@0" + "B", {{"A", 100}, {"@0", 100 + half}, {"B", 100 + half + w}}},
      {"\xFF"
       "A",
       {{"\xFF", 100}, {"A", 100 + half}}},  // 0xFF is one byte
  };
  for (const Case& c : cases) {
    CBuffer whole = Screen(), parts = Screen();
    font().DrawText(whole, 100, 50, c.text, 0xFFFFFF);
    for (const auto& [ch, x] : c.parts) font().DrawText(parts, x, 50, ch, 0xFFFFFF);
    EXPECT_TRUE(SamePixels(whole, parts)) << c.text;
    EXPECT_FALSE(SamePixels(whole, Screen())) << c.text;
  }
}

TEST_F(FontTest, BlendMovesEachColourByteTowardTheColourByTheCoverage) {
  SelectMessageFont(font(), Sjis("ＭＳ ゴシック"), 24);
  const GlyphMask g = font().GetGlyph(0x82A0, Sjis("あ"));
  ASSERT_GT(CoverageSum(g), 0);
  const uint32_t before = 0x7F20C0E0u;  // alpha 7F, red 20, green C0, blue E0
  const uint32_t colour = 0x00FF1040u;  // blue FF, green 10, red 40
  CBuffer screen = Screen(before);
  font().DrawChar(screen, 300, 200, Sjis("あ"), colour);
  const int target[3] = {0xFF, 0x10, 0x40};  // blue, green, red
  int written = 0;
  for (int32_t r = 0; r < g.rows; ++r) {
    for (int32_t c = 0; c < g.width; ++c) {
      const int a = g.mask[r * g.width + c];
      const uint32_t p = screen.At(300 + c, 200 + r);
      for (int k = 0; k < 3; ++k) {
        const int old = static_cast<int>(before >> (8 * k) & 0xFF);
        ASSERT_EQ(static_cast<int>(p >> (8 * k) & 0xFF), old + (((target[k] - old) * a) >> 8))
            << r << "," << c;
      }
      ASSERT_EQ(p >> 24, 0x7Fu);
      written += p != before;
    }
  }
  EXPECT_GT(written, 20);
  // Outside the mask nothing changed.
  EXPECT_EQ(screen.At(300 + g.width, 200), before);
  EXPECT_EQ(screen.At(299, 200 + g.rows / 2), before);
}

TEST_F(FontTest, PictureGlyphsAreAHeartAndTwoHeartsOfACell) {
  SelectMessageFont(font(), Sjis("ＭＳ ゴシック"), 24);
  const auto heart = MaskBytes(font().GetGlyph(0x4030, "@0"));
  const auto hearts = MaskBytes(font().GetGlyph(0x4031, "@1"));
  const auto other = MaskBytes(font().GetGlyph(0x4041, "@A"));
  EXPECT_NE(heart, hearts);
  EXPECT_EQ(other, heart);  // any byte but '1' is the heart
  const int32_t wr = Align8(font().cell_width());
  auto at = [&](const std::vector<uint8_t>& m, int32_t c, int32_t r) {
    return m[static_cast<size_t>(r * wr + c)];
  };
  EXPECT_GE(at(heart, 12, 12), 240);  // the middle of the cell is solid
  EXPECT_EQ(at(heart, 0, 0), 0);      // the top corners are outside the heart
  EXPECT_EQ(at(heart, 23, 0), 0);
  EXPECT_EQ(at(heart, 12, 23), 0);  // below the point
  EXPECT_GE(at(heart, 18, 6), 200);
  EXPECT_EQ(at(hearts, 18, 6), 0);  // the two small hearts leave the other corners free
  EXPECT_EQ(at(hearts, 6, 18), 0);
  EXPECT_GE(at(hearts, 6, 6), 200);
  EXPECT_GE(at(hearts, 17, 16), 200);
  for (int32_t r = 0; r < 24; ++r) EXPECT_EQ(at(heart, wr - 1, r), 0);  // nothing past the square
}

TEST_F(FontTest, SizeOverSixtyFourShowsTheMessageAndRendersAtSixtyFour) {
  SelectMessageFont(font(), Sjis("ＭＳ ゴシック"), 70);
  ASSERT_EQ(dialogs_.boxes.size(), 1u);
  EXPECT_EQ(dialogs_.boxes[0].caption, Sjis("CAntiFontクラス"));
  EXPECT_EQ(dialogs_.boxes[0].text, Sjis("設定するフォントのポイント数が文字描画バッファのサイズ以上のポイン"
                                         "ト数です。\nポイント数を小さくしてください。"));
  EXPECT_EQ(font().size(), 64);
  EXPECT_EQ(font().description().height, -256);
  const GlyphMask g = font().GetGlyph(0x82A0, Sjis("あ"));
  EXPECT_EQ(g.rows, 64);
  EXPECT_GT(CoverageSum(g), 0);
  // 64 itself is allowed.
  SelectMessageFont(font(), Sjis("ＭＳ ゴシック"), 64);
  EXPECT_EQ(dialogs_.boxes.size(), 1u);
}

TEST_F(FontTest, ChangingOnlyTheFaceNeverShowsTheOldFacesGlyphs) {
  SelectMessageFont(font(), Sjis("ＭＳ ゴシック"), 24);
  const GlyphMask gothic = font().GetGlyph(0x82A0, Sjis("あ"));
  const auto gothic_bytes = MaskBytes(gothic);
  SelectMessageFont(font(), Sjis("ＭＳ 明朝"), 24);
  const GlyphMask mincho = font().GetGlyph(0x82A0, Sjis("あ"));
  EXPECT_NE(MaskBytes(mincho), gothic_bytes);
  EXPECT_EQ(font().cache_entries(), 2u);  // the old glyph stays cached
  // Back to the first face (spelt in another case where it is a single-byte name): its glyph again.
  SelectMessageFont(font(), Sjis("ＭＳ ゴシック"), 24);
  EXPECT_EQ(font().GetGlyph(0x82A0, Sjis("あ")).mask, gothic.mask);
  EXPECT_EQ(font().cache_entries(), 2u);
  SelectMessageFont(font(), "IPAGothic", 24);
  font().GetGlyph(0x82A0, Sjis("あ"));
  SelectMessageFont(font(), "ipagothic", 24);
  font().GetGlyph(0x82A0, Sjis("あ"));
  EXPECT_EQ(font().cache_entries(), 3u);
}

TEST_F(FontTest, TheFirstMissPastOneMebibyteEmptiesTheWholeCache) {
  SelectMessageFont(font(), Sjis("ＭＳ ゴシック"), 64);
  const int64_t each = Align8(64) * Align8(font().cell_width());
  // Distinct kanji codes from 0x889F on.
  auto kanji = [](int i) {
    std::string s(2, '\0');
    s[0] = static_cast<char>(0x89 + i / 188);
    const int t = i % 188;
    s[1] = static_cast<char>(t < 63 ? 0x40 + t : 0x80 + (t - 63));
    return s;
  };
  int i = 0;
  while (font().cache_bytes() <= CAntiFont::kCacheLimit) {
    const std::string s = kanji(i++);
    font().GetGlyph(GlyphCode(s), s);
  }
  const size_t full = font().cache_entries();
  EXPECT_EQ(static_cast<int64_t>(full), CAntiFont::kCacheLimit / each + 1);
  // Hits do not flush.
  font().GetGlyph(GlyphCode(kanji(0)), kanji(0));
  EXPECT_EQ(font().cache_entries(), full);
  // The next miss does, and keeps only itself.
  const std::string next = kanji(i);
  const GlyphMask g = font().GetGlyph(GlyphCode(next), next);
  EXPECT_EQ(font().cache_entries(), 1u);
  EXPECT_EQ(font().cache_bytes(), each);
  EXPECT_EQ(g.bytes, each);
  EXPECT_GT(CoverageSum(g), 0);
}

TEST_F(FontTest, ACharacterWhoseCellLeavesTheScreenIsSkippedAndTheNextStillAdvances) {
  SelectMessageFont(font(), Sjis("ＭＳ ゴシック"), 24);
  const int32_t w = font().cell_width(), wr = Align8(w), s = font().size();
  const std::string a = Sjis("あ");
  struct Case {
    int32_t x, y;
    bool drawn;
  };
  const Case cases[] = {
      {1280 - wr, 100, false}, {1279 - wr, 100, true}, {100, 720 - s, false},
      {100, 719 - s, true},    {-1, 100, false},       {100, -1, false},
  };
  for (const Case& c : cases) {
    CBuffer screen = Screen();
    font().DrawText(screen, c.x, c.y, a, 0xFFFFFF);
    EXPECT_EQ(!SamePixels(screen, Screen()), c.drawn) << c.x << "," << c.y;
  }
  // The first character lies left of the screen; the second still lands one cell further.
  CBuffer both = Screen(), second = Screen();
  font().DrawText(both, -w + 5, 100, Sjis("あい"), 0xFFFFFF);
  font().DrawText(second, 5, 100, Sjis("い"), 0xFFFFFF);
  EXPECT_TRUE(SamePixels(both, second));
}

TEST_F(FontTest, EdgeWidthTwoIsSixteenEdgeCopiesAndTheCharacter) {
  SelectMessageFont(font(), Sjis("ＭＳ ゴシック"), 24);
  for (const std::string& ch : {Sjis("あ"), Sjis("―")}) {
    CBuffer edged = Screen(), by_hand = Screen();
    DrawEdgedChar(font(), edged, 200, 100, ch, 0xFFFFFF, 0x000080, 2, true);
    const auto offsets = EdgeOffsets(GlyphCode(ch), 2);
    EXPECT_EQ(offsets.size(), ch == Sjis("―") ? 8u : 16u);
    for (const auto& p : offsets) font().DrawChar(by_hand, 200 + p.x, 100 + p.y, ch, 0x000080);
    font().DrawChar(by_hand, 200, 100, ch, 0xFFFFFF);
    EXPECT_TRUE(SamePixels(edged, by_hand));
    // The edge reaches two pixels left of the character only where copies go left.
    CBuffer plain = Screen();
    font().DrawChar(plain, 200, 100, ch, 0xFFFFFF);
    auto leftmost = [](const CBuffer& b) {
      for (int32_t x = 0; x < b.width(); ++x) {
        for (int32_t y = 0; y < b.height(); ++y) {
          if (b.At(x, y) != b.At(0, 0)) return x;
        }
      }
      return -1;
    };
    EXPECT_EQ(leftmost(plain) - leftmost(edged), ch == Sjis("―") ? 0 : 2) << "left edge";
  }
}

TEST_F(FontTest, MeiryoMovesTheTailedLettersUpOnTheCanvas) {
  // Both names on the same file, so only the lift differs.
  const auto file = catalog_->Find(Sjis("ＭＳ ゴシック"));
  CAntiFont same_file(dialogs_, [&](std::string_view) { return file; });
  // The lowest covered canvas row (the top may be cut off by the canvas).
  auto bottom_row = [&](std::string_view face, const std::string& ch) {
    SelectMessageFont(same_file, face, 24);
    same_file.GetGlyph(GlyphCode(ch), ch);
    for (int32_t y = GlyphCanvas::kSize - 1; y >= 0; --y) {
      for (int32_t x = 0; x < GlyphCanvas::kSize; ++x) {
        if (same_file.canvas().Red(x, y)) return y;
      }
    }
    return -1;
  };
  const std::string g = Sjis("ｇ"), a = Sjis("あ");
  const int32_t lift_g = bottom_row("Plain", g) - bottom_row(Sjis("メイリオ"), g);
  const int32_t lift_a = bottom_row("Plain", a) - bottom_row(Sjis("メイリオ"), a);
  EXPECT_GT(lift_a, 0);           // half the descent
  EXPECT_EQ(lift_g - lift_a, 8);  // and 8 more for 'ｇ'
}

TEST_F(FontTest, BadTextAndUnknownFacesDrawWhatTheyCanAndSayWhy) {
  SelectMessageFont(font(), Sjis("存在しない書体"), 24);
  ASSERT_EQ(dialogs_.boxes.size(), 1u);
  EXPECT_EQ(dialogs_.boxes[0].caption, Sjis("CAntiFontクラス"));
  EXPECT_NE(dialogs_.boxes[0].text.find(Sjis("存在しない書体")), std::string::npos);
  const auto fallback = MaskBytes(font().GetGlyph(0x82A0, Sjis("あ")));
  SelectMessageFont(font(), Sjis("ＭＳ ゴシック"), 24);
  EXPECT_EQ(MaskBytes(font().GetGlyph(0x82A0, Sjis("あ"))), fallback);  // the usual face's stand-in
  SelectMessageFont(font(), Sjis("存在しない書体"), 24);
  EXPECT_EQ(dialogs_.boxes.size(), 1u);  // said once

  // A code without a character, and a lead byte at the end: blank, and the text still advances.
  EXPECT_EQ(CoverageSum(font().GetGlyph(0x8540, "\x85\x40")), 0);
  CBuffer screen = Screen(), expected = Screen();
  font().DrawText(screen, 100, 100, std::string("\x85\x40", 2) + Sjis("あ") + "\x82", 0xFFFFFF);
  font().DrawText(expected, 100 + font().cell_width(), 100, Sjis("あ"), 0xFFFFFF);
  EXPECT_TRUE(SamePixels(screen, expected));

  // Before any font nothing is drawn and nothing breaks.
  CAntiFont fresh(dialogs_, catalog_->Lookup());
  CBuffer untouched = Screen();
  fresh.DrawText(untouched, 10, 10, Sjis("あ"), 0xFFFFFF);
  EXPECT_TRUE(SamePixels(untouched, Screen()));
  EXPECT_EQ(fresh.GetGlyph(0x82A0, Sjis("あ")).bytes, 0);

  // A file FreeType cannot open counts as no face: the message, then the usual face's stand-in.
  RecordingDialogs broken_boxes;
  const auto gothic = catalog_->Find(Sjis("ＭＳ ゴシック"));
  CAntiFont broken(broken_boxes, [&](std::string_view face) -> std::optional<FontFile> {
    if (face == "Broken") return FontFile{"/nonexistent/broken.ttf", 0};
    return gothic;
  });
  SelectMessageFont(broken, "Broken", 24);
  EXPECT_EQ(broken_boxes.boxes.size(), 1u);
  EXPECT_EQ(MaskBytes(broken.GetGlyph(0x82A0, Sjis("あ"))), fallback);

  // Without any face file glyphs are blank, the cell width falls back to size + 1.
  RecordingDialogs quiet;
  CAntiFont no_faces(quiet, [](std::string_view) -> std::optional<FontFile> { return std::nullopt; });
  SelectMessageFont(no_faces, Sjis("ＭＳ ゴシック"), 20);
  EXPECT_EQ(no_faces.cell_width(), 21);
  EXPECT_EQ(CoverageSum(no_faces.GetGlyph(0x82A0, Sjis("あ"))), 0);
  EXPECT_GT(CoverageSum(no_faces.GetGlyph(0x4030, "@0")), 0);  // the hearts need no face
}

TEST_F(FontTest, WithoutAntiAliasingPixelsTakeTheColourOrStay) {
  SelectMessageFont(font(), Sjis("ＭＳ ゴシック"), 24);
  const uint32_t before = 0x55000000u;
  CBuffer screen = Screen(before);
  DrawEdgedChar(font(), screen, 400, 300, Sjis("あ"), 0x0000FF, 0xFF0000, 1, false);
  std::set<uint32_t> seen;
  for (int32_t y = 290; y < 340; ++y) {
    for (int32_t x = 390; x < 440; ++x) seen.insert(screen.At(x, y));
  }
  // Red text (0x0000FF is red in the low byte), blue edge, the rest untouched; alpha stays.
  EXPECT_EQ(seen, (std::set<uint32_t>{before, 0x55FF0000u, 0x550000FFu}));
  // Cut at the screen's edges: what is left of the character is drawn.
  font().DrawCharMono(screen, -10, 705, Sjis("あ"), 0xFFFFFF);
  int white = 0;
  for (int32_t y = 700; y < 720; ++y) {
    for (int32_t x = 0; x < 20; ++x) white += screen.At(x, y) == 0x55FFFFFFu;
  }
  EXPECT_GT(white, 0);
}

}  // namespace
}  // namespace nem
