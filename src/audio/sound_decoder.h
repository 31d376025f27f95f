// The decoder of one sound channel: an Ogg Vorbis stream (from a loose file, or straight out of
// an archive member through a window on the archive file) or a RIFF WAVE file, delivering 16-bit
// little-endian PCM with the music's loop point.
#pragma once

#include <vorbis/vorbisfile.h>

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/platform.h"

namespace nem::audio {

// Shows a message: caption and text in Shift-JIS.
using SoundReport = std::function<void(std::string_view caption, std::string_view text)>;

// A window of an open file: bytes [start, start + size) read as a file of their own. Reads never
// go past the window; seeks are relative to its start.
struct MemberWindow {
  std::unique_ptr<platform::File> file;
  uint64_t start = 0;
  uint64_t position = 0;  // bytes read so far, relative to start
  uint64_t size = 0;
};

// The archive read callbacks over a member window, for libvorbisfile (whole elements only).
size_t MemberRead(void* buffer, size_t element, size_t count, void* window);
int MemberSeek(void* window, ogg_int64_t offset, int whence);
int MemberClose(void* window);
long MemberTell(void* window);

// The format record of a WAVE file.
struct WaveFormat {
  uint16_t tag = 0, channels = 0;
  uint32_t rate = 0, bytes_per_second = 0;
  uint16_t block_align = 0, bits = 0, extra_size = 0;
};

class SoundDecoder {
 public:
  enum class Kind { kNone, kOgg, kWave };

  SoundDecoder(platform::Files& files, SoundReport report);
  ~SoundDecoder();
  SoundDecoder(const SoundDecoder&) = delete;
  SoundDecoder& operator=(const SoundDecoder&) = delete;

  // Ogg Vorbis from bytes [offset, offset + size) of the archive file `archive_path`. The window
  // has a file handle of its own, so channels reading one archive never disturb each other.
  bool OpenOggMember(std::string_view archive_path, uint64_t offset, uint64_t size);
  bool OpenOggFile(std::string_view path);
  bool OpenWave(std::string_view path);
  void Close();

  Kind kind() const { return kind_; }
  bool is_open() const { return kind_ != Kind::kNone; }
  int rate() const { return rate_; }
  int channels() const { return channels_; }
  // Sample positions of the loop: from the Vorbis comments LOOPSTART and LOOPLENGTH or LOOPEND,
  // else 0 and the end of the stream (-1 while unknown).
  int64_t loop_start() const { return loop_start_; }
  int64_t loop_end() const { return loop_end_; }
  void SetLoop(int64_t start, int64_t end);
  const WaveFormat& wave_format() const { return wave_format_; }

  // Up to `bytes` bytes of PCM (whole frames). With `loop` the read ends exactly at the loop end.
  // Fewer bytes only at the end of the data (or the loop).
  size_t ReadPcm(uint8_t* out, size_t bytes, bool loop);
  // Back to `frame` (an Ogg stream; a WAVE file goes back to the start of its data).
  bool Seek(int64_t frame);

 private:
  bool OpenOgg(void* source, ov_callbacks callbacks, bool from_archive);
  size_t ReadOgg(uint8_t* out, size_t bytes, bool loop);
  size_t ReadWave(uint8_t* out, size_t bytes);
  void Report(std::string_view text);

  platform::Files& files_;
  SoundReport report_;
  Kind kind_ = Kind::kNone;
  int rate_ = 0, channels_ = 0;
  // Ogg
  OggVorbis_File vf_{};
  MemberWindow window_;
  std::unique_ptr<platform::File> loose_;
  int64_t counter_ = 0;  // frames decoded since the start or the last seek
  int64_t loop_start_ = 0, loop_end_ = -1;
  std::vector<uint8_t> carry_;  // decoded bytes that did not fit the last read
  size_t carry_used_ = 0;
  std::vector<uint8_t> staging_;
  bool read_error_reported_ = false;
  // WAVE
  std::unique_ptr<platform::File> wave_;
  WaveFormat wave_format_;
  uint64_t data_start_ = 0, data_size_ = 0, data_left_ = 0;
  std::vector<uint8_t> io_buffer_;
  size_t io_used_ = 0, io_filled_ = 0;
};

// The lip-sync data of a voice (".cog"): up to 16 ranges of milliseconds from the start of the
// voice in which the mouth rests.
class LipSync {
 public:
  static constexpr size_t kMaxRanges = 16;
  struct Range {
    uint32_t start = 0, end = 0;
  };

  // false when the bytes cannot hold the data (shorter than the 20-byte lead).
  bool Parse(const std::vector<uint8_t>& bytes);
  void Clear() { ranges_.clear(); }
  const std::vector<Range>& ranges() const { return ranges_; }
  // Whether the mouth rests `elapsed` ms after the voice started: inside a range, or beyond the
  // end of the last one.
  bool MouthRests(uint32_t elapsed) const;

 private:
  std::vector<Range> ranges_;
};

}  // namespace nem::audio
