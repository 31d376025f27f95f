#include "audio/movie_player.h"

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/channel_layout.h>
#include <libavutil/imgutils.h>
#include <libavutil/opt.h>
#include <libswresample/swresample.h>
#include <libswscale/swscale.h>
}

#include <algorithm>
#include <cmath>
#include <cstring>
#include <deque>

#include "platform/sjis.h"

namespace nem {

namespace {

constexpr int kOutRate = 44100;
constexpr int64_t kUsPerSecond = 1000000;
// Sound is decoded this far ahead of the picture, so the mixer never runs dry between passes.
constexpr int64_t kAudioAheadUs = 500000;
// At most this much sound waits for the mixer; older sound is dropped (nobody pulls it).
constexpr size_t kAudioQueueFrames = 2 * kOutRate;
// A gap in the sound track longer than this is filled with silence, an overlap is cut.
constexpr int64_t kAudioSlackUs = 20000;
constexpr int64_t kMaxSilenceUs = 2 * kUsPerSecond;
// Video packets read ahead while looking for sound; beyond this the sound waits.
constexpr size_t kMaxQueuedPackets = 300;
// Work one pass may do before it lets the control calls in again.
constexpr int kPacketsPerPass = 4096;
constexpr int kFramesPerPass = 64;
// Pictures larger than this are refused (the sizes come from the file).
constexpr int kMaxSide = 8192;
constexpr size_t kIoBufferBytes = 64 * 1024;
constexpr int64_t kMaxFrameGapUs = 5 * kUsPerSecond;

std::string AvError(int code) {
  char text[AV_ERROR_MAX_STRING_SIZE] = {};
  av_strerror(code, text, sizeof text);
  return text;
}

int64_t ToUs(int64_t ts, AVRational tb) {
  return av_rescale_q(ts, tb, AVRational{1, static_cast<int>(kUsPerSecond)});
}

// FFmpeg reads the file through the platform's files, so game paths resolve as everywhere else.
int ReadPacket(void* opaque, uint8_t* buffer, int size) {
  auto* file = static_cast<platform::File*>(opaque);
  const int64_t got = file->Read(buffer, static_cast<size_t>(size));
  if (got < 0) return AVERROR(EIO);
  if (got == 0) return AVERROR_EOF;
  return static_cast<int>(got);
}

int64_t SeekFile(void* opaque, int64_t offset, int whence) {
  auto* file = static_cast<platform::File*>(opaque);
  const int64_t size = static_cast<int64_t>(file->Size());
  if (whence & AVSEEK_SIZE) return size;
  int64_t target = 0;
  switch (whence & ~AVSEEK_FORCE) {
    case SEEK_SET:
      target = offset;
      break;
    case SEEK_CUR:
      target = static_cast<int64_t>(file->Tell()) + offset;
      break;
    case SEEK_END:
      target = size + offset;
      break;
    default:
      return AVERROR(EINVAL);
  }
  if (target < 0 || !file->Seek(static_cast<uint64_t>(target))) return AVERROR(EIO);
  return target;
}

}  // namespace

// The file, its demuxer and decoders. Used by the player under its lock only.
class MovieDecoder {
 public:
  ~MovieDecoder() {
    for (AVPacket* p : packets_) av_packet_free(&p);
    av_packet_free(&packet_);
    av_frame_free(&pending_);
    av_frame_free(&current_);
    av_frame_free(&audio_frame_);
    sws_freeContext(sws_);
    swr_free(&swr_);
    avcodec_free_context(&video_);
    avcodec_free_context(&audio_);
    avformat_close_input(&format_);
    if (io_) av_freep(&io_->buffer);
    avio_context_free(&io_);
  }

  // false with the failing call and FFmpeg's reason.
  bool Open(platform::Files& files, std::string_view path, std::string& call, std::string& detail) {
    file_ = files.Open(path, platform::OpenMode::kRead);
    if (!file_) {
      call = "Open( " + std::string(path) + " )";
      detail = "No such file";
      return false;
    }
    auto* buffer = static_cast<uint8_t*>(av_malloc(kIoBufferBytes));
    io_ = buffer ? avio_alloc_context(buffer, kIoBufferBytes, 0, file_.get(), ReadPacket, nullptr, SeekFile)
                 : nullptr;
    format_ = avformat_alloc_context();
    if (!io_ || !format_) {
      if (!io_) av_free(buffer);
      call = "avformat_alloc_context()";
      detail = "out of memory";
      return false;
    }
    format_->pb = io_;
    format_->flags |= AVFMT_FLAG_CUSTOM_IO;
    const std::string name(path);
    int rc = avformat_open_input(&format_, name.c_str(), nullptr, nullptr);
    if (rc < 0) {
      call = "avformat_open_input( " + name + " )";
      detail = AvError(rc);
      return false;
    }
    rc = avformat_find_stream_info(format_, nullptr);
    if (rc < 0) {
      call = "avformat_find_stream_info()";
      detail = AvError(rc);
      return false;
    }
    const AVCodec* codec = nullptr;
    video_index_ = av_find_best_stream(format_, AVMEDIA_TYPE_VIDEO, -1, -1, &codec, 0);
    if (video_index_ < 0) {
      call = "av_find_best_stream( AVMEDIA_TYPE_VIDEO )";
      detail = video_index_ == AVERROR_DECODER_NOT_FOUND ? "no decoder for the video" : "no video stream";
      return false;
    }
    AVStream* vs = format_->streams[video_index_];
    if (vs->codecpar->width <= 0 || vs->codecpar->height <= 0 || vs->codecpar->width > kMaxSide ||
        vs->codecpar->height > kMaxSide) {
      call = "avcodec_parameters_to_context( video )";
      detail = "bad picture size";
      return false;
    }
    if (!OpenCodec(vs, codec, video_, call, detail)) return false;
    width_ = video_->width;
    height_ = video_->height;
    // Frames of a movie just opened or moved in are shown from the first whole picture on.
    video_->flags &= ~AV_CODEC_FLAG_OUTPUT_CORRUPT;
    frame_rate_ = av_guess_frame_rate(format_, vs, nullptr);
    if (frame_rate_.num <= 0 || frame_rate_.den <= 0) frame_rate_ = {30, 1};
    frame_us_ = av_rescale(kUsPerSecond, frame_rate_.den, frame_rate_.num);
    if (frame_us_ <= 0) frame_us_ = kUsPerSecond / 30;
    start_us_ = vs->start_time != AV_NOPTS_VALUE        ? ToUs(vs->start_time, vs->time_base)
                : format_->start_time != AV_NOPTS_VALUE ? format_->start_time
                                                        : 0;
    if (vs->duration > 0 && vs->duration != AV_NOPTS_VALUE) {
      duration_us_ = ToUs(vs->duration, vs->time_base);
    } else if (format_->duration > 0) {
      duration_us_ = format_->duration;
    }

    const AVCodec* acodec = nullptr;
    audio_index_ = av_find_best_stream(format_, AVMEDIA_TYPE_AUDIO, -1, video_index_, &acodec, 0);
    if (audio_index_ < 0) {
      audio_call_ = "av_find_best_stream( AVMEDIA_TYPE_AUDIO )";
      audio_detail_ =
          audio_index_ == AVERROR_DECODER_NOT_FOUND ? "no decoder for the sound" : "no sound track";
    }
    if (audio_index_ >= 0 &&
        OpenCodec(format_->streams[audio_index_], acodec, audio_, audio_call_, audio_detail_)) {
      has_audio_ = true;
    } else {
      audio_index_ = -1;
      avcodec_free_context(&audio_);
    }
    for (unsigned i = 0; i < format_->nb_streams; ++i) {
      if (static_cast<int>(i) != video_index_ && static_cast<int>(i) != audio_index_)
        format_->streams[i]->discard = AVDISCARD_ALL;
    }
    packet_ = av_packet_alloc();
    pending_ = av_frame_alloc();
    current_ = av_frame_alloc();
    audio_frame_ = av_frame_alloc();
    if (!packet_ || !pending_ || !current_ || !audio_frame_ ||
        picture_.Create(CBuffer::kMemory, height_, width_, nullptr) != CBuffer::kOk) {
      call = "av_frame_alloc()";
      detail = "out of memory";
      return false;
    }
    return true;
  }

  int32_t width() const { return width_; }
  int32_t height() const { return height_; }
  bool has_audio() const { return has_audio_; }
  // Why a movie has no sound: the call and FFmpeg's reason.
  const std::string& audio_call() const { return audio_call_; }
  const std::string& audio_detail() const { return audio_detail_; }
  int64_t duration_us() const { return std::max(duration_us_, ended_us_); }
  AVRational frame_rate() const { return frame_rate_; }
  const CBuffer& picture() const { return picture_; }
  // A frame came since the last move.
  bool decoded_any() const { return any_frame_; }

  // Moves the file to `us` from the start; the frames from there come next. Timestamp seeks
  // in some containers land after the target: then it moves further back until the first frame
  // found is not later than the target.
  void SeekTo(int64_t us, CDirectShow& player) {
    for (int64_t back = 0;; back = back == 0 ? kUsPerSecond / 2 : back * 2) {
      const int64_t from = std::max<int64_t>(us - back, 0);
      MoveTo(from, false);
      // Sound before the target is cut as it is decoded.
      audio_next_us_ = us;
      budget_ = kPacketsPerPass;
      if (!NextVideoFrame(player) || pending_us_ <= us) return;
      if (from == 0) {
        // Still too late from the start: back to the first byte of the file, or, where the
        // container cannot do that, the timestamp seek once more.
        if (!MoveTo(0, true)) MoveTo(0, false);
        audio_next_us_ = us;
        return;
      }
    }
  }

  // Positions the demuxer at `us` (or the first byte) and forgets everything decoded.
  bool MoveTo(int64_t us, bool to_first_byte) {
    AVStream* vs = format_->streams[video_index_];
    int rc;
    if (to_first_byte) {
      rc = av_seek_frame(format_, -1, 0, AVSEEK_FLAG_BYTE);
    } else {
      const int64_t ts =
          av_rescale_q(start_us_ + us, AVRational{1, static_cast<int>(kUsPerSecond)}, vs->time_base);
      rc = av_seek_frame(format_, video_index_, ts, AVSEEK_FLAG_BACKWARD);
      if (rc < 0) rc = av_seek_frame(format_, video_index_, ts, AVSEEK_FLAG_BACKWARD | AVSEEK_FLAG_ANY);
    }
    avcodec_flush_buffers(video_);
    if (audio_) avcodec_flush_buffers(audio_);
    if (swr_) swr_init(swr_);
    for (AVPacket* p : packets_) av_packet_free(&p);
    packets_.clear();
    av_frame_unref(pending_);
    have_pending_ = false;
    any_frame_ = false;
    demux_ended_ = video_ended_ = audio_flushed_ = false;
    return rc >= 0;
  }

  // Decodes sound (and queues pictures) until the sound reaches `until_us`.
  void Prefill(int64_t until_us, CDirectShow& player) {
    budget_ = kPacketsPerPass;
    FillAudio(until_us, player);
  }

  // Decodes up to `position_us`; converts the latest frame due into picture() and answers true
  // when it is new. `next_due_us` gets the time of the next frame (-1: none known yet), `ended`
  // whether the movie is over at this position, `more` whether the pass ran out of work budget.
  bool Advance(int64_t position_us, CDirectShow& player, int64_t& next_due_us, bool& ended, bool& more) {
    budget_ = kPacketsPerPass;
    more = false;
    FillAudio(position_us + kAudioAheadUs, player);
    bool fresh = false;
    for (int decoded = 0;; ++decoded) {
      if (!have_pending_ && !NextVideoFrame(player)) break;
      if (pending_us_ > position_us) break;
      if (decoded >= kFramesPerPass) {
        more = true;
        break;
      }
      av_frame_unref(current_);
      av_frame_move_ref(current_, pending_);
      have_pending_ = false;
      fresh = true;
    }
    if (budget_ <= 0) more = true;
    next_due_us = have_pending_ ? pending_us_ : -1;
    if (video_ended_ && !have_pending_) {
      ended_us_ = std::max(ended_us_, last_video_us_ + frame_us_);
      const int64_t end = std::max(ended_us_, has_audio_ ? audio_next_us_ : 0);
      ended = position_us >= end;
      if (!ended) next_due_us = end;
    } else {
      ended = false;
    }
    if (fresh) fresh = Convert();
    return fresh;
  }

  // Reads on until the sound reaches `until_us`, within the pass's budget; at the end of the
  // file the sound decoder gives what it still holds.
  void FillAudio(int64_t until_us, CDirectShow& player) {
    if (!has_audio_) return;
    while (!demux_ended_ && audio_next_us_ < until_us && packets_.size() < kMaxQueuedPackets && budget_ > 0)
      ReadOne(player);
    if (demux_ended_ && !audio_flushed_) {
      audio_flushed_ = true;
      avcodec_send_packet(audio_, nullptr);
      DrainAudio(player);
    }
  }

 private:
  static bool OpenCodec(AVStream* stream, const AVCodec* codec, AVCodecContext*& ctx, std::string& call,
                        std::string& detail) {
    if (!codec) codec = avcodec_find_decoder(stream->codecpar->codec_id);
    if (!codec) {
      call = std::string("avcodec_find_decoder( ") + avcodec_get_name(stream->codecpar->codec_id) + " )";
      detail = "no decoder";
      return false;
    }
    ctx = avcodec_alloc_context3(codec);
    if (!ctx) {
      call = "avcodec_alloc_context3()";
      detail = "out of memory";
      return false;
    }
    int rc = avcodec_parameters_to_context(ctx, stream->codecpar);
    if (rc >= 0) {
      ctx->thread_count = 1;
      ctx->flags |= AV_CODEC_FLAG_BITEXACT;
      ctx->pkt_timebase = stream->time_base;
      rc = avcodec_open2(ctx, codec, nullptr);
    }
    if (rc < 0) {
      call = std::string("avcodec_open2( ") + codec->name + " )";
      detail = AvError(rc);
      return false;
    }
    return true;
  }

  // Reads one packet: sound is decoded at once, pictures wait in the queue.
  void ReadOne(CDirectShow& player) {
    --budget_;
    const int rc = av_read_frame(format_, packet_);
    if (rc < 0) {
      demux_ended_ = true;
      return;
    }
    if (packet_->stream_index == video_index_) {
      AVPacket* copy = av_packet_alloc();
      if (copy) {
        av_packet_move_ref(copy, packet_);
        packets_.push_back(copy);
      }
    } else if (packet_->stream_index == audio_index_) {
      if (avcodec_send_packet(audio_, packet_) >= 0) DrainAudio(player);
    }
    av_packet_unref(packet_);
  }

  // The next decoded picture into pending_; false when none comes (yet).
  bool NextVideoFrame(CDirectShow& player) {
    for (;;) {
      const int rc = avcodec_receive_frame(video_, pending_);
      if (rc == 0) {
        // A frame's own time when its packet had one; else one frame after the one before (the
        // times FFmpeg guesses from decoding times slip by a frame after a seek in program
        // streams that give only some packets a time). The first frame without either takes
        // the guess.
        const AVRational tb = format_->streams[video_index_]->time_base;
        if (pending_->pts != AV_NOPTS_VALUE) {
          pending_us_ = ToUs(pending_->pts, tb) - start_us_;
        } else if (any_frame_) {
          pending_us_ = last_video_us_ + frame_us_;
        } else {
          const int64_t guess = pending_->best_effort_timestamp;
          pending_us_ = guess != AV_NOPTS_VALUE ? ToUs(guess, tb) - start_us_ : 0;
        }
        pending_us_ = std::max<int64_t>(pending_us_, 0);
        // Times that run backwards or leap ahead (a damaged or spliced file) would freeze the
        // picture or rush through it: such a frame follows the one before instead.
        if (any_frame_ && (pending_us_ <= last_video_us_ || pending_us_ > last_video_us_ + kMaxFrameGapUs))
          pending_us_ = last_video_us_ + frame_us_;
        last_video_us_ = pending_us_;
        any_frame_ = true;
        have_pending_ = true;
        return true;
      }
      if (rc == AVERROR_EOF) {
        video_ended_ = true;
        return false;
      }
      if (rc != AVERROR(EAGAIN)) continue;  // a broken frame: the decoder goes on with the next
      if (!packets_.empty()) {
        AVPacket* p = packets_.front();
        packets_.pop_front();
        avcodec_send_packet(video_, p);  // a damaged packet is skipped
        av_packet_free(&p);
        continue;
      }
      if (demux_ended_) {
        if (avcodec_send_packet(video_, nullptr) == AVERROR_EOF) {
          video_ended_ = true;
          return false;
        }
        continue;
      }
      if (budget_ <= 0) return false;
      ReadOne(player);
    }
  }

  void DrainAudio(CDirectShow& player) {
    while (avcodec_receive_frame(audio_, audio_frame_) == 0) {
      AppendAudio(player);
      av_frame_unref(audio_frame_);
    }
  }

  // Resamples one decoded sound frame and queues it at its time: gaps become silence, what lies
  // before the position already reached is cut.
  void AppendAudio(CDirectShow& player) {
    AVFrame* f = audio_frame_;
    if (f->nb_samples <= 0 || f->sample_rate <= 0) return;
    if (!swr_ || f->sample_rate != swr_rate_ || f->format != swr_format_ ||
        av_channel_layout_compare(&f->ch_layout, &swr_layout_) != 0) {
      swr_free(&swr_);
      AVChannelLayout stereo = AV_CHANNEL_LAYOUT_STEREO;
      if (swr_alloc_set_opts2(&swr_, &stereo, AV_SAMPLE_FMT_S16, kOutRate, &f->ch_layout,
                              static_cast<AVSampleFormat>(f->format), f->sample_rate, 0, nullptr) < 0 ||
          swr_init(swr_) < 0) {
        swr_free(&swr_);
        return;
      }
      swr_rate_ = f->sample_rate;
      swr_format_ = f->format;
      av_channel_layout_uninit(&swr_layout_);
      av_channel_layout_copy(&swr_layout_, &f->ch_layout);
    }
    const int capacity = swr_get_out_samples(swr_, f->nb_samples);
    if (capacity <= 0) return;
    converted_.resize(static_cast<size_t>(capacity) * 2);
    uint8_t* out[1] = {reinterpret_cast<uint8_t*>(converted_.data())};
    const int n =
        swr_convert(swr_, out, capacity, const_cast<const uint8_t**>(f->extended_data), f->nb_samples);
    if (n <= 0) return;
    size_t skip = 0;
    if (f->pts != AV_NOPTS_VALUE) {
      const int64_t at = ToUs(f->pts, format_->streams[audio_index_]->time_base) - start_us_;
      if (at > audio_next_us_ + kAudioSlackUs) {
        const int64_t gap = std::min(at - audio_next_us_, kMaxSilenceUs);
        const size_t frames = static_cast<size_t>(gap * kOutRate / kUsPerSecond);
        player.QueueAudio(nullptr, frames);
        audio_next_us_ += static_cast<int64_t>(frames) * kUsPerSecond / kOutRate;
      } else if (at < audio_next_us_ - kAudioSlackUs) {
        skip = std::min(static_cast<size_t>((audio_next_us_ - at) * kOutRate / kUsPerSecond),
                        static_cast<size_t>(n));
      }
    }
    const size_t kept = static_cast<size_t>(n) - skip;
    player.QueueAudio(converted_.data() + skip * 2, kept);
    audio_next_us_ += static_cast<int64_t>(kept) * kUsPerSecond / kOutRate;
  }

  bool Convert() {
    if (current_->width != width_ || current_->height != height_) return false;
    sws_ = sws_getCachedContext(sws_, width_, height_, static_cast<AVPixelFormat>(current_->format), width_,
                                height_, AV_PIX_FMT_BGRA, SWS_BILINEAR, nullptr, nullptr, nullptr);
    if (!sws_) return false;
    uint8_t* dst[4] = {picture_.pixels(), nullptr, nullptr, nullptr};
    int dst_stride[4] = {picture_.stride(), 0, 0, 0};
    return sws_scale(sws_, current_->data, current_->linesize, 0, height_, dst, dst_stride) == height_;
  }

  std::unique_ptr<platform::File> file_;
  AVIOContext* io_ = nullptr;
  AVFormatContext* format_ = nullptr;
  AVCodecContext* video_ = nullptr;
  AVCodecContext* audio_ = nullptr;
  int video_index_ = -1, audio_index_ = -1;
  int32_t width_ = 0, height_ = 0;
  bool has_audio_ = false;
  std::string audio_call_, audio_detail_;
  AVRational frame_rate_{30, 1};
  int64_t frame_us_ = kUsPerSecond / 30;
  int64_t start_us_ = 0;
  int64_t duration_us_ = 0;
  int64_t ended_us_ = 0;  // the end of the picture, once the decoder got there

  AVPacket* packet_ = nullptr;
  std::deque<AVPacket*> packets_;
  AVFrame* pending_ = nullptr;  // decoded, not yet due
  AVFrame* current_ = nullptr;  // the frame due last
  bool have_pending_ = false;
  int64_t pending_us_ = 0;
  int64_t last_video_us_ = 0;
  bool any_frame_ = false;
  bool demux_ended_ = false, video_ended_ = false, audio_flushed_ = false;
  int budget_ = 0;

  AVFrame* audio_frame_ = nullptr;
  SwrContext* swr_ = nullptr;
  int swr_rate_ = 0, swr_format_ = -1;
  AVChannelLayout swr_layout_{};
  std::vector<int16_t> converted_;
  int64_t audio_next_us_ = 0;  // the time of the next sound frame queued

  SwsContext* sws_ = nullptr;
  CBuffer picture_;
};

// ---------------------------------------------------------------------------------------------

void CMovieScreenSink::OnMovieFrame(const CBuffer& frame, platform::Point at) {
  if (screen_.empty() || frame.empty()) return;
  const int32_t left = std::max(at.x, 0), top = std::max(at.y, 0);
  const int32_t right = std::min(at.x + frame.width(), screen_.width());
  const int32_t bottom = std::min(at.y + frame.height(), screen_.height());
  if (right <= left || bottom <= top) return;
  const size_t bytes = static_cast<size_t>(right - left) * 4;
  for (int32_t y = top; y < bottom; ++y)
    std::memcpy(screen_.Row32(y) + left, frame.Row32(y - at.y) + (left - at.x), bytes);
  ++frames_;
  if (present_) present_(platform::Rect{left, top, right, bottom});
}

// ---------------------------------------------------------------------------------------------

namespace {
class Section {
 public:
  explicit Section(CCriticalSection& s) : s_(s) { s_.Lock(); }
  ~Section() { s_.Unlock(); }
  Section(const Section&) = delete;
  Section& operator=(const Section&) = delete;

 private:
  CCriticalSection& s_;
};
}  // namespace

CDirectShow::CDirectShow(platform::Platform& platform, IMovieSink* sink, MessageFn message)
    : CThread(platform.threads()),
      platform_(platform),
      sink_(sink),
      message_(std::move(message)),
      wake_(platform.threads().CreateEvent(false, false)) {
  // FFmpeg's own notes about damaged files would only repeat on standard error what the warning
  // box says, or report what the player repairs (a seek landing mid-frame).
  av_log_set_level(AV_LOG_FATAL);
}

CDirectShow::~CDirectShow() {
  Stop();
  decoder_.reset();
}

void CDirectShow::Stop() {
  stopping_ = true;
  if (wake_) wake_->Set();
  CThread::Stop();
  stopping_ = false;
}

void CDirectShow::Wake() {
  if (wake_) wake_->Set();
}

void CDirectShow::Run() {
  platform::Clock& clock = platform_.clock();
  while (!stopping_ && !StopRequested()) {
    uint32_t wait = platform::kInfinite;
    if (!suspended_) {
      const uint32_t begun = clock.TimeGetTime();
      {
        Section lock(section());
        busy_ = 1;
        if (run_ == 1 && app_state_ != 4) wait = Pass();
        busy_ = 0;
      }
      if (wait != platform::kInfinite) {
        const uint32_t spent = clock.TimeGetTime() - begun;
        wait = std::min(wait, spent >= kPassMs ? 0 : kPassMs - spent);
      }
    }
    if (stopping_ || StopRequested()) break;
    wake_->Wait(wait);
  }
}

int64_t CDirectShow::PositionUs() {
  if (!playing_) return base_us_;
  const uint32_t now = platform_.clock().TimeGetTime();
  return base_us_ + static_cast<int64_t>(static_cast<uint32_t>(now - start_tick_)) * 1000;
}

uint32_t CDirectShow::Pass() {
  if (!decoder_ || (!playing_ && !show_now_)) return platform::kInfinite;
  show_now_ = false;
  const int64_t position = PositionUs();
  int64_t next_due = -1;
  bool ended = false, more = false;
  if (decoder_->Advance(position, *this, next_due, ended, more) && sink_)
    sink_->OnMovieFrame(decoder_->picture(), platform::Point{x_, y_});
  // Out of budget: go on after the shortest wait, which lets the other threads (and, headless,
  // the clock) move.
  if (more) return 1;
  if (!playing_) return platform::kInfinite;
  if (ended) {
    // A movie that gave no frame at all is not started again.
    if (loop_ && decoder_->decoded_any()) {
      decoder_->SeekTo(0, *this);
      base_us_ = 0;
      start_tick_ = platform_.clock().TimeGetTime();
      return Pass();  // the first frame at once (the end is at least a frame away)
    }
    // The end of a movie that does not loop: the player stops and keeps the pause mark, which
    // the movie screen reads as the end.
    base_us_ = position;
    playing_ = false;
    paused_ = true;
    ended_ = true;
    std::lock_guard audio(audio_mutex_);
    audio_live_ = false;
    return platform::kInfinite;
  }
  uint32_t wait = kPassMs;
  if (next_due >= 0) {
    const int64_t until = (next_due - position + 999) / 1000;
    wait = static_cast<uint32_t>(std::clamp<int64_t>(until, 1, kPassMs));
  }
  return wait;
}

void CDirectShow::Report(std::string_view call, std::string_view detail) {
  if (!message_) return;
  std::string text = Sjis("ムービーの初期化エラーです。\n");
  text += call;
  if (!detail.empty()) {
    text += ": ";
    text += detail;
  }
  text += Sjis("\nドライバを最新の物に更新してください。");
  message_("NEM", text);
}

int CDirectShow::Open(std::string_view path) {
  Close();
  if (!sink_) {
    if (message_)
      message_("NEM", Sjis("DirectDrawオブジェクト作成に失敗しています。\nムービー再生を中止します。"));
    return -1;
  }
  auto decoder = std::make_unique<MovieDecoder>();
  std::string call, detail;
  if (!decoder->Open(platform_.files(), path, call, detail)) {
    Report(call, detail);
    return -1;
  }
  if (!decoder->has_audio()) Report(decoder->audio_call(), decoder->audio_detail());
  Section lock(section());
  width_ = decoder->width();
  height_ = decoder->height();
  has_audio_ = decoder->has_audio();
  decoder_ = std::move(decoder);
  playing_ = paused_ = ended_ = show_now_ = false;
  base_us_ = 0;
  return 0;
}

void CDirectShow::Close() {
  Section lock(section());
  {
    std::lock_guard audio(audio_mutex_);
    audio_live_ = false;
  }
  ClearAudio();
  decoder_.reset();
  playing_ = paused_ = ended_ = show_now_ = false;
  base_us_ = 0;
  width_ = height_ = 0;
  has_audio_ = false;
}

int CDirectShow::Play() {
  Section lock(section());
  if (!decoder_) return -1;
  ClearAudio();
  decoder_->SeekTo(0, *this);
  decoder_->Prefill(kAudioAheadUs, *this);
  base_us_ = 0;
  start_tick_ = platform_.clock().TimeGetTime();
  playing_ = true;
  paused_ = ended_ = false;
  ApplyGain();
  {
    std::lock_guard audio(audio_mutex_);
    audio_live_ = true;
  }
  Wake();
  return 0;
}

int CDirectShow::Pause() {
  Section lock(section());
  if (!decoder_ || !playing_) return -1;
  base_us_ = PositionUs();
  playing_ = false;
  paused_ = true;
  std::lock_guard audio(audio_mutex_);
  audio_live_ = false;
  return 0;
}

int CDirectShow::Resume() {
  Section lock(section());
  if (!paused_) return -1;
  paused_ = false;
  if (!decoder_ || playing_) return 0;
  // At the end of the movie this runs on from the end: the next pass finds the end again.
  ended_ = false;
  start_tick_ = platform_.clock().TimeGetTime();
  playing_ = true;
  {
    std::lock_guard audio(audio_mutex_);
    audio_live_ = true;
  }
  Wake();
  return 0;
}

void CDirectShow::Halt() {
  Pause();
  Section lock(section());
  if (decoder_) {
    run_ = 1;
    ResumeThread();
  }
}

int CDirectShow::Paused() {
  Section lock(section());
  return paused_ ? 1 : 0;
}

bool CDirectShow::Ended() {
  Section lock(section());
  return ended_;
}

int CDirectShow::Running() {
  Section lock(section());
  return decoder_ && playing_ ? 1 : 0;
}

int CDirectShow::SetLoop(int loop) {
  Section lock(section());
  const bool want = loop != 0;
  const int already = loop_ == want ? 1 : 0;
  loop_ = want;
  return already;
}

int32_t CDirectShow::GetPositionMs() {
  Section lock(section());
  return decoder_ ? static_cast<int32_t>(PositionUs() / 1000) : 0;
}

int32_t CDirectShow::GetPositionFrames() {
  Section lock(section());
  if (!decoder_) return 0;
  const AVRational rate = decoder_->frame_rate();
  return static_cast<int32_t>(
      av_rescale_rnd(PositionUs(), rate.num, int64_t{rate.den} * kUsPerSecond, AV_ROUND_DOWN));
}

int32_t CDirectShow::DurationMs() {
  Section lock(section());
  return decoder_ ? static_cast<int32_t>(decoder_->duration_us() / 1000) : 0;
}

int CDirectShow::Seek(int32_t ms) {
  Section lock(section());
  if (!decoder_) return -1;
  const int64_t duration = decoder_->duration_us();
  int64_t target = std::max<int64_t>(ms, 0) * 1000;
  if (duration > 0) target = std::min(target, duration);
  ClearAudio();
  decoder_->SeekTo(target, *this);
  decoder_->Prefill(target + kAudioAheadUs, *this);
  base_us_ = target;
  start_tick_ = platform_.clock().TimeGetTime();
  if (ended_) {
    // Moving back into a movie that ended leaves it paused there.
    ended_ = false;
  }
  show_now_ = true;
  Wake();
  return 0;
}

int CDirectShow::AttenuationToVolume(int attenuation) {
  const int a = std::clamp(attenuation, 0, 100);
  return a == 100 ? kVolumeSilent : -(a * a) / 2;
}

int32_t CDirectShow::VolumeGain(int volume) {
  if (volume <= kVolumeSilent) return 0;
  if (volume >= 0) return 1 << 15;
  return static_cast<int32_t>(std::lround(std::pow(10.0, volume / 2000.0) * (1 << 15)));
}

void CDirectShow::ApplyGain() {
  const int32_t gain = music_on_ ? VolumeGain(AttenuationToVolume(attenuation_)) : 0;
  std::lock_guard audio(audio_mutex_);
  gain_ = gain;
}

void CDirectShow::SetVolume(int attenuation) {
  Section lock(section());
  attenuation_ = std::clamp(attenuation, 0, 100);
  ApplyGain();
}

void CDirectShow::SetMusicSwitch(bool on) {
  Section lock(section());
  music_on_ = on;
  ApplyGain();
}

void CDirectShow::SetPosition(int32_t x, int32_t y) {
  Section lock(section());
  x_ = x;
  y_ = y;
}

platform::Rect CDirectShow::MovieRect() const {
  return platform::Rect{x_, y_, x_ + width_, y_ + height_};
}

void CDirectShow::SetRunFlag(int run) {
  run_ = run;
  if (run == 1) Wake();
}

void CDirectShow::SuspendThread() {
  suspended_ = true;
}

void CDirectShow::ResumeThread() {
  suspended_ = false;
  Wake();
}

void CDirectShow::SetAppState(int state) {
  app_state_ = state;
  Wake();
}

// ---- sound ----------------------------------------------------------------------------------

void CDirectShow::ClearAudio() {
  std::lock_guard audio(audio_mutex_);
  audio_.clear();
  audio_read_ = 0;
}

void CDirectShow::QueueAudio(const int16_t* stereo, size_t frames) {
  if (frames == 0) return;
  std::lock_guard audio(audio_mutex_);
  if (audio_read_ > 0 && audio_read_ * 2 >= audio_.size()) {
    audio_.erase(audio_.begin(), audio_.begin() + static_cast<ptrdiff_t>(audio_read_));
    audio_read_ = 0;
  }
  if (stereo) {
    audio_.insert(audio_.end(), stereo, stereo + frames * 2);
  } else {
    audio_.resize(audio_.size() + frames * 2, 0);
  }
  const size_t queued = (audio_.size() - audio_read_) / 2;
  if (queued > kAudioQueueFrames) audio_read_ += (queued - kAudioQueueFrames) * 2;
}

template <typename Sample>
size_t CDirectShow::MixInto(Sample* stereo, size_t frames) {
  std::lock_guard audio(audio_mutex_);
  if (!audio_live_ || stereo == nullptr) return 0;
  const size_t n = std::min(frames, (audio_.size() - audio_read_) / 2);
  const int16_t* in = audio_.data() + audio_read_;
  audio_read_ += n * 2;
  if (gain_ == 0) return 0;
  for (size_t i = 0; i < n * 2; ++i) {
    const int32_t v = (in[i] * gain_ + (1 << 14)) >> 15;
    if constexpr (sizeof(Sample) == 2) {
      stereo[i] = static_cast<int16_t>(std::clamp<int32_t>(stereo[i] + v, -32768, 32767));
    } else {
      stereo[i] += v;
    }
  }
  return n;
}

size_t CDirectShow::MixAudio(int16_t* stereo, size_t frames) {
  return MixInto(stereo, frames);
}

size_t CDirectShow::MixAudio(int32_t* stereo, size_t frames) {
  return MixInto(stereo, frames);
}

}  // namespace nem
