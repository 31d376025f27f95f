// The blit family: every member draws the rectangle of `width` x `height` pixels at (sx, sy) of
// a source buffer into a destination buffer at (dx, dy).
//
// Clipping is done once per call: the destination rectangle is cut to the destination, and where
// a negative position cuts it the source position moves with it (drawing at x = -10 draws from
// source column sx + 10 on). Source pixels that would lie outside the source buffer are not
// drawn either, so no member ever reads or writes outside a buffer.
//
// Blends have two arithmetic forms. The plain form works per colour byte with 8-bit weights and
// handles the alpha byte as each member says; the vector form (the packed 16-bit lane arithmetic
// of processors with the MMX flag) halves the weight, shifts by 7, saturates and treats all four
// bytes alike. Saved pictures and screens depend on these exact bytes. The vector form is used when the
// destination allows it (CBuffer::VectorForm) and the clipped width is even. The two differ by rounding: 255
// over 0 at alpha 255 gives 254 in the plain form and 253 in the vector form.
//
// Colours given as one integer are 0x00BBGGRR (red in the low byte).
#pragma once

#include <cstdint>

#include "graphics/buffer.h"
#include "platform/platform.h"

namespace nem {

// destination = source (4 bytes).
void BlitCopy(const CBuffer& src, CBuffer& dst, int32_t dx, int32_t dy, int32_t width, int32_t height,
              int32_t sx, int32_t sy);
// 24-bit source rows to 32 bits: blue, green, red copied, alpha untouched. With a negative height
// the -height source rows starting at sy are read from the last one upward.
void BlitCopy24(const CBuffer& src, CBuffer& dst, int32_t dx, int32_t dy, int32_t width, int32_t height,
                int32_t sx, int32_t sy);
// 8-bit index rows through a palette (256 entries of blue, green, red, reserved): blue, green,
// red of the entry, alpha untouched. Negative height as for BlitCopy24.
void BlitCopyPalette(const CBuffer& src, CBuffer& dst, int32_t dx, int32_t dy, int32_t width, int32_t height,
                     int32_t sx, int32_t sy, const uint8_t* palette);
// Source over destination by the source alpha a; destination alpha becomes a (plain form).
void BlitAlpha(const CBuffer& src, CBuffer& dst, int32_t dx, int32_t dy, int32_t width, int32_t height,
               int32_t sx, int32_t sy);
// Source over destination by a constant k (clamped to 0 ... 255); alpha untouched (plain form).
void BlitOpacity(const CBuffer& src, CBuffer& dst, int32_t dx, int32_t dy, int32_t width, int32_t height,
                 int32_t sx, int32_t sy, int32_t k);
// By (source alpha x k) >> 8; k >= 255 is exactly BlitAlpha, k < 0 counts as 0.
void BlitAlphaOpacity(const CBuffer& src, CBuffer& dst, int32_t dx, int32_t dy, int32_t width, int32_t height,
                      int32_t sx, int32_t sy, int32_t k);
// Colour bytes added / subtracted with saturation; alpha untouched (plain form).
void BlitAdd(const CBuffer& src, CBuffer& dst, int32_t dx, int32_t dy, int32_t width, int32_t height,
             int32_t sx, int32_t sy);
void BlitSubtract(const CBuffer& src, CBuffer& dst, int32_t dx, int32_t dy, int32_t width, int32_t height,
                  int32_t sx, int32_t sy);
// The source composed over a base picture by the source alpha (the base is read at the source's
// position: it is another frame of the same picture). Written, added to or subtracted from the
// destination; destination alpha becomes the source alpha (plain form).
void BlitOverBase(const CBuffer& src, const CBuffer& base, CBuffer& dst, int32_t dx, int32_t dy,
                  int32_t width, int32_t height, int32_t sx, int32_t sy);
void BlitAddOverBase(const CBuffer& src, const CBuffer& base, CBuffer& dst, int32_t dx, int32_t dy,
                     int32_t width, int32_t height, int32_t sx, int32_t sy);
void BlitSubtractOverBase(const CBuffer& src, const CBuffer& base, CBuffer& dst, int32_t dx, int32_t dy,
                          int32_t width, int32_t height, int32_t sx, int32_t sy);
// Each colour byte moves toward the colour (r, g, b) by the source alpha; alpha untouched.
void BlitSilhouette(const CBuffer& src, CBuffer& dst, int32_t dx, int32_t dy, int32_t width, int32_t height,
                    int32_t sx, int32_t sy, int32_t r, int32_t g, int32_t b);
// The rectangle gets the colour (0x00BBGGRR) with alpha 0.
void BlitFill(CBuffer& dst, int32_t dx, int32_t dy, int32_t width, int32_t height, uint32_t colour);

// A palettized picture: rows of `width` index bytes without padding, a 1024-byte palette and,
// for the alpha-run kind, an alpha plane of the same layout as the indices.
struct IndexedPicture {
  const uint8_t* indices = nullptr;
  const uint8_t* palette = nullptr;
  const uint8_t* alpha = nullptr;  // null: the plain 8-bit kind
  int32_t width = 0;
  int32_t height = 0;
};
// Without an alpha plane index 0 is transparent and other indices write their palette colour.
// With one: alpha 0 leaves the destination (whatever the index), 255 writes the palette colour,
// others mix destination and palette colour by the alpha. Written pixels get alpha 0.
void BlitIndices(const IndexedPicture& src, CBuffer& dst, int32_t dx, int32_t dy, int32_t width,
                 int32_t height, int32_t sx, int32_t sy);

// Nearest sample of the source rectangle (sx, sy, src_width, src_height) stretched over the
// destination rectangle; the sample is blended by its alpha (colour only) when `blend`, else
// its colour is copied. The destination alpha stays.
void BlitScaled(const CBuffer& src, CBuffer& dst, int32_t dx, int32_t dy, int32_t width, int32_t height,
                int32_t sx, int32_t sy, int32_t src_width, int32_t src_height, bool blend);
// Each colour byte the mean of a 2 x 2 (half) or 4 x 4 (quarter) source block; (sx, sy) is in
// source pixels. The destination alpha stays.
void BlitHalf(const CBuffer& src, CBuffer& dst, int32_t dx, int32_t dy, int32_t width, int32_t height,
              int32_t sx, int32_t sy);
void BlitQuarter(const CBuffer& src, CBuffer& dst, int32_t dx, int32_t dy, int32_t width, int32_t height,
                 int32_t sx, int32_t sy);
// Zoom about the centre of the destination. factor > 1: the centred (w / f) x (h / f) part of
// the source fills the destination; factor < 1: the whole source is drawn into the centred
// (f x w) x (f x h) rectangle; 1: a copy. Returns the destination rectangle drawn.
platform::Rect ScaleAndCentre(const CBuffer& src, CBuffer& dst, float factor);

}  // namespace nem
