// Plain BMP files written by another program (ImageMagick's convert) decode to exactly the pixels
// of the PNG they were made from: 24-bit and 8-bit, bottom-up and top-down, widths that need
// row padding.
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "graphics/image_format.h"
#include "graphics/image_png.h"

namespace nem {
namespace {

namespace fs = std::filesystem;

// Stream buffer iterators copy the bytes unformatted, so whitespace values are kept. A file that
// cannot be opened gives an empty vector.
std::vector<uint8_t> ReadAll(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), {}};
}

// 40 distinct colours, so that convert writes an 8-bit palette rather than 4 or 1 bits.
Bitmap32 Colourful(int32_t w, int32_t h) {
  Bitmap32 b{w, h, {}};
  for (int32_t y = 0; y < h; ++y)
    for (int32_t x = 0; x < w; ++x) {
      // c runs from 0 to 39, so blue peaks at 234, green stays within 60 to 255 and red peaks at
      // 134: no channel spills into the next. Even at width 1 the 20 rows give 20 different
      // values, more than a 4-bit palette holds.
      uint32_t c = (x * 7 + y * 3) % 40;
      b.pixels.push_back(0xFF000000u | (c * 6) | (255 - c * 5) << 8 | (c * 3 + 17) << 16);
    }
  return b;
}

// The same file stored top-down: negative height, rows in the other order.
std::vector<uint8_t> TopDown(std::vector<uint8_t> bmp) {
  auto h = ParsePicture(bmp);
  EXPECT_TRUE(h);
  const int32_t height = h->header.height;
  const size_t bits = h->header.kind == kKindPlain24 ? 24 : 8;
  // Rows are padded to a multiple of 4 bytes: 5 pixels take 15 bytes, stored as 16, at 24 bits,
  // and 5 stored as 8 at 8 bits.
  const size_t stride = ((h->header.width * bits / 8) + 3) & ~size_t{3};
  std::vector<uint8_t> out = bmp;
  // Rows are read from bmp and written to out, so no row is overwritten before it has been copied.
  // Headers and palette come along with the initial copy.
  for (int32_t row = 0; row < height; ++row)
    std::copy_n(bmp.begin() + h->header.data_offset + row * stride, stride,
                out.begin() + h->header.data_offset + (height - 1 - row) * stride);
  int32_t negative = -height;
  // Byte 22 of a BMP file holds the signed height.
  std::memcpy(out.data() + 22, &negative, 4);
  return out;
}

TEST(ForeignBmp, ConvertOutputDecodesToThePngPixels) {
  if (std::system("command -v convert >/dev/null 2>&1") != 0)
    GTEST_SKIP() << "ImageMagick convert is not installed";
  std::string templ = (fs::temp_directory_path() / "nem-bmp-XXXXXX").string();
  // mkdtemp replaces the X's inside templ itself, so it needs a writable string.
  const fs::path dir = ::mkdtemp(templ.data());
  struct Format {
    const char* name;
    const char* options;
    uint8_t kind;
  };
  const Format formats[] = {{"24", "-type TrueColor", kKindPlain24}, {"8", "-type Palette", kKindPlain8}};
  // Each of these widths leaves a row length that needs padding, at 24 bits and at 8.
  for (int32_t width : {1, 2, 3, 5, 7, 13}) {
    const Bitmap32 picture = Colourful(width, 20);
    const fs::path png = dir / ("in" + std::to_string(width) + ".png");
    auto encoded = EncodePng(picture);
    ASSERT_TRUE(encoded);
    // The temporary stream closes at the end of this statement, so the PNG is complete before
    // convert reads it.
    std::ofstream(png, std::ios::binary)
        .write(reinterpret_cast<const char*>(encoded->data()), encoded->size());
    for (const Format& f : formats) {
      const fs::path bmp = dir / ("out" + std::to_string(width) + "_" + f.name + ".bmp");
      const std::string command = "convert '" + png.string() + "' -alpha off " + f.options +
                                  " -compress None 'BMP3:" + bmp.string() + "' 2>/dev/null";
      ASSERT_EQ(std::system(command.c_str()), 0) << command;
      const std::vector<uint8_t> bottom_up = ReadAll(bmp);
      for (const auto& file : {bottom_up, TopDown(bottom_up)}) {
        auto d = DecodePicture(file);
        ASSERT_TRUE(d) << d.error();
        // Without this check, a palette file written as 24-bit would leave the 8-bit decoder
        // untested.
        ASSERT_EQ(d->kind, f.kind) << "convert wrote another kind for width " << width;
        EXPECT_EQ(d->width, width);
        EXPECT_EQ(d->height, 20);
        EXPECT_EQ(d->pixels, picture.pixels) << f.name << "-bit, width " << width;
      }
    }
  }
  fs::remove_all(dir);
}

}  // namespace
}  // namespace nem
