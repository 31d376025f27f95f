#include "platform/headless/png_writer.h"

#include <png.h>

#include <cstdio>
#include <vector>

namespace nem::platform::headless {

Result<bool> WritePng(const std::string& path, const uint32_t* pixels, int32_t width, int32_t height,
                      int32_t stride, bool with_alpha) {
  if (width <= 0 || height <= 0 || stride < width) return Fail("bad picture size for " + path);
  FILE* file = std::fopen(path.c_str(), "wb");
  if (!file) return Fail("cannot create " + path);
  png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
  png_infop info = png ? png_create_info_struct(png) : nullptr;
  if (!png || !info) {
    png_destroy_write_struct(&png, &info);
    std::fclose(file);
    return Fail("out of memory writing " + path);
  }
  const int channels = with_alpha ? 4 : 3;
  std::vector<png_byte> row(static_cast<size_t>(width) * channels);
  if (setjmp(png_jmpbuf(png))) {
    png_destroy_write_struct(&png, &info);
    std::fclose(file);
    return Fail("cannot write " + path);
  }
  png_init_io(png, file);
  png_set_IHDR(png, info, static_cast<png_uint_32>(width), static_cast<png_uint_32>(height), 8,
               with_alpha ? PNG_COLOR_TYPE_RGBA : PNG_COLOR_TYPE_RGB, PNG_INTERLACE_NONE,
               PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
  // Shots are test artefacts read back by tests and people, not kept for size: the fastest
  // compression, and one cheap filter instead of trying all five on every row.
  png_set_compression_level(png, 1);
  png_set_filter(png, PNG_FILTER_TYPE_BASE, PNG_FILTER_SUB);
  png_write_info(png, info);
  for (int32_t y = 0; y < height; ++y) {
    const uint32_t* src = pixels + static_cast<size_t>(y) * stride;
    png_byte* out = row.data();
    for (int32_t x = 0; x < width; ++x) {
      const uint32_t p = src[x];
      *out++ = static_cast<png_byte>(p >> 16);  // red
      *out++ = static_cast<png_byte>(p >> 8);   // green
      *out++ = static_cast<png_byte>(p);        // blue
      if (with_alpha) *out++ = static_cast<png_byte>(p >> 24);
    }
    png_write_row(png, row.data());
  }
  png_write_end(png, nullptr);
  png_destroy_write_struct(&png, &info);
  if (std::fclose(file) != 0) return Fail("cannot write " + path);
  return true;
}

}  // namespace nem::platform::headless
