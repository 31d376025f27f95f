/*
 * Checks the pixel buffer's layout and ownership: row padding and header fields, creation and
 * release, views over the caller's memory, and moves. Sizes are small enough to work out by hand,
 * and pixels are written through one object and read through another to show who holds the memory.
 */
#include "graphics/buffer.h"

#include <gtest/gtest.h>

#include <cstdint>

namespace nem {
namespace {

TEST(Buffer, FormatRoundsRowsToFourBytes) {
  struct Case {
    int width, bits, height, stride, bpp;
  };
  // Five 24-bit pixels take 15 bytes and round up to 16; four take 12 and need no padding.
  for (const Case& c : {Case{5, 32, 3, 20, 4}, Case{5, 24, 3, 16, 3}, Case{5, 8, 3, 8, 1},
                        Case{4, 24, 2, 12, 3}, Case{1, 8, 1, 4, 1}}) {
    CBuffer b;
    b.SetFormat(c.width, c.bits, c.height);
    EXPECT_EQ(b.stride(), c.stride) << c.width << "x" << c.bits;
    EXPECT_EQ(b.bytes_per_pixel(), c.bpp);
    const BitmapInfoHeader& h = b.header();
    EXPECT_EQ(h.size, 40u);
    EXPECT_EQ(h.width, c.width);
    EXPECT_EQ(h.height, -c.height);  // rows top down
    EXPECT_EQ(h.planes, 1);
    EXPECT_EQ(h.bit_count, c.bits);
    // The image size leaves out the row padding: 5 x 3 at 24 bits gives 45, although the rows span
    // 48 bytes.
    EXPECT_EQ(h.image_size, static_cast<uint32_t>(c.width * c.bpp * c.height));
  }
}

TEST(Buffer, CreateOwnsZeroedPixelsAndRelease) {
  const int mmx = 1;
  for (int mode : {CBuffer::kWithContext, CBuffer::kMemory}) {
    CBuffer b;
    // Height comes before width, so this is 7 wide and 3 high.
    ASSERT_EQ(b.Create(mode, 3, 7, &mmx), CBuffer::kOk);
    EXPECT_EQ(b.width(), 7);
    EXPECT_EQ(b.height(), 3);
    EXPECT_EQ(b.stride(), 28);
    EXPECT_EQ(b.depth(), 32);
    EXPECT_EQ(b.has_context(), mode == CBuffer::kWithContext);
    EXPECT_EQ(reinterpret_cast<uintptr_t>(b.pixels()) % 8, 0u);
    for (int y = 0; y < 3; ++y)
      for (int x = 0; x < 7; ++x) EXPECT_EQ(b.At(x, y), 0u);
    b.Release();
    EXPECT_TRUE(b.empty());
    EXPECT_EQ(b.header().size, 0u);
  }
  CBuffer bad;
  EXPECT_EQ(bad.Create(CBuffer::kMemory, -1, 4, nullptr), CBuffer::kNoMemory);
  // This asks for 2^42 bytes. The error code depends on the mode, and a failed Create leaves the
  // buffer empty.
  EXPECT_EQ(bad.Create(CBuffer::kWithContext, 1 << 20, 1 << 20, nullptr), CBuffer::kNoBitmap);
  EXPECT_TRUE(bad.empty());
}

TEST(Buffer, WrapViewsWithoutOwningAndMoves) {
  uint32_t pixels[6] = {1, 2, 3, 4, 5, 6};
  {
    CBuffer view;
    view.Wrap(3, 32, 2, pixels);
    EXPECT_FALSE(view.owns_pixels());
    // Row 1 starts at index 3, so (1, 1) is index 4, which holds 5.
    EXPECT_EQ(view.At(1, 1), 5u);
    view.At(2, 0) = 9;
    // Views without the processor flag take the two-pixel form; a cleared flag refuses it.
    EXPECT_TRUE(view.VectorForm());
    const int off = 0;
    view.set_mmx(&off);
    EXPECT_FALSE(view.VectorForm());
  }
  EXPECT_EQ(pixels[2], 9u);  // the view did not free or clear them

  CBuffer a;
  ASSERT_EQ(a.Create(CBuffer::kMemory, 2, 2, nullptr), CBuffer::kOk);
  a.At(1, 1) = 42;
  CBuffer b = std::move(a);
  // The move hands over pixels and size, and the source must end up empty.
  EXPECT_TRUE(a.empty());
  EXPECT_EQ(b.At(1, 1), 42u);
  EXPECT_EQ(b.width(), 2);
}

}  // namespace
}  // namespace nem
