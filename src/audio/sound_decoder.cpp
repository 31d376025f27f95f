/*
 * Turns Ogg Vorbis streams and WAVE files into interleaved 16-bit samples, and reads the time
 * ranges used for lip movement. Opening first closes the previous sound, then sets the format, the
 * loop range and kind_, by which ReadPcm and Seek choose their path. The Vorbis library reaches
 * its bytes through callbacks, over either a loose file or a window into an archive. ReadOgg keeps
 * decoded bytes that did not fit in carry_ for the next call, and counter_ follows the stream
 * position in frames so that reading can stop at the loop end.
 */
#include "audio/sound_decoder.h"

#include <algorithm>
#include <charconv>
#include <cstdio>
#include <cstring>

#include "platform/sjis.h"

namespace nem::audio {

namespace {
constexpr size_t kStagingBytes = 16384;
constexpr size_t kWaveBufferBytes = 64 * 1024;

// The standard callbacks of a loose file, over the platform's file.
size_t FileRead(void* buffer, size_t element, size_t count, void* source) {
  auto* file = static_cast<platform::File*>(source);
  if (element == 0 || count == 0) return 0;
  const int64_t got = file->Read(buffer, element * count);
  // Failure and end of file both come back as 0 elements, and a partial last element is not
  // counted.
  return got <= 0 ? 0 : static_cast<size_t>(got) / element;
}

int FileSeek(void* source, ogg_int64_t offset, int whence) {
  auto* file = static_cast<platform::File*>(source);
  int64_t base = 0;
  if (whence == SEEK_CUR) {
    base = static_cast<int64_t>(file->Tell());
  } else if (whence == SEEK_END) {
    base = static_cast<int64_t>(file->Size());
  } else if (whence != SEEK_SET) {
    return -1;
  }
  const int64_t target = base + offset;
  if (target < 0 || !file->Seek(static_cast<uint64_t>(target))) return -1;
  return 0;
}

int FileClose(void*) {
  return 0;  // the decoder owns the file
}

long FileTell(void* source) {
  return static_cast<long>(static_cast<platform::File*>(source)->Tell());
}

uint32_t Le32(const uint8_t* p) {
  return uint32_t{p[0]} | uint32_t{p[1]} << 8 | uint32_t{p[2]} << 16 | uint32_t{p[3]} << 24;
}
uint16_t Le16(const uint8_t* p) {
  return static_cast<uint16_t>(p[0] | p[1] << 8);
}

// A sample position written in a Vorbis comment; -1 when absent or not a number.
int64_t CommentNumber(vorbis_comment* comments, const char* tag) {
  if (!comments) return -1;
  const char* text = vorbis_comment_query(comments, tag, 0);
  if (!text) return -1;
  int64_t value = -1;
  const char* end = text + std::strlen(text);
  const auto [ptr, ec] = std::from_chars(text, end, value);
  // The whole text must be a number: "12a" stops before the end and gives -1, as do an empty text
  // and a negative value.
  if (ec != std::errc() || ptr != end || value < 0) return -1;
  return value;
}
}  // namespace

// Reads whole elements without passing the end of the member. With size 100, position 90 and
// 4-byte elements, 10 bytes are left, so at most 2 elements are read. The file must already stand
// at start + position, which opening and MemberSeek see to.
size_t MemberRead(void* buffer, size_t element, size_t count, void* source) {
  auto* w = static_cast<MemberWindow*>(source);
  if (element == 0 || count == 0 || !w->file) return 0;
  const uint64_t left = w->position < w->size ? w->size - w->position : 0;
  const size_t whole = static_cast<size_t>(std::min<uint64_t>(count, left / element));
  if (whole == 0) return 0;
  const int64_t got = w->file->Read(buffer, whole * element);
  if (got <= 0) return 0;
  const size_t elements = static_cast<size_t>(got) / element;
  w->position += elements * element;
  // A short read may end inside an element. Position counts whole elements only, so the file is
  // put back to match it.
  if (static_cast<size_t>(got) != elements * element) w->file->Seek(w->start + w->position);
  return elements;
}

int MemberSeek(void* source, ogg_int64_t offset, int whence) {
  auto* w = static_cast<MemberWindow*>(source);
  int64_t base = 0;
  if (whence == SEEK_CUR) {
    base = static_cast<int64_t>(w->position);
  } else if (whence == SEEK_END) {
    base = static_cast<int64_t>(w->size);
  } else if (whence != SEEK_SET) {
    return -1;
  }
  const int64_t target = base + offset;
  // A target equal to the size is allowed, since the library seeks to the end to learn the length.
  // Position changes only once the file has moved, so a failed seek leaves the window's position
  // as it was.
  if (target < 0 || static_cast<uint64_t>(target) > w->size || !w->file) return -1;
  if (!w->file->Seek(w->start + static_cast<uint64_t>(target))) return -1;
  w->position = static_cast<uint64_t>(target);
  return 0;
}

int MemberClose(void*) {
  return 0;  // the window belongs to the decoder
}

long MemberTell(void* source) {
  // Counted from the start of the member, so the library sees the member as a file of its own.
  return static_cast<long>(static_cast<MemberWindow*>(source)->position);
}

SoundDecoder::SoundDecoder(platform::Files& files, SoundReport report)
    : files_(files), report_(std::move(report)) {}

SoundDecoder::~SoundDecoder() {
  Close();
}

void SoundDecoder::Report(std::string_view text) {
  if (report_) report_(Sjis("エラー"), text);
}

bool SoundDecoder::OpenOggMember(std::string_view archive_path, uint64_t offset, uint64_t size) {
  Close();
  window_.file = files_.Open(archive_path, platform::OpenMode::kRead);
  window_.start = offset;
  window_.position = 0;
  window_.size = size;
  // The offset is checked before it is subtracted, so the unsigned difference cannot wrap; adding
  // offset and size instead could overflow.
  if (!window_.file || window_.file->Size() < offset || window_.file->Size() - offset < size ||
      !window_.file->Seek(offset)) {
    window_ = {};
    Report(Sjis("PCMデータのオープンに失敗しました。"));
    return false;
  }
  return OpenOgg(&window_, ov_callbacks{MemberRead, MemberSeek, MemberClose, MemberTell}, true);
}

bool SoundDecoder::OpenOggFile(std::string_view path) {
  Close();
  loose_ = files_.Open(path, platform::OpenMode::kRead);
  if (!loose_) {
    Report(Sjis("PCMデータのオープンに失敗しました。"));
    return false;
  }
  return OpenOgg(loose_.get(), ov_callbacks{FileRead, FileSeek, FileClose, FileTell}, false);
}

bool SoundDecoder::OpenOgg(void* source, ov_callbacks callbacks, bool from_archive) {
  if (ov_open_callbacks(source, &vf_, nullptr, 0, callbacks) < 0) {
    Report(Sjis("PCMデータのオープンに失敗しました。"));
    window_ = {};
    loose_.reset();
    return false;
  }
  // Set only after a successful open, because Close calls ov_clear for this kind alone. From here
  // on a failure can simply call Close.
  kind_ = Kind::kOgg;
  if (!ov_seekable(&vf_)) {
    // A member of an archive that cannot be sought is closed without a word.
    if (!from_archive) Report(Sjis("seekableではありませんでした。"));
    Close();
    return false;
  }
  const vorbis_info* info = ov_info(&vf_, -1);
  if (!info) {
    Report(Sjis("PCM情報が取得できませんでした。"));
    Close();
    return false;
  }
  rate_ = static_cast<int>(info->rate);
  channels_ = info->channels;
  counter_ = 0;
  const int64_t total = ov_pcm_total(&vf_, -1);
  loop_start_ = 0;
  // -1 stands for an unknown end, and ReadOgg then applies no loop limit.
  loop_end_ = total >= 0 ? total : -1;
  vorbis_comment* comments = ov_comment(&vf_, -1);
  const int64_t start = CommentNumber(comments, "LOOPSTART");
  const int64_t length = CommentNumber(comments, "LOOPLENGTH");
  // LOOPLENGTH takes precedence over LOOPEND when a start is given: a start of 1000 and a length
  // of 5000 put the end at 6000.
  const int64_t end = length >= 0 && start >= 0 ? start + length : CommentNumber(comments, "LOOPEND");
  // A loop point that lies outside the stream is ignored: the whole stream loops.
  if (start >= 0 && end > start && (total < 0 || end <= total)) {
    loop_start_ = start;
    loop_end_ = end;
  }
  read_error_reported_ = false;
  staging_.resize(kStagingBytes);
  return true;
}

// Walks the RIFF chunks and accepts only 16-bit PCM in mono or stereo. A file that cannot be
// opened gives false without a report; one with the wrong contents is reported with its reason.
bool SoundDecoder::OpenWave(std::string_view path) {
  Close();
  wave_ = files_.Open(path, platform::OpenMode::kRead);
  if (!wave_) return false;
  const uint64_t file_size = wave_->Size();
  uint8_t head[12];
  auto read_at = [&](uint64_t at, uint8_t* out, size_t n) {
    return wave_->Seek(at) && wave_->Read(out, n) == static_cast<int64_t>(n);
  };
  // The chunk with `id` inside the form, searched from its start: its data offset and size.
  auto find_chunk = [&](const char* id, uint64_t& at, uint64_t& size) {
    // The RIFF size leaves out the first 8 bytes, so a field of 36 means the form ends at 44. It
    // is capped at the real file size. This reads head, so the header check below has to come
    // first.
    const uint64_t form_end = std::min<uint64_t>(file_size, uint64_t{Le32(head + 4)} + 8);
    uint64_t pos = 12;
    uint8_t chunk[8];
    // Positions are 64-bit, so a huge chunk size moves past the end instead of wrapping, and each
    // step advances by at least 8 bytes, so the search ends.
    while (pos + 8 <= form_end && read_at(pos, chunk, 8)) {
      const uint64_t chunk_size = Le32(chunk + 4);
      if (std::memcmp(chunk, id, 4) == 0) {
        at = pos + 8;
        // A chunk that claims more bytes than the form holds is cut to what is there.
        size = std::min(chunk_size, form_end - at);
        return true;
      }
      // A 5-byte chunk at 12 is followed by the next one at 12 + 8 + 5 + 1 = 26.
      pos += 8 + chunk_size + (chunk_size & 1);  // chunks are padded to even sizes
    }
    return false;
  };
  const char* problem = nullptr;
  uint64_t fmt_at = 0, fmt_size = 0;
  uint8_t fmt[18] = {};
  if (!read_at(0, head, 12) || std::memcmp(head, "RIFF", 4) != 0 || std::memcmp(head + 8, "WAVE", 4) != 0) {
    problem = "RIFF WAVE ではありません";
  } else if (!find_chunk("fmt ", fmt_at, fmt_size) || fmt_size < 16 || !read_at(fmt_at, fmt, 16)) {
    problem = "\"fmt \" チャンクがないか短すぎます";
  } else {
    wave_format_.tag = Le16(fmt);
    wave_format_.channels = Le16(fmt + 2);
    wave_format_.rate = Le32(fmt + 4);
    wave_format_.bytes_per_second = Le32(fmt + 8);
    wave_format_.block_align = Le16(fmt + 12);
    wave_format_.bits = Le16(fmt + 14);
    // Tag 1 is plain PCM. Both branches below refuse the file; the check of the extra bytes only
    // decides which reason is given.
    if (wave_format_.tag != 1) {
      // Other formats carry their extra size and that many extra bytes.
      if (fmt_size < 18 || !read_at(fmt_at + 16, fmt + 16, 2) || Le16(fmt + 16) > fmt_size - 18) {
        problem = "\"fmt \" チャンクが壊れています";
      } else {
        wave_format_.extra_size = Le16(fmt + 16);
        problem = "PCM ではありません";
      }
    } else if (wave_format_.bits != 16 || (wave_format_.channels != 1 && wave_format_.channels != 2)) {
      problem = "16 ビットのモノラルかステレオではありません";
    } else if (!find_chunk("data", data_start_, data_size_)) {
      problem = "\"data\" チャンクがありません";
    }
  }
  if (problem) {
    if (report_) {
      report_(Sjis("エラー"), Sjis("WAVEファイル ") + std::string(path) + Sjis(" を再生できません（") +
                                  Sjis(problem) + Sjis("）。"));
    }
    wave_.reset();
    return false;
  }
  // Only whole frames count: 1003 bytes of stereo, at 4 bytes a frame, become 1000.
  data_size_ -= data_size_ % (wave_format_.channels * 2u);
  kind_ = Kind::kWave;
  rate_ = static_cast<int>(wave_format_.rate);
  channels_ = wave_format_.channels;
  loop_start_ = 0;
  loop_end_ = static_cast<int64_t>(data_size_ / (channels_ * 2u));
  io_buffer_.resize(kWaveBufferBytes);
  return Seek(0);
}

void SoundDecoder::Close() {
  // This must come before the window and the file are released, since vf_ still points at them.
  // The close callbacks do nothing; the files are let go by the resets below.
  if (kind_ == Kind::kOgg) {
    if (ov_clear(&vf_) != 0) Report(Sjis("PCMデータのクローズに失敗しました。"));
  }
  vf_ = OggVorbis_File{};
  window_ = {};
  loose_.reset();
  wave_.reset();
  kind_ = Kind::kNone;
  rate_ = channels_ = 0;
  carry_.clear();
  carry_used_ = 0;
  staging_.clear();
  io_buffer_.clear();
  io_used_ = io_filled_ = 0;
  counter_ = 0;
  loop_start_ = 0;
  loop_end_ = -1;
}

void SoundDecoder::SetLoop(int64_t start, int64_t end) {
  loop_start_ = std::max<int64_t>(start, 0);
  // A negative end switches the loop limit off in ReadOgg.
  loop_end_ = end;
}

size_t SoundDecoder::ReadPcm(uint8_t* out, size_t bytes, bool loop) {
  // The loop flag matters to Ogg streams alone; a WAVE file is read to the end of its data.
  if (kind_ == Kind::kOgg) return ReadOgg(out, bytes, loop);
  if (kind_ == Kind::kWave) return ReadWave(out, bytes);
  return 0;
}

size_t SoundDecoder::ReadOgg(uint8_t* out, size_t bytes, bool loop) {
  const size_t frame_bytes = static_cast<size_t>(channels_) * 2;
  bytes -= bytes % frame_bytes;
  size_t done = 0;
  while (done < bytes) {
    // Carried bytes go out first, ahead of the loop check. They were counted in counter_ when
    // decoded, so they are still owed even if counter_ has reached the loop end.
    if (carry_used_ < carry_.size()) {
      const size_t n = std::min(bytes - done, carry_.size() - carry_used_);
      std::memcpy(out + done, carry_.data() + carry_used_, n);
      carry_used_ += n;
      done += n;
      continue;
    }
    if (loop && loop_end_ >= 0 && counter_ >= loop_end_) break;
    int section = 0;
    // The arguments 0, 2 and 1 ask for little-endian, 16-bit, signed samples. The library may
    // return far less than the staging buffer holds, hence the surrounding loop.
    const long got = ov_read(&vf_, reinterpret_cast<char*>(staging_.data()),
                             static_cast<int>(staging_.size()), 0, 2, 1, &section);
    if (got == OV_HOLE) continue;  // a gap in the data: go on with what follows
    if (got <= 0) {
      // Reported once per opened stream, because the refills go on calling after a failure. A
      // result of 0 is the normal end and stays silent.
      if (got < 0 && !read_error_reported_) {
        read_error_reported_ = true;
        Report(Sjis("oggデータの読み込みに失敗しました。"));
      }
      break;
    }
    int64_t frames = got / static_cast<long>(frame_bytes);
    // Frames past the loop end are dropped: with the end at 10,000, counter_ at 9,500 and 1,024
    // frames decoded, 500 are kept. The next pass then stops, and the caller seeks to the loop
    // point.
    if (loop && loop_end_ >= 0 && counter_ + frames > loop_end_) frames = loop_end_ - counter_;
    counter_ += frames;
    const size_t usable = static_cast<size_t>(frames) * frame_bytes;
    const size_t n = std::min(usable, bytes - done);
    std::memcpy(out + done, staging_.data(), n);
    done += n;
    // What did not fit is saved up to the loop cut: with 4,096 usable bytes and room for 1,000,
    // the other 3,096 wait for the next call.
    carry_.assign(staging_.begin() + static_cast<ptrdiff_t>(n),
                  staging_.begin() + static_cast<ptrdiff_t>(usable));
    carry_used_ = 0;
  }
  return done;
}

size_t SoundDecoder::ReadWave(uint8_t* out, size_t bytes) {
  size_t done = 0;
  while (done < bytes && data_left_ > 0) {
    if (io_used_ == io_filled_) {
      // Advance the buffer: the next piece of the data chunk.
      const size_t want = static_cast<size_t>(std::min<uint64_t>(io_buffer_.size(), data_left_));
      const int64_t got = wave_->Read(io_buffer_.data(), want);
      if (got <= 0) {
        data_left_ = 0;  // the file ends early
        break;
      }
      io_used_ = 0;
      io_filled_ = static_cast<size_t>(got);
    }
    const size_t n =
        static_cast<size_t>(std::min<uint64_t>({bytes - done, io_filled_ - io_used_, data_left_}));
    std::memcpy(out + done, io_buffer_.data() + io_used_, n);
    io_used_ += n;
    done += n;
    data_left_ -= n;
  }
  const size_t frame_bytes = static_cast<size_t>(channels_) * 2;
  // A file that breaks off inside a frame leaves a partial one at the end, which is not counted.
  return done - done % frame_bytes;
}

bool SoundDecoder::Seek(int64_t frame) {
  // Carried samples belong to the old position and would be heard after the jump if they stayed.
  carry_.clear();
  carry_used_ = 0;
  counter_ = 0;
  if (kind_ == Kind::kOgg) {
    if (ov_pcm_seek(&vf_, std::max<int64_t>(frame, 0)) != 0) {
      Report(Sjis("oggデータのシークに失敗しました。"));
      return false;
    }
    // counter_ takes the absolute target, because the loop end it is compared with is also counted
    // from the start of the stream.
    counter_ = std::max<int64_t>(frame, 0);
    return true;
  }
  if (kind_ == Kind::kWave) {
    io_used_ = io_filled_ = 0;
    data_left_ = data_size_;
    return wave_->Seek(data_start_);
  }
  return false;
}

// The ranges start at byte 20, each as two little-endian 32-bit numbers, and a pair with all bits
// set ends the list. A 36-byte table without that pair holds two ranges, at 20 and 28. Fewer than
// 20 bytes is a failure, and the old ranges are gone by then.
bool LipSync::Parse(const std::vector<uint8_t>& bytes) {
  ranges_.clear();
  if (bytes.size() < 20) return false;
  for (size_t i = 0; i < kMaxRanges; ++i) {
    const size_t at = 20 + 8 * i;
    if (at + 8 > bytes.size()) break;  // a short file holds the ranges it has
    const Range r{Le32(bytes.data() + at), Le32(bytes.data() + at + 4)};
    if (r.start == 0xFFFFFFFFu && r.end == 0xFFFFFFFFu) break;
    ranges_.push_back(r);
  }
  return true;
}

// True without ranges, after the end of the last one, or strictly inside one. With a single range
// of 100 to 200, the answer is false at 100, true at 150, false at 200 and true from 201 on.
bool LipSync::MouthRests(uint32_t elapsed) const {
  if (ranges_.empty()) return true;
  if (elapsed > ranges_.back().end) return true;
  return std::any_of(ranges_.begin(), ranges_.end(),
                     [elapsed](const Range& r) { return r.start < elapsed && elapsed < r.end; });
}

}  // namespace nem::audio
