// 32-bit pixel buffers: owned pixels, or a view of pixels someone else owns (a screen, a decoded
// picture, the pixel data of a file). Pixels are bytes blue, green, red, alpha; rows top down.
#pragma once

#include <cstddef>
#include <cstdint>

#include "core/win_hook.h"

namespace nem {

class RowWorkers;

// The standard 40-byte bitmap information header; the height is stored negative (rows top down).
struct BitmapInfoHeader {
  uint32_t size = 0;
  int32_t width = 0;
  int32_t height = 0;
  uint16_t planes = 0;
  uint16_t bit_count = 0;
  uint32_t compression = 0;
  uint32_t image_size = 0;
  int32_t x_pels_per_meter = 0;
  int32_t y_pels_per_meter = 0;
  uint32_t colors_used = 0;
  uint32_t colors_important = 0;
};
static_assert(sizeof(BitmapInfoHeader) == 40);

class CBuffer : public IWinHook {
 public:
  // Creation modes.
  static constexpr int kWithContext = 0;  // the buffer a drawing context would draw into
  static constexpr int kMemory = 1;       // plain memory
  // Results of Create.
  static constexpr int kOk = 0;
  static constexpr int kNoMemory = 1;
  static constexpr int kNoContext = 3;
  static constexpr int kNoBitmap = 4;

  CBuffer() = default;
  ~CBuffer() override { Release(); }
  CBuffer(const CBuffer&) = delete;
  CBuffer& operator=(const CBuffer&) = delete;
  CBuffer(CBuffer&& other) noexcept { *this = static_cast<CBuffer&&>(other); }
  CBuffer& operator=(CBuffer&& other) noexcept;

  // Buffers see every window message and never act on one.
  intptr_t OnMessage(const platform::Message&) override { return 0; }

  // Fills the header for width x height at `bit_count` bits; stride = row bytes rounded up to 4.
  void SetFormat(int32_t width, int32_t bit_count, int32_t height);
  // Allocates zeroed 32-bit pixels; `mmx` is the processor flag the blits consult (may be null).
  // Mode kWithContext fails with kNoBitmap, kMemory with kNoMemory; kOk on success.
  int Create(int mode, int32_t height, int32_t width, const int* mmx);
  // Views `pixels` (owned elsewhere, rows of Stride() bytes) as a buffer of the given format.
  void Wrap(int32_t width, int32_t bit_count, int32_t height, void* pixels, const int* mmx = nullptr);
  void Wrap(int32_t width, int32_t bit_count, int32_t height, const void* pixels, const int* mmx = nullptr) {
    Wrap(width, bit_count, height, const_cast<void*>(pixels), mmx);
  }
  // Frees what the buffer owns and clears the header; a view just forgets its pixels.
  void Release();

  uint8_t* pixels() { return pixels_; }
  const uint8_t* pixels() const { return pixels_; }
  uint8_t* Row(int32_t y) { return pixels_ + static_cast<ptrdiff_t>(y) * stride_; }
  const uint8_t* Row(int32_t y) const { return pixels_ + static_cast<ptrdiff_t>(y) * stride_; }
  uint32_t* Row32(int32_t y) { return reinterpret_cast<uint32_t*>(Row(y)); }
  const uint32_t* Row32(int32_t y) const { return reinterpret_cast<const uint32_t*>(Row(y)); }
  uint32_t& At(int32_t x, int32_t y) { return Row32(y)[x]; }
  uint32_t At(int32_t x, int32_t y) const { return Row32(y)[x]; }

  int32_t width() const { return header_.width; }
  int32_t height() const { return -header_.height; }
  int32_t stride() const { return stride_; }
  int32_t bytes_per_pixel() const { return bytes_per_pixel_; }
  int32_t depth() const { return depth_; }
  const BitmapInfoHeader& header() const { return header_; }
  bool has_context() const { return has_context_; }
  bool owns_pixels() const { return heap_ != nullptr; }
  bool empty() const { return pixels_ == nullptr; }
  // Whether blends into this buffer may use the two-pixel arithmetic form. Views that were not
  // handed the processor flag follow the processors the program runs on, which all have it.
  bool VectorForm() const { return mmx_ == nullptr || *mmx_ != 0; }
  const int* mmx() const { return mmx_; }
  void set_mmx(const int* mmx) { mmx_ = mmx; }
  // Helper threads that large blits into this buffer share their rows with (null: none).
  RowWorkers* workers() const { return workers_; }
  void set_workers(RowWorkers* workers) { workers_ = workers; }

 private:
  bool has_context_ = false;
  uint8_t* pixels_ = nullptr;
  uint8_t* heap_ = nullptr;
  int32_t depth_ = 32;
  int32_t counters_[2] = {0, 0};
  BitmapInfoHeader header_;
  int32_t stride_ = 0;
  int16_t bytes_per_pixel_ = 0;
  const int* mmx_ = nullptr;
  RowWorkers* workers_ = nullptr;
};

}  // namespace nem
