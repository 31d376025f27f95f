// Rectangle accumulators: the union of what was drawn, so only that is presented.
#pragma once

#include <cstdint>

#include "platform/platform.h"

namespace nem {

class Screens;

class CDrawRect {
 public:
  virtual ~CDrawRect() = default;
  // Forgets both rectangles.
  virtual void Reset();
  // Adds a block of width x height drawn at (dest_x, dest_y) from (src_x, src_y): the first call
  // sets both rectangles, later calls grow each to the union. Right and bottom are exclusive.
  virtual void Add(int32_t dest_x, int32_t dest_y, int32_t src_x, int32_t src_y, int32_t width,
                   int32_t height);
  // Copies both rectangles out and resets; false (and nothing copied) when it held none.
  virtual bool Take(platform::Rect& src, platform::Rect& dest);

  bool holds() const { return holds_; }
  const platform::Rect& source() const { return src_; }
  const platform::Rect& destination() const { return dest_; }

 private:
  platform::Rect src_, dest_;
  bool holds_ = false;
};

// Presents its destination rectangle from the presentation source when it goes out of scope.
class CUBitBlt : public CDrawRect {
 public:
  explicit CUBitBlt(Screens& screens) : screens_(screens) {}
  ~CUBitBlt() override;
  CUBitBlt(const CUBitBlt&) = delete;
  CUBitBlt& operator=(const CUBitBlt&) = delete;

 private:
  Screens& screens_;
};

}  // namespace nem
