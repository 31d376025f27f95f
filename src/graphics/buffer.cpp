/*
 * Manages the pixel memory behind a picture together with the bitmap header and row stride that
 * describe it. Pixels are either a zeroed block the buffer owns, recorded in heap_, or memory of
 * the caller that it merely points at, with heap_ left null. Create, Wrap and move assignment each
 * release the previous contents first, so a buffer can be reused freely.
 */
#include "graphics/buffer.h"

#include <cstdlib>
#include <cstring>
#include <new>

namespace nem {

namespace {
// Owned pixels start on a 64-byte boundary so every row of a 1280-wide buffer is cache-line
// aligned for the vector blits.
constexpr size_t kAlign = 64;
// Larger buffers than this are refused rather than risking size arithmetic overflow.
constexpr int64_t kMaxBytes = int64_t{1} << 31;
}  // namespace

CBuffer& CBuffer::operator=(CBuffer&& other) noexcept {
  if (this == &other) return *this;
  // The own block must go before heap_ is overwritten, or it would leak. The self-assignment test
  // above keeps this from freeing the very block being moved.
  Release();
  has_context_ = other.has_context_;
  pixels_ = other.pixels_;
  heap_ = other.heap_;
  depth_ = other.depth_;
  counters_[0] = other.counters_[0];
  counters_[1] = other.counters_[1];
  header_ = other.header_;
  stride_ = other.stride_;
  bytes_per_pixel_ = other.bytes_per_pixel_;
  mmx_ = other.mmx_;
  workers_ = other.workers_;
  // Clearing the source's heap_ leaves one owner, so the block is not freed twice.
  other.heap_ = nullptr;
  other.pixels_ = nullptr;
  other.has_context_ = false;
  other.header_ = {};
  other.stride_ = 0;
  other.bytes_per_pixel_ = 0;
  return *this;
}

void CBuffer::SetFormat(int32_t width, int32_t bit_count, int32_t height) {
  if (height < 0) height = -height;
  header_ = {};
  header_.size = sizeof(BitmapInfoHeader);
  header_.width = width;
  // A negative height in a bitmap header means the rows run from top to bottom. The sign of the
  // argument is dropped first, so either sign gives the same layout.
  header_.height = -height;
  header_.planes = 1;
  header_.bit_count = static_cast<uint16_t>(bit_count);
  header_.compression = 0;
  bytes_per_pixel_ = static_cast<int16_t>(bit_count / 8);
  header_.image_size = static_cast<uint32_t>(int64_t{width} * bytes_per_pixel_ * height);
  // Rows are padded to a multiple of 4 bytes: 5 pixels of 24 bits take 15 bytes and get a stride
  // of 16.
  stride_ = static_cast<int32_t>((int64_t{width} * bit_count / 8 + 3) & ~int64_t{3});
}

// Height comes before width here, unlike in SetFormat and Wrap. The old pixels are gone even when
// the call fails, and the failure code depends on the mode.
int CBuffer::Create(int mode, int32_t height, int32_t width, const int* mmx) {
  Release();
  const int failure = mode == kWithContext ? kNoBitmap : kNoMemory;
  if (width < 0 || height < 0 || int64_t{width} * height * 4 > kMaxBytes) return failure;
  SetFormat(width, 32, height);
  // 16 spare bytes are added, then the size is rounded up to 64: 10 x 10 pixels need 400 bytes and
  // get 448.
  const size_t bytes = (static_cast<size_t>(width) * height * 4 + 16 + kAlign - 1) / kAlign * kAlign;
  auto* block = static_cast<uint8_t*>(::operator new (bytes, std::align_val_t{kAlign}, std::nothrow));
  if (block == nullptr) {
    // SetFormat has already run, so its values are undone to leave an empty buffer.
    header_ = {};
    stride_ = 0;
    bytes_per_pixel_ = 0;
    return failure;
  }
  std::memset(block, 0, bytes);
  heap_ = block;
  pixels_ = block;
  has_context_ = mode == kWithContext;
  counters_[0] = counters_[1] = 0;
  mmx_ = mmx;
  return kOk;
}

// The caller keeps ownership and must keep the pixels alive while the buffer uses them. They must
// not lie in this buffer's own block, which is freed first.
void CBuffer::Wrap(int32_t width, int32_t bit_count, int32_t height, void* pixels, const int* mmx) {
  Release();
  SetFormat(width, bit_count, height);
  pixels_ = static_cast<uint8_t*>(pixels);
  mmx_ = mmx;
}

void CBuffer::Release() {
  // The alignment has to match the one used in Create. Wrapped pixels are only forgotten, and a
  // second call finds null and frees nothing.
  if (heap_ != nullptr) ::operator delete (heap_, std::align_val_t{kAlign});
  heap_ = nullptr;
  pixels_ = nullptr;
  has_context_ = false;
  header_ = {};
  stride_ = 0;
  bytes_per_pixel_ = 0;
}

}  // namespace nem
