/*
 * Encodes a short test movie from a recipe and matches decoded pixels back to its colours.
 * WriteTestMovie opens one encoder per stream, writes the header, then feeds painted pictures and
 * tone blocks in time order through Flush, which moves finished packets into the container. An Out
 * holds a stream's encoder, its single reused frame and its position. Errors travel as strings,
 * where empty means success; the first one ends the work but not the clean-up.
 */
#include "test_movie.h"

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/channel_layout.h>
#include <libavutil/opt.h>
}

#include <algorithm>
#include <cmath>
#include <limits>
#include <numbers>

namespace nem::test {

std::vector<Rgb> DistinctColours() {
  return {{200, 30, 30},  {30, 200, 30},   {30, 30, 200}, {200, 200, 30},  {30, 200, 200},
          {200, 30, 200}, {235, 235, 235}, {20, 20, 20},  {128, 128, 128}, {230, 120, 20}};
}

// Picks the smallest squared RGB distance; the top byte, alpha, is ignored. An empty list gives
// -1.
int NearestColour(uint32_t bgra, const std::vector<Rgb>& colours) {
  const int b = bgra & 0xFF, g = (bgra >> 8) & 0xFF, r = (bgra >> 16) & 0xFF;
  int best = -1, best_d = std::numeric_limits<int>::max();
  for (size_t i = 0; i < colours.size(); ++i) {
    const int d = (r - colours[i].r) * (r - colours[i].r) + (g - colours[i].g) * (g - colours[i].g) +
                  (b - colours[i].b) * (b - colours[i].b);
    // Strictly less, so of two equally near colours the lower index wins.
    if (d < best_d) {
      best_d = d;
      best = static_cast<int>(i);
    }
  }
  return best;
}

namespace {

struct Out {
  AVStream* stream = nullptr;
  AVCodecContext* codec = nullptr;
  AVFrame* frame = nullptr;
  // Position in codec time base units: pictures for video, samples per channel for audio.
  int64_t next = 0;
};

// Sends one frame, then takes out whatever packets are ready, possibly none. A null frame starts
// the encoder's draining, after which it accepts no more frames.
std::string Flush(AVFormatContext* fmt, Out& s, AVFrame* frame) {
  if (avcodec_send_frame(s.codec, frame) < 0) return "send frame";
  AVPacket* packet = av_packet_alloc();
  int rc;
  while ((rc = avcodec_receive_packet(s.codec, packet)) == 0) {
    // Writing the header may have changed the stream's time base, so encoder ticks can't be
    // written as they are.
    av_packet_rescale_ts(packet, s.codec->time_base, s.stream->time_base);
    packet->stream_index = s.stream->index;
    // Takes over the packet's data and leaves the packet blank, ready for the next round.
    if (av_interleaved_write_frame(fmt, packet) < 0) {
      av_packet_free(&packet);
      return "write packet";
    }
  }
  av_packet_free(&packet);
  // EAGAIN means the encoder wants another frame, EOF that draining is complete; both are normal
  // ends.
  return rc == AVERROR(EAGAIN) || rc == AVERROR_EOF ? "" : "receive packet";
}

// Must run before the header is written, which needs the streams and their codec parameters.
std::string OpenOut(AVFormatContext* fmt, Out& s, AVCodecID id, const TestMovieRecipe& recipe, bool video) {
  const AVCodec* codec = avcodec_find_encoder(id);
  if (!codec) return std::string("no encoder ") + avcodec_get_name(id);
  s.stream = avformat_new_stream(fmt, nullptr);
  s.codec = avcodec_alloc_context3(codec);
  s.codec->thread_count = 1;
  s.codec->flags |= AV_CODEC_FLAG_BITEXACT;
  if (video) {
    s.codec->width = recipe.width;
    s.codec->height = recipe.height;
    s.codec->time_base = {1, recipe.fps};
    s.codec->framerate = {recipe.fps, 1};
    s.codec->pix_fmt = AV_PIX_FMT_YUV420P;
    s.codec->gop_size = recipe.gop;
    s.codec->max_b_frames = 0;
    s.codec->flags |= AV_CODEC_FLAG_QSCALE;
    s.codec->global_quality = FF_QP2LAMBDA * 2;
    s.codec->bit_rate = 4000000;
  } else {
    s.codec->sample_rate = recipe.sample_rate;
    s.codec->sample_fmt = codec->sample_fmts ? codec->sample_fmts[0] : AV_SAMPLE_FMT_S16;
    av_channel_layout_default(&s.codec->ch_layout, 2);
    s.codec->bit_rate = 192000;
    s.codec->time_base = {1, recipe.sample_rate};
  }
  // Has to be set before avcodec_open2, when the encoder decides where its headers go.
  if (fmt->oformat->flags & AVFMT_GLOBALHEADER) s.codec->flags |= AV_CODEC_FLAG_GLOBAL_HEADER;
  if (avcodec_open2(s.codec, codec, nullptr) < 0) return std::string("open ") + codec->name;
  avcodec_parameters_from_context(s.stream->codecpar, s.codec);
  s.stream->time_base = s.codec->time_base;
  s.frame = av_frame_alloc();
  if (video) {
    s.frame->format = s.codec->pix_fmt;
    s.frame->width = recipe.width;
    s.frame->height = recipe.height;
  } else {
    s.frame->format = s.codec->sample_fmt;
    av_channel_layout_copy(&s.frame->ch_layout, &s.codec->ch_layout);
    s.frame->sample_rate = recipe.sample_rate;
    // PCM has no fixed frame size and reports 0, hence 1024.
    s.frame->nb_samples = s.codec->frame_size > 0 ? s.codec->frame_size : 1024;
  }
  return av_frame_get_buffer(s.frame, 0) < 0 ? "frame buffer" : "";
}

// Converts to limited-range BT.601 YUV: {235, 235, 235} gives y = 16 + 219 * 235 / 255 = 218 and u
// = v = 128.
void Paint(AVFrame* f, const Rgb& c, bool grain, int64_t n) {
  const double r = c.r, g = c.g, b = c.b;
  const auto y = static_cast<uint8_t>(std::lround(16 + (65.481 * r + 128.553 * g + 24.966 * b) / 255));
  const auto u = static_cast<uint8_t>(std::lround(128 + (-37.797 * r - 74.203 * g + 112.0 * b) / 255));
  const auto v = static_cast<uint8_t>(std::lround(128 + (112.0 * r - 93.786 * g - 18.214 * b) / 255));
  // Seeded by the picture number, so grain differs between pictures yet repeats on every run.
  uint32_t seed = static_cast<uint32_t>(n) * 2654435761u + 1;
  for (int row = 0; row < f->height; ++row) {
    uint8_t* line = f->data[0] + row * f->linesize[0];
    std::fill_n(line, f->width, y);
    if (!grain) continue;
    for (int x = 0; x < f->width; ++x) {
      seed = seed * 1103515245u + 12345u;
      // The remainder 0 to 8 less 4 shifts brightness by -4 to +4, held within 16 to 235.
      line[x] = static_cast<uint8_t>(std::clamp(y + static_cast<int>((seed >> 16) % 9) - 4, 16, 235));
    }
  }
  // Chroma planes are half size, rounded up: 36 rows need 18, 37 need 19.
  for (int row = 0; row < (f->height + 1) / 2; ++row) {
    std::fill_n(f->data[1] + row * f->linesize[1], (f->width + 1) / 2, u);
    std::fill_n(f->data[2] + row * f->linesize[2], (f->width + 1) / 2, v);
  }
}

// Time comes from the absolute sample index, so the sine runs on unbroken from one block to the
// next.
void Tone(AVFrame* f, int64_t first, const TestMovieRecipe& recipe) {
  for (int i = 0; i < f->nb_samples; ++i) {
    const double t = static_cast<double>(first + i) / recipe.sample_rate;
    const double v = recipe.tone_amplitude * std::sin(2 * std::numbers::pi * recipe.tone_hz * t);
    for (int c = 0; c < 2; ++c) {
      switch (f->format) {
        case AV_SAMPLE_FMT_S16:
          reinterpret_cast<int16_t*>(f->data[0])[i * 2 + c] = static_cast<int16_t>(v * 32767);
          break;
        case AV_SAMPLE_FMT_S16P:
          reinterpret_cast<int16_t*>(f->data[c])[i] = static_cast<int16_t>(v * 32767);
          break;
        case AV_SAMPLE_FMT_FLTP:
          reinterpret_cast<float*>(f->data[c])[i] = static_cast<float>(v);
          break;
        default:
          break;
      }
    }
  }
}

}  // namespace

std::string WriteTestMovie(const std::string& path, const TestMovieRecipe& recipe) {
  // The encoders' notes and the decoders' complaints about the damaged files are expected.
  av_log_set_level(AV_LOG_FATAL);
  AVFormatContext* fmt = nullptr;
  if (avformat_alloc_output_context2(&fmt, nullptr, recipe.container.c_str(), path.c_str()) < 0)
    return "output";
  fmt->flags |= AVFMT_FLAG_BITEXACT;
  // Small program-stream packets, so each of the tiny frames starts a packet with its own time.
  if (recipe.container == "mpeg") fmt->packet_size = 256;
  const bool avi = recipe.container == "avi";
  Out video, audio;
  std::string error = OpenOut(fmt, video, avi ? AV_CODEC_ID_MPEG4 : AV_CODEC_ID_MPEG1VIDEO, recipe, true);
  const bool sound = recipe.tone_hz > 0;
  if (error.empty() && sound)
    error = OpenOut(fmt, audio, avi ? AV_CODEC_ID_PCM_S16LE : AV_CODEC_ID_MP2, recipe, false);
  if (error.empty() && avio_open(&fmt->pb, path.c_str(), AVIO_FLAG_WRITE) < 0) error = "create " + path;
  if (error.empty() && avformat_write_header(fmt, nullptr) < 0) error = "header";
  const int64_t frames = static_cast<int64_t>(recipe.colours.size());
  // Sound matches the pictures' length: 10 frames at 25 fps and 44100 Hz make 17640 samples. The
  // last block is written whole, so the track may run slightly over.
  const int64_t samples = sound ? frames * recipe.sample_rate / recipe.fps : 0;
  while (error.empty()) {
    const bool video_done = video.next >= frames, audio_done = !sound || audio.next >= samples;
    if (video_done && audio_done) break;
    // The stream that is behind goes next, video on a tie. Without sound audio_done is true, which
    // keeps the null audio.codec from being read.
    const bool video_next =
        !video_done && (audio_done || av_compare_ts(video.next, video.codec->time_base, audio.next,
                                                    audio.codec->time_base) <= 0);
    Out& s = video_next ? video : audio;
    // The encoder may still hold the previous picture's buffer, so it is copied if shared before
    // being overwritten.
    av_frame_make_writable(s.frame);
    if (video_next) {
      Paint(s.frame, recipe.colours[static_cast<size_t>(video.next)], recipe.grain, video.next);
      s.frame->quality = FF_QP2LAMBDA * 2;
      // With leap_at 5 at 25 fps, picture 4 has time 4 and picture 5 has 3005. video.next itself
      // doesn't leap, so interleaving with the sound is unaffected.
      s.frame->pts =
          video.next + (recipe.leap_at >= 0 && video.next >= recipe.leap_at ? 120 * recipe.fps : 0);
      ++video.next;
    } else {
      Tone(s.frame, audio.next, recipe);
      s.frame->pts = audio.next;
      audio.next += s.frame->nb_samples;
    }
    error = Flush(fmt, s, s.frame);
  }
  // Packets still held by the encoders must be written before the trailer.
  if (error.empty()) error = Flush(fmt, video, nullptr);
  if (error.empty() && sound) error = Flush(fmt, audio, nullptr);
  if (error.empty() && av_write_trailer(fmt) < 0) error = "trailer";
  // Also reached after a failure; the free calls accept the null pointers of an Out that was never
  // opened.
  for (Out* s : {&video, &audio}) {
    av_frame_free(&s->frame);
    avcodec_free_context(&s->codec);
  }
  // Freeing the context doesn't close the file, so that comes first.
  if (fmt->pb) avio_closep(&fmt->pb);
  avformat_free_context(fmt);
  return error;
}

}  // namespace nem::test
