/*
 * Keeps a fixed 1280 x 720 pixel surface and turns each drawing request into a blit call. Blocks
 * and index rows arrive as bare pointers, so they are first dressed as a buffer or an indexed
 * picture that the blitter accepts. Create has to succeed before there are pixels to draw on.
 */
#include "graphics/virtual_screen.h"

#include "graphics/blit.h"

namespace nem {

bool VirtualScreen::Create(const int* mmx) {
  return buffer_.Create(CBuffer::kWithContext, kHeight, kWidth, mmx) == CBuffer::kOk;
}

void VirtualScreen::CopyRect(const VirtualScreen& src, VirtualScreen& dst, int32_t x1, int32_t y1, int32_t x2,
                             int32_t y2, int32_t dx, int32_t dy) {
  // Both corners are inclusive, hence the + 1: x1 = 10 and x2 = 19 copy 10 columns.
  BlitCopy(src.buffer_, dst.buffer_, dx, dy, x2 - x1 + 1, y2 - y1 + 1, x1, y1);
}

void VirtualScreen::Fill(uint32_t colour) {
  BlitFill(buffer_, 0, 0, kWidth, kHeight, colour);
}

void VirtualScreen::DrawBlock(const uint32_t* block, int32_t width, int32_t height, int32_t x, int32_t y,
                              bool additive, int32_t opacity) {
  if (block == nullptr || width <= 0 || height <= 0) return;
  CBuffer view;
  view.Wrap(width, 32, height, block);
  // Additive drawing is chosen first and ignores the opacity.
  if (additive) {
    BlitAdd(view, buffer_, x, y, width, height, 0, 0);
  } else if (opacity == 255) {
    BlitCopy(view, buffer_, x, y, width, height, 0, 0);
  } else {
    BlitOpacity(view, buffer_, x, y, width, height, 0, 0, opacity);
  }
}

void VirtualScreen::DrawIndices(const uint8_t* palette, const uint8_t* indices, int32_t x, int32_t y,
                                int32_t row_length, int32_t rows) {
  if (row_length <= 0 || rows <= 0) return;
  const IndexedPicture picture{indices, palette, nullptr, row_length, rows};
  BlitIndices(picture, buffer_, x, y, row_length, rows, 0, 0);
}

}  // namespace nem
