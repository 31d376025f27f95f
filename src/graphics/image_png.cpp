/*
 * Converts between PNG bytes in memory and BGRA pixels with libpng's simplified API, four bytes a
 * pixel and rows packed without gaps. Decoding takes two calls: the first reads the header, whose
 * size is checked, and the second fills the allocated pixels. Encoding also takes two: one to
 * learn the size, one to write. Failures come back as a result carrying libpng's message.
 */
#include "graphics/image_png.h"

#include <png.h>

#include <string>

namespace nem {

Result<Bitmap32> DecodePng(std::span<const uint8_t> bytes, uint64_t max_pixels) {
  png_image image{};
  image.version = PNG_IMAGE_VERSION;
  if (!png_image_begin_read_from_memory(&image, bytes.data(), bytes.size()))
    return Fail(std::string("not a readable PNG: ") + image.message);
  // Must follow the header read, which sets the format to the file's own; the finishing call
  // converts to whatever stands here.
  image.format = PNG_FORMAT_BGRA;
  if (image.width == 0 || image.height == 0 || image.width > 32767 || image.height > 32767) {
    // From the header read on, the image owns libpng's read state, so each early return has to
    // free it.
    png_image_free(&image);
    return Fail("PNG size out of range");
  }
  if (uint64_t{image.width} * image.height > max_pixels) {
    const std::string size = std::to_string(image.width) + " x " + std::to_string(image.height);
    png_image_free(&image);
    return Fail("the PNG's size, " + size + ", is larger than the game can load");
  }
  // The header alone sets the size: a file of a few bytes must not make us allocate and clear
  // gigabytes. No picture of the game may be larger than this anyway.
  if (uint64_t{image.width} * image.height * 4 > kMaxDecodedBytes) {
    png_image_free(&image);
    return Fail("PNG of " + std::to_string(image.width) + " x " + std::to_string(image.height) +
                " pixels is too large");
  }
  Bitmap32 out;
  out.width = static_cast<int32_t>(image.width);
  out.height = static_cast<int32_t>(image.height);
  out.pixels.assign(static_cast<size_t>(out.width) * out.height, 0);
  // A row stride of 0 means exactly width pixels a row, matching the vector. Success releases the
  // read state too.
  if (!png_image_finish_read(&image, nullptr, out.pixels.data(), 0, nullptr)) {
    std::string message = image.message;
    png_image_free(&image);
    return Fail("PNG decoding failed: " + message);
  }
  return out;
}

Result<std::vector<uint8_t>> EncodePng(const Bitmap32& picture) {
  png_image image{};
  image.version = PNG_IMAGE_VERSION;
  image.width = static_cast<png_uint_32>(picture.width);
  image.height = static_cast<png_uint_32>(picture.height);
  image.format = PNG_FORMAT_BGRA;
  png_alloc_size_t size = 0;
  // With no output buffer this only computes the size needed.
  if (!png_image_write_to_memory(&image, nullptr, &size, 0, picture.pixels.data(), 0, nullptr))
    return Fail(std::string("PNG encoding failed: ") + image.message);
  std::vector<uint8_t> out(size);
  if (!png_image_write_to_memory(&image, out.data(), &size, 0, picture.pixels.data(), 0, nullptr))
    return Fail(std::string("PNG encoding failed: ") + image.message);
  out.resize(size);
  return out;
}

}  // namespace nem
