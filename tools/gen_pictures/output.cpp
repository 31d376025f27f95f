/*
 * Turns finished canvases into PNG files and animation data into JSON. WritePng quantises the
 * whole canvas into one byte buffer, then passes it to libpng row by row. The two WriteDescription
 * overloads build their own fields but share Anims for the patterns and Save for the file.
 * Failures come back as a Result, and no mutable state is shared between calls.
 */
#include "output.h"

#include <png.h>

#include <cstdio>
#include <fstream>
#include <nlohmann/json.hpp>

namespace nem::gen {

namespace {

// Rounds to the nearest step, so 0.5 becomes 127.5 and then 128. The clamp comes before the cast
// because dither can push white to 256, which would wrap to 0.
uint8_t Quantise(float v, float dither) {
  return uint8_t(std::clamp(std::lround(v * 255.0f + dither), 0L, 255L));
}

struct FileCloser {
  void operator()(FILE* f) const { std::fclose(f); }
};

}  // namespace

Result<void> WritePng(const std::filesystem::path& path, const Canvas& c, PngFormat format,
                      uint32_t dither_seed) {
  const int w = c.Width(), h = c.Height();
  // Indexed by the PngFormat value, so it must keep the order kRgb, kRgba, kGrey.
  static constexpr int kChannels[] = {3, 4, 1};
  const int channels = kChannels[int(format)];
  std::vector<uint8_t> rows(size_t(w) * h * channels);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      const Rgba& p = c.At(x, y);
      uint8_t* d = &rows[(size_t(y) * w + x) * channels];
      // A triangular dither of about one step hides gradient bands; alpha is never dithered.
      float dither = 0;
      if (dither_seed != 0) dither = Hash01(x, y, dither_seed) - Hash01(x, y, dither_seed + 1);
      if (format == PngFormat::kGrey) {
        d[0] = Quantise(p.r, 0);
        continue;
      }
      uint8_t a = Quantise(p.a, 0);
      // Tests the quantised alpha, so a faint 0.0019 (0.48 of a step) also counts as clear and
      // loses its colour.
      bool clear = format == PngFormat::kRgba && a == 0;
      d[0] = clear ? 0 : Quantise(p.r, dither);
      d[1] = clear ? 0 : Quantise(p.g, dither);
      d[2] = clear ? 0 : Quantise(p.b, dither);
      if (channels == 4) d[3] = a;
    }

  std::unique_ptr<FILE, FileCloser> file(std::fopen(path.c_str(), "wb"));
  if (!file) return Fail("cannot write " + path.string());
  png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
  png_infop info = png ? png_create_info_struct(png) : nullptr;
  // Covers both failures, since info is also null when png is.
  if (!info) {
    png_destroy_write_struct(&png, nullptr);
    return Fail("libpng could not start");
  }
  // libpng reports errors by jumping back here, so this must be set before the writing calls
  // below.
  if (setjmp(png_jmpbuf(png))) {
    png_destroy_write_struct(&png, &info);
    return Fail("libpng failed writing " + path.string());
  }
  png_init_io(png, file.get());
  // Fast compression: these files are intermediate and re-coded by the encoder.
  png_set_compression_level(png, 3);
  int colour = format == PngFormat::kRgb    ? PNG_COLOR_TYPE_RGB
               : format == PngFormat::kRgba ? PNG_COLOR_TYPE_RGB_ALPHA
                                            : PNG_COLOR_TYPE_GRAY;
  png_set_IHDR(png, info, png_uint_32(w), png_uint_32(h), 8, colour, PNG_INTERLACE_NONE,
               PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
  png_write_info(png, info);
  for (int y = 0; y < h; ++y) png_write_row(png, &rows[size_t(y) * w * channels]);
  png_write_end(png, nullptr);
  png_destroy_write_struct(&png, &info);
  // The file's deleter ignores what fclose returns, so buffered data that cannot be written, as on
  // a full disk, has to be noticed here.
  if (std::fflush(file.get()) != 0) return Fail("cannot write " + path.string());
  return {};
}

namespace {

nlohmann::json Anims(const std::vector<AnimRecord>& anims) {
  auto list = nlohmann::json::array();
  for (const AnimRecord& a : anims) list.push_back({{"mode", a.mode}, {"entries", a.entries}});
  return list;
}

Result<void> Save(const std::filesystem::path& path, const nlohmann::json& j) {
  std::ofstream out(path, std::ios::binary);
  out << j.dump(2) << "\n";
  // Closing first flushes the stream, so the one test below catches failures to open, write and
  // flush.
  out.close();
  if (!out) return Fail("cannot write " + path.string());
  return {};
}

}  // namespace

Result<void> WriteDescription(const std::filesystem::path& path, const FrameSet& set) {
  nlohmann::json j;
  j["kind"] = set.kind;
  j["frames"] = set.frames;
  j["anims"] = Anims(set.anims);
  return Save(path, j);
}

Result<void> WriteDescription(const std::filesystem::path& path, const PartSet& set) {
  nlohmann::json j;
  j["kind"] = 2;
  auto parts = nlohmann::json::array();
  for (const PartSet::Part& p : set.parts)
    parts.push_back({{"png", p.png}, {"x", p.x}, {"y", p.y}, {"group", p.group}});
  j["parts"] = parts;
  j["anims"] = Anims(set.anims);
  return Save(path, j);
}

}  // namespace nem::gen
