// Every picture decoder on arbitrary bytes. The first byte picks the decoder; for the whole-file
// decoders the second byte forces the picture kind, so every kind's reader gets explored.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <span>
#include <vector>

#include "graphics/image_format.h"
#include "resource/huffman.h"

namespace {

constexpr uint8_t kKinds[] = {nem::kKindOpaqueBase, nem::kKindParts, nem::kKindFrames, nem::kKindPlain8,
                              nem::kKindPlain24,    nem::kKindRun32, nem::kKindRun8};

void Check(bool condition) {
  if (!condition) std::abort();
}

void WholeFile(std::span<const uint8_t> file) {
  auto layout = nem::ParsePicture(file);
  auto decoded = nem::DecodePicture(file);
  Check(layout.has_value() == decoded.has_value());
  if (!decoded) return;
  const auto& d = *decoded;
  const size_t pixels = static_cast<size_t>(d.width) * d.height;
  if (d.kind == nem::kKindOpaqueBase || d.kind == nem::kKindFrames)
    Check(d.pixels.size() == pixels * d.frames);
  if (d.kind == nem::kKindParts) Check(d.parts.size() == d.frames + (d.groups > 1 ? d.groups - 1u : 0u));
  if (d.kind == nem::kKindPlain8) {
    // A whole screen: allocated once, not per input.
    static std::vector<uint8_t> plane(nem::kRuleImageWidth * nem::kRuleImageHeight);
    nem::StretchToRule(*layout, file, plane.data());
  }
  // The run decoder into a buffer of the picture's own size. The engine hands it no buffer
  // larger than a shared decoding buffer (a picture of parts may be much larger than its data).
  // It leaves every other kind alone, so only the run kinds get a buffer; the buffer is not
  // cleared first, as the engine's shared buffers are not.
  if (d.kind != nem::kKindRun32 && d.kind != nem::kKindRun8) return;
  if (pixels * 4 > nem::kSharedBufferSize) return;
  const auto buffer = std::make_unique_for_overwrite<uint32_t[]>(pixels);
  (void)nem::DecodeRunPicture(file, buffer.get(), d.width, d.height);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 2) return 0;
  const std::span<const uint8_t> rest(data + 2, size - 2);
  switch (data[0] % 4) {
    case 0: {  // a file as it is
      WholeFile(std::span<const uint8_t>(data + 1, size - 1));
      break;
    }
    case 1: {  // a file of a chosen kind
      std::vector<uint8_t> file(rest.begin(), rest.end());
      if (file.size() > 28) file[28] = kKinds[data[1] % std::size(kKinds)];
      WholeFile(file);
      break;
    }
    case 2: {  // bare alpha-run streams of a small picture
      const size_t pixels = data[1] % 64 + 1;
      auto used = nem::MeasureAlphaRun(rest, pixels * 3);
      if (used) Check(*used <= rest.size());
      std::vector<uint32_t> out(pixels);
      nem::DecodeAlphaRun(rest, out.data(), pixels);
      std::vector<uint8_t> indices(pixels), alpha(pixels), palette(nem::kPaletteBytes, 7);
      nem::DecodePaletteRun(rest, indices.data(), alpha.data(), pixels);
      nem::DecodePaletteRunBgra(rest, palette.data(), out.data(), pixels);
      break;
    }
    default: {  // a .cmp file: unpacked, then decoded
      // A few coded bytes may claim hundreds of megabytes; larger pictures find nothing new.
      auto plain = nem::HuffmanDecodeAll(rest, size_t{1} << 20);
      if (plain) WholeFile(*plain);
      break;
    }
  }
  return 0;
}
