#include "platform/headless/png_writer.h"

#include <zlib.h>

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <system_error>
#include <thread>
#include <vector>

namespace nem::platform::headless {

namespace {

// The rows are coded in this many bands, each its own deflate run, so that the bands can be
// compressed side by side. The bytes written depend on this number alone, never on the number
// of processors, so a run writes the same file on every machine.
constexpr int kBands = 8;

void PutBe32(std::vector<uint8_t>& out, uint32_t v) {
  for (int shift = 24; shift >= 0; shift -= 8) out.push_back(static_cast<uint8_t>(v >> shift));
}

void PutChunk(std::vector<uint8_t>& out, const char type[4], const uint8_t* data, size_t size) {
  PutBe32(out, static_cast<uint32_t>(size));
  const size_t start = out.size();
  out.insert(out.end(), type, type + 4);
  out.insert(out.end(), data, data + size);
  PutBe32(out, static_cast<uint32_t>(crc32_z(0, out.data() + start, out.size() - start)));
}

// Raw deflate of `in` at the fastest level, matching runs only (as fast as the general search
// and smaller on filtered game pictures). A band that is not the last ends with a sync flush
// (a non-final block ending on a byte boundary), so the bands joined are one deflate stream.
bool DeflateBand(const uint8_t* in, size_t size, bool last, std::vector<uint8_t>& out) {
  z_stream z{};
  if (deflateInit2(&z, 1, Z_DEFLATED, -15, 8, Z_RLE) != Z_OK) return false;
  out.resize(deflateBound(&z, static_cast<uLong>(size)) + 64);
  z.next_in = const_cast<Bytef*>(in);
  z.avail_in = static_cast<uInt>(size);
  z.next_out = out.data();
  z.avail_out = static_cast<uInt>(out.size());
  const int flush = last ? Z_FINISH : Z_SYNC_FLUSH;
  bool ok = false;
  for (;;) {
    const int result = deflate(&z, flush);
    if (result == Z_STREAM_ERROR) break;
    if (last ? result == Z_STREAM_END : z.avail_in == 0 && z.avail_out > 0) {
      ok = true;
      break;
    }
    if (z.avail_out == 0) {
      const size_t used = out.size();
      out.resize(used * 2);
      z.next_out = out.data() + used;
      z.avail_out = static_cast<uInt>(out.size() - used);
    }
  }
  out.resize(z.total_out);
  deflateEnd(&z);
  return ok;
}

}  // namespace

// Shots are test artefacts, written often and read back by tests and people: the Sub filter on
// every row (cheap, and it turns the flat areas of game pictures into runs of zeros), deflate
// at its fastest level looking for runs only, and the bands compressed on a few threads.
Result<bool> WritePng(const std::string& path, const uint32_t* pixels, int32_t width, int32_t height,
                      int32_t stride, bool with_alpha) {
  if (width <= 0 || height <= 0 || stride < width) return Fail("bad picture size for " + path);
  const size_t channels = with_alpha ? 4 : 3;
  const size_t row_bytes = 1 + static_cast<size_t>(width) * channels;
  std::vector<uint8_t> raw(row_bytes * static_cast<size_t>(height));
  for (int32_t y = 0; y < height; ++y) {
    const uint32_t* src = pixels + static_cast<size_t>(y) * stride;
    uint8_t* out = raw.data() + static_cast<size_t>(y) * row_bytes;
    *out++ = 1;  // Sub: each byte less the same byte of the pixel to its left
    uint8_t left[4] = {0, 0, 0, 0};
    for (int32_t x = 0; x < width; ++x) {
      const uint32_t p = src[x];
      const uint8_t here[4] = {static_cast<uint8_t>(p >> 16), static_cast<uint8_t>(p >> 8),
                               static_cast<uint8_t>(p), static_cast<uint8_t>(p >> 24)};
      for (size_t c = 0; c < channels; ++c) {
        *out++ = static_cast<uint8_t>(here[c] - left[c]);
        left[c] = here[c];
      }
    }
  }

  std::vector<std::vector<uint8_t>> bands(kBands);
  std::atomic<int> next{0};
  std::atomic<bool> failed{false};
  auto work = [&] {
    for (int b; (b = next.fetch_add(1)) < kBands;) {
      const size_t y0 = static_cast<size_t>(height) * b / kBands,
                   y1 = static_cast<size_t>(height) * (b + 1) / kBands;
      if (!DeflateBand(raw.data() + y0 * row_bytes, (y1 - y0) * row_bytes, b == kBands - 1, bands[b]))
        failed = true;
    }
  };
  const int helpers = std::clamp(static_cast<int>(std::thread::hardware_concurrency()), 1, 4) - 1;
  std::vector<std::thread> threads;
  try {
    for (int i = 0; i < helpers; ++i) threads.emplace_back(work);
  } catch (const std::system_error&) {
    // No thread to be had: the bands left are done here.
  }
  work();
  for (std::thread& t : threads) t.join();
  if (failed) return Fail("out of memory writing " + path);

  std::vector<uint8_t> idat = {0x78, 0x01};  // zlib header: deflate, 32 KiB window, fastest
  for (const std::vector<uint8_t>& band : bands) idat.insert(idat.end(), band.begin(), band.end());
  PutBe32(idat, static_cast<uint32_t>(adler32_z(1, raw.data(), raw.size())));
  if (idat.size() > 0x7FFFFFFFu) return Fail("the picture is too large for one PNG chunk: " + path);

  std::vector<uint8_t> file = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
  std::vector<uint8_t> ihdr;
  PutBe32(ihdr, static_cast<uint32_t>(width));
  PutBe32(ihdr, static_cast<uint32_t>(height));
  ihdr.insert(ihdr.end(), {8, static_cast<uint8_t>(with_alpha ? 6 : 2), 0, 0, 0});  // 8 bits, RGB(A)
  PutChunk(file, "IHDR", ihdr.data(), ihdr.size());
  PutChunk(file, "IDAT", idat.data(), idat.size());
  PutChunk(file, "IEND", nullptr, 0);

  FILE* out = std::fopen(path.c_str(), "wb");
  if (!out) return Fail("cannot create " + path);
  const bool written = std::fwrite(file.data(), 1, file.size(), out) == file.size();
  if (std::fclose(out) != 0 || !written) return Fail("cannot write " + path);
  return true;
}

}  // namespace nem::platform::headless
