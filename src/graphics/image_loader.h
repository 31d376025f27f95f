// Picture files by name: name resolution (loose files before the archive), the two shared
// decoding buffers, and the decoders into picture records, system-screen pictures and overlays.
#pragma once

#include <cstdint>
#include <cstdlib>
#include <functional>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "graphics/anim_buffer.h"
#include "graphics/buffer.h"
#include "graphics/image_format.h"
#include "graphics/image_record.h"

namespace nem {

class Graphics;
class CArc;

// Purpose of a picture load: 6 is a transition's rule image, any other value an ordinary picture.
inline constexpr int kPurposeRule = 6;
inline constexpr int kRuleWidth = kRuleImageWidth, kRuleHeight = kRuleImageHeight;
inline constexpr size_t kMaxImageName = 31;

class ImageLoader {
 public:
  explicit ImageLoader(Graphics& g);
  ~ImageLoader();
  ImageLoader(const ImageLoader&) = delete;
  ImageLoader& operator=(const ImageLoader&) = delete;

  // The file buffer and the unpack buffer, kSharedBufferSize bytes each, zero-filled. Pages
  // never touched cost no memory. Idempotent; false when they cannot be had.
  bool AllocateBuffers();
  void FreeBuffers();
  bool buffers_allocated() const { return file_buffer_ != nullptr; }

  // Loads `name` (Shift-JIS, as the script gives it) into `record`. Failures are shown to the
  // player and leave the record as it was; the result tells whether the picture was loaded.
  bool LoadImageByName(ImageRecord& record, std::string_view name, int purpose, CArc& archive,
                       int apply_filter, int expand8);
  // Decodes a whole picture file into `anim` and releases `file_bytes`. 1 on success, 0 when the
  // file is damaged (shown to the player, `anim` unchanged).
  int DecodeToAnimBuffer(AnimBuffer& anim, std::vector<uint8_t>& file_bytes);
  // Decodes a kind 32 or 0xF8 picture into pixels sized to it; other kinds change nothing.
  // 1, or 0 for a damaged file or one larger than the pixels.
  int DecodeRunImage(std::span<const uint8_t> file_bytes, uint32_t* pixels, int32_t width, int32_t height);
  int DecodeRunImage(std::span<const uint8_t> file_bytes, Bitmap32& buffer) {
    return DecodeRunImage(file_bytes, buffer.pixels.data(), buffer.width, buffer.height);
  }
  // Into a 32-bit buffer whose rows are exactly width x 4 bytes.
  int DecodeRunImage(std::span<const uint8_t> file_bytes, CBuffer& buffer) {
    if (buffer.empty() || buffer.bytes_per_pixel() != 4 || buffer.stride() != buffer.width() * 4) return 0;
    return DecodeRunImage(file_bytes, buffer.Row32(0), buffer.width(), buffer.height());
  }
  // The overlay picture "grp\NAME.abm" (loose) or member "NAME.abm"; nullopt when found nowhere,
  // damaged, or when its pixels cannot be allocated (then with a warning), and when NAME leaves
  // the picture folder (then with the message of every refused name).
  std::optional<Bitmap32> LoadOverlayPicture(std::string_view name);
  // Copies the picture file `name` (.abm or .bmp) unchanged into save/bmp. 1 ok, 0 failed.
  int ExportImageFile(std::string_view name, CArc& archive);

  // Applies the current colour filter to a freshly loaded record when the load asks for it. The
  // scene fills it in; by default it does nothing.
  std::function<void(ImageRecord&)> color_filter;

 private:
  struct FreeDeleter {
    void operator()(uint8_t* p) const { std::free(p); }
  };
  enum class ReadStatus { kFound, kMissing, kFailed };
  // Reads the first candidate that exists, loose files first, into the file buffer (a `.cmp`
  // third candidate through the unpack buffer). Messages are shown on failure.
  ReadStatus ReadCandidates(std::string_view name, const std::vector<std::string>& candidates,
                            bool allow_coded, CArc& archive, std::span<const uint8_t>& bytes,
                            std::string* winner);
  ReadStatus ReadLooseInto(const std::string& path, uint8_t* buffer, size_t& size);
  bool FillRecord(ImageRecord& record, const PictureLayout& layout, std::span<const uint8_t> file,
                  int purpose, int expand8, std::string& error);
  void ShowBadPicture(std::string_view name, const std::string& reason);

  Graphics& g_;
  std::unique_ptr<uint8_t, FreeDeleter> file_buffer_;
  std::unique_ptr<uint8_t, FreeDeleter> unpack_buffer_;
};

}  // namespace nem
