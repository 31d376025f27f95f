// A picture of the glyph renderer's output (faces, sizes, edges, picture glyphs, the monochrome
// form) pinned by a hash of its pixels.
//
// After an intended change of the renderer, rewrite the hash with
//   NEM_UPDATE_GOLDEN=1 build/tests/nem_text_tests --gtest_filter='*Golden*'
// and review build/text-golden/glyphs.png before committing tests/text/golden.txt.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "graphics/buffer.h"
#include "graphics/image_format.h"
#include "graphics/image_png.h"
#include "platform/sjis.h"
#include "text/anti_font.h"
#include "text/font_fixture.h"

namespace nem {
namespace {

namespace fs = std::filesystem;
using test::FontTest;

std::string Fnv1a64(const uint8_t* bytes, size_t n) {
  uint64_t h = 0xcbf29ce484222325ull;
  for (size_t i = 0; i < n; ++i) {
    h ^= bytes[i];
    h *= 0x100000001b3ull;
  }
  char out[17];
  std::snprintf(out, sizeof out, "%016llx", static_cast<unsigned long long>(h));
  return out;
}

// Characters one after another as the text printer places them: the edge copies and the glyph at
// each position, single bytes half a cell and one pixel apart, the others a cell.
void EdgedLine(CAntiFont& font, CBuffer& dst, int32_t x, int32_t y, const std::string& text, int32_t edge,
               bool anti_alias) {
  for (size_t i = 0; i < text.size();) {
    const std::string_view ch = std::string_view(text).substr(i);
    const int32_t n = GlyphLength(ch);
    DrawEdgedChar(font, dst, x, y, ch.substr(0, static_cast<size_t>(n)), 0xFFFFFF, 0x201008, edge,
                  anti_alias);
    x += n == 2 ? font.cell_width() : (font.cell_width() >> 1) + 1;
    i += static_cast<size_t>(n);
  }
}

TEST_F(FontTest, GoldenPictureOfFacesSizesEdgesAndHearts) {
  CBuffer picture;
  picture.Create(CBuffer::kMemory, 360, 800, nullptr);
  for (int32_t y = 0; y < picture.height(); ++y) {
    for (int32_t x = 0; x < picture.width(); ++x)
      picture.At(x, y) = 0xFF503020u + static_cast<uint32_t>(x / 8);
  }
  const std::string gothic = Sjis("ＭＳ ゴシック"), mincho = Sjis("ＭＳ 明朝");
  SelectMessageFont(font(), gothic, 16);
  font().DrawText(picture, 8, 8, Sjis("ゴシック16：あいうえお漢字ABCabc123「」。ｧｨｩ"), 0xFFFFFF);
  SelectMessageFont(font(), gothic, 24);
  EdgedLine(font(), picture, 8, 36, Sjis("縁取り２：あア亜――A「g」"), 2, true);
  SelectMessageFont(font(), mincho, 24);
  font().DrawText(picture, 8, 72, Sjis("明朝２４：吾輩は猫である。Wave"), 0x80FFFF);
  SelectMessageFont(font(), gothic, 40);
  EdgedLine(font(), picture, 8, 108, Sjis("４０：") + "@0@1" + Sjis("ｇｊ"), 1, true);
  SelectMessageFont(font(), Sjis("メイリオ"), 40);
  font().DrawText(picture, 400, 108, Sjis("ｇｊｐａ"), 0xFFC0C0);
  SelectMessageFont(font(), gothic, 64);
  font().DrawText(picture, 8, 160, Sjis("６４あ") + "@0", 0x40C0FF);
  SelectMessageFont(font(), gothic, 24);
  EdgedLine(font(), picture, 8, 250, Sjis("単色：あいう漢字ABC"), 1, false);

  const fs::path out = fs::path(NEM_BINARY_DIR) / "text-golden";
  fs::create_directories(out);
  Bitmap32 bitmap{picture.width(), picture.height(), {}};
  bitmap.pixels.assign(picture.Row32(0), picture.Row32(0) + picture.width() * picture.height());
  const auto png = EncodePng(bitmap);
  ASSERT_TRUE(png.has_value());
  std::ofstream(out / "glyphs.png", std::ios::binary)
      .write(reinterpret_cast<const char*>(png->data()), static_cast<std::streamsize>(png->size()));

  const std::string hash =
      Fnv1a64(picture.pixels(), static_cast<size_t>(picture.stride()) * picture.height());
  const fs::path golden_file = fs::path(NEM_SOURCE_DIR) / "tests/text/golden.txt";
  if (std::getenv("NEM_UPDATE_GOLDEN")) {
    std::ofstream(golden_file) << "glyphs " << hash << "\n";
    GTEST_SKIP() << "rewrote " << golden_file;
  }
  std::string name, golden;
  std::ifstream(golden_file) >> name >> golden;
  EXPECT_EQ(golden, hash) << "the glyph picture changed: see " << (out / "glyphs.png");
}

}  // namespace
}  // namespace nem
