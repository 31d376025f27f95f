// gen_movie OUTDIR: writes OUTDIR/movie/opening.mpg (1280 x 720, 30 frames a second, MPEG-1
// video and MPEG audio layer II) and OUTDIR/clip.avi (640 x 360 MPEG-4 video with PCM sound),
// every frame and sample drawn here, encoded with FFmpeg's own encoders on one thread so the
// files are the same on every build.
extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/channel_layout.h>
#include <libavutil/imgutils.h>
#include <libavutil/opt.h>
}

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <numbers>
#include <string>
#include <vector>

namespace nem::movie_gen {
namespace {

// One output file's settings. Make fixes the rest: 30 frames a second and 44100 Hz stereo. seconds
// is a whole number, so a 6 second movie is 180 frames and 264600 samples per channel.
struct Movie {
  std::string path, format;
  AVCodecID video_codec, audio_codec;
  int width, height, seconds;
  int64_t video_bit_rate;
};

// The encoder side of one track. stream belongs to the format context and goes with it, while
// codec and frame are freed at the end of Make and may still be null there if opening stopped
// early. next_pts counts in the codec's time base: frames for video, samples for sound.
struct Stream {
  AVStream* stream = nullptr;
  AVCodecContext* codec = nullptr;
  AVFrame* frame = nullptr;
  int64_t next_pts = 0;
};

std::string Error(int code) {
  char text[AV_ERROR_MAX_STRING_SIZE] = {};
  av_strerror(code, text, sizeof text);
  return text;
}

// The picture at frame n: a slow colour wash, rings opening from the middle and a bar that
// counts the seconds, so a viewer (or a test) can tell the frames apart.
void DrawFrame(AVFrame* frame, int n, int width, int height) {
  // Distances from the middle in 4096 steps of the height, worked out once per size.
  static std::vector<uint16_t> bins;
  // The table outlives the call and is rebuilt only when the width changes, which tells apart the
  // two sizes Run uses, 1280 x 720 and 640 x 360.
  static int binned_width = 0;
  constexpr int kBins = 4096;
  if (binned_width != width) {
    bins.resize(static_cast<size_t>(width) * height);
    for (int y = 0; y < height; ++y)
      for (int x = 0; x < width; ++x) {
        const double dx = x - width / 2.0, dy = y - height / 2.0;
        // r is measured in picture heights and one height spans 2048 bins. The corner of a 1280 x
        // 720 picture is 734 pixels out, r = 1.02, which lands in bin 2088; the clamp keeps wider
        // shapes inside luma.
        const double r = std::sqrt(dx * dx + dy * dy) / height;
        bins[static_cast<size_t>(y) * width + x] =
            static_cast<uint16_t>(std::min(kBins - 1.0, r * kBins / 2));
      }
    binned_width = width;
  }
  const double t = n / 30.0;
  // Brightness depends on distance alone, so cos and exp run once per bin instead of once per
  // pixel. The values stay within 40 to 190, and the rings move outward by 0.2 heights a second
  // (4.0 / 20.0).
  uint8_t luma[kBins];
  for (int b = 0; b < kBins; ++b) {
    const double r = 2.0 * b / kBins;
    const double ring = 0.5 + 0.5 * std::cos(20.0 * r - 4.0 * t);
    luma[b] = static_cast<uint8_t>(40 + 150 * ring * std::exp(-r * 1.5));
  }
  for (int y = 0; y < height; ++y) {
    uint8_t* row_y = frame->data[0] + static_cast<ptrdiff_t>(y) * frame->linesize[0];
    const uint16_t* row_bins = bins.data() + static_cast<size_t>(y) * width;
    for (int x = 0; x < width; ++x) row_y[x] = luma[row_bins[x]];
  }
  // The colour planes of YUV 4:2:0 have half the width and half the height, hence the halved
  // loops. Values stay within 68 to 188, so the casts cannot wrap.
  for (int y = 0; y < height / 2; ++y) {
    uint8_t* u = frame->data[1] + static_cast<ptrdiff_t>(y) * frame->linesize[1];
    uint8_t* v = frame->data[2] + static_cast<ptrdiff_t>(y) * frame->linesize[2];
    for (int x = 0; x < width / 2; ++x) {
      u[x] = static_cast<uint8_t>(128 + 60 * std::sin(t * 0.7 + x * 0.004));
      v[x] = static_cast<uint8_t>(128 + 60 * std::cos(t * 0.5 + y * 0.006));
    }
  }
  // The seconds bar along the bottom.
  const int bar = static_cast<int>(width * (t - std::floor(t)));
  for (int y = height - height / 24; y < height; ++y)
    for (int x = 0; x < bar; ++x) frame->data[0][static_cast<ptrdiff_t>(y) * frame->linesize[0] + x] = 235;
}

// The sound track: a chord that swells and fades, and a bell each second.
float Sample(int64_t i, int rate, int channel, double seconds) {
  const double t = static_cast<double>(i) / rate;
  // Rises from 0 to full at the middle and back to 0 at the end. The min holds it at the end for
  // samples past `seconds`, which the last audio frame can contain.
  const double swell = std::sin(std::numbers::pi * std::min(1.0, t / seconds));
  double v = 0;
  // Channel 1 is tuned 0.3% higher, so the two sides drift against each other.
  for (double hz : {220.0, 277.18, 329.63})
    v += std::sin(2 * std::numbers::pi * hz * t * (channel ? 1.003 : 1.0));
  const double since = t - std::floor(t);
  // The peak is at most 3 x 0.12 + 0.25 = 0.61, which leaves room when Make scales to 16 bits. The
  // bell's sine starts from 0 each second and has all but died away before the next one.
  v = v * 0.12 * swell + 0.25 * std::sin(2 * std::numbers::pi * 880 * since) * std::exp(-since * 6);
  return static_cast<float>(v);
}

// Sends one frame and writes whatever packets are ready, which may be none. A null frame tells the
// encoder to finish and hand over what it still holds. Returns an empty string on success.
std::string Encode(AVFormatContext* out, Stream& s, AVFrame* frame) {
  int rc = avcodec_send_frame(s.codec, frame);
  if (rc < 0) return "encoding: " + Error(rc);
  AVPacket* packet = av_packet_alloc();
  while ((rc = avcodec_receive_packet(s.codec, packet)) == 0) {
    // Packets carry the codec's time base, but writing the header may have given the stream
    // another. With a stream base of 1/90000, frame 1 at 1/30 becomes 3000.
    av_packet_rescale_ts(packet, s.codec->time_base, s.stream->time_base);
    packet->stream_index = s.stream->index;
    // The muxer takes over the packet's data and leaves the packet blank, so the loop can reuse
    // it.
    rc = av_interleaved_write_frame(out, packet);
    if (rc < 0) {
      av_packet_free(&packet);
      return "writing: " + Error(rc);
    }
  }
  av_packet_free(&packet);
  // EAGAIN means the encoder wants another frame and EOF that it is fully drained; both are normal
  // ends of the loop.
  return rc == AVERROR(EAGAIN) || rc == AVERROR_EOF ? std::string() : "encoding: " + Error(rc);
}

// Encodes one movie and returns an empty string or a message that starts with the path. Once the
// context exists, each stage runs only while error is empty, so a failure falls through to the
// shared cleanup at the end.
std::string Make(const Movie& movie) {
  AVFormatContext* out = nullptr;
  int rc = avformat_alloc_output_context2(&out, nullptr, movie.format.c_str(), movie.path.c_str());
  if (rc < 0 || !out) return movie.path + ": " + Error(rc);
  out->flags |= AVFMT_FLAG_BITEXACT;
  Stream video, audio;
  std::string error;
  auto open_stream = [&](Stream& s, AVCodecID id, bool is_video) -> std::string {
    const AVCodec* codec = avcodec_find_encoder(id);
    if (!codec) return std::string("no encoder for ") + avcodec_get_name(id);
    s.stream = avformat_new_stream(out, nullptr);
    s.codec = avcodec_alloc_context3(codec);
    s.codec->thread_count = 1;
    s.codec->flags |= AV_CODEC_FLAG_BITEXACT;
    if (is_video) {
      s.codec->width = movie.width;
      s.codec->height = movie.height;
      s.codec->time_base = {1, 30};
      s.codec->framerate = {30, 1};
      s.codec->pix_fmt = AV_PIX_FMT_YUV420P;
      s.codec->gop_size = 15;
      s.codec->bit_rate = movie.video_bit_rate;
      s.codec->max_b_frames = 0;
    } else {
      s.codec->sample_rate = 44100;
      // The encoder's first listed format is taken. The sample loop below writes S16, S16P and
      // FLTP, so a new audio codec has to list one of these first.
      s.codec->sample_fmt = codec->sample_fmts ? codec->sample_fmts[0] : AV_SAMPLE_FMT_S16;
      av_channel_layout_default(&s.codec->ch_layout, 2);
      s.codec->bit_rate = 192000;
      s.codec->time_base = {1, 44100};
    }
    // Some containers keep codec headers in the file header instead of in the packets. The encoder
    // must know this before it is opened.
    if (out->oformat->flags & AVFMT_GLOBALHEADER) s.codec->flags |= AV_CODEC_FLAG_GLOBAL_HEADER;
    int r = avcodec_open2(s.codec, codec, nullptr);
    if (r < 0) return std::string("opening ") + codec->name + ": " + Error(r);
    // Copied after opening, since the encoder fills in its extradata and frame size only then.
    avcodec_parameters_from_context(s.stream->codecpar, s.codec);
    s.stream->time_base = s.codec->time_base;
    s.frame = av_frame_alloc();
    if (is_video) {
      s.frame->format = s.codec->pix_fmt;
      s.frame->width = movie.width;
      s.frame->height = movie.height;
    } else {
      s.frame->format = s.codec->sample_fmt;
      av_channel_layout_copy(&s.frame->ch_layout, &s.codec->ch_layout);
      s.frame->sample_rate = 44100;
      // PCM encoders report a frame size of 0 and accept any length, so 1024 is used for them.
      s.frame->nb_samples = s.codec->frame_size > 0 ? s.codec->frame_size : 1024;
    }
    r = av_frame_get_buffer(s.frame, 0);
    return r < 0 ? "frame buffer: " + Error(r) : std::string();
  };
  error = open_stream(video, movie.video_codec, true);
  if (error.empty()) error = open_stream(audio, movie.audio_codec, false);
  if (error.empty() && !(out->oformat->flags & AVFMT_NOFILE)) {
    rc = avio_open(&out->pb, movie.path.c_str(), AVIO_FLAG_WRITE);
    if (rc < 0) error = "cannot create " + movie.path + ": " + Error(rc);
  }
  if (error.empty()) {
    rc = avformat_write_header(out, nullptr);
    if (rc < 0) error = "header: " + Error(rc);
  }
  const int frames = movie.seconds * 30;
  const int64_t samples = int64_t{movie.seconds} * 44100;
  while (error.empty()) {
    // Whichever stream is behind gets its next frame.
    const bool video_done = video.next_pts >= frames, audio_done = audio.next_pts >= samples;
    if (video_done && audio_done) break;
    // Compares real times across the two time bases; a tie goes to video. With 1024-sample audio
    // frames the order starts video 0, audio 0, audio 1024 (23 ms), then video 1 (33 ms).
    const bool video_next =
        !video_done && (audio_done || av_compare_ts(video.next_pts, video.codec->time_base, audio.next_pts,
                                                    audio.codec->time_base) <= 0);
    if (video_next) {
      // The encoder may still hold a reference to the last picture, so the frame gets its own
      // buffer before it is drawn over.
      av_frame_make_writable(video.frame);
      DrawFrame(video.frame, static_cast<int>(video.next_pts), movie.width, movie.height);
      video.frame->pts = video.next_pts++;
      error = Encode(out, video, video.frame);
    } else {
      av_frame_make_writable(audio.frame);
      const int n = audio.frame->nb_samples;
      for (int i = 0; i < n; ++i) {
        for (int c = 0; c < 2; ++c) {
          // Counting from the start of the movie keeps the waves continuous from one audio frame
          // to the next.
          const float v = Sample(audio.next_pts + i, 44100, c, movie.seconds);
          if (audio.codec->sample_fmt == AV_SAMPLE_FMT_S16) {
            reinterpret_cast<int16_t*>(audio.frame->data[0])[i * 2 + c] = static_cast<int16_t>(v * 32767);
          } else if (audio.codec->sample_fmt == AV_SAMPLE_FMT_S16P) {
            reinterpret_cast<int16_t*>(audio.frame->data[c])[i] = static_cast<int16_t>(v * 32767);
          } else if (audio.codec->sample_fmt == AV_SAMPLE_FMT_FLTP) {
            reinterpret_cast<float*>(audio.frame->data[c])[i] = v;
          }
        }
      }
      audio.frame->pts = audio.next_pts;
      // Sound advances in whole frames, so it can run a little past the end: 132300 samples in
      // steps of 1024 take 130 frames, or 133120 samples.
      audio.next_pts += n;
      error = Encode(out, audio, audio.frame);
    }
  }
  // Both encoders are drained before the trailer, as no packet may follow it.
  if (error.empty()) error = Encode(out, video, nullptr);
  if (error.empty()) error = Encode(out, audio, nullptr);
  if (error.empty()) {
    rc = av_write_trailer(out);
    if (rc < 0) error = "trailer: " + Error(rc);
  }
  for (Stream* s : {&video, &audio}) {
    av_frame_free(&s->frame);
    avcodec_free_context(&s->codec);
  }
  // The file is closed first because its handle lives in the context freed next.
  if (out->pb && !(out->oformat->flags & AVFMT_NOFILE)) avio_closep(&out->pb);
  avformat_free_context(out);
  return error.empty() ? std::string() : movie.path + ": " + error;
}

// Returns 2 for wrong usage, 1 if a movie failed and 0 otherwise. A failed movie does not stop the
// next one.
int Run(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: gen_movie OUTDIR\n");
    return 2;
  }
  av_log_set_level(AV_LOG_ERROR);
  const std::filesystem::path dir = argv[1];
  std::filesystem::create_directories(dir / "movie");
  const Movie movies[] = {
      {(dir / "movie" / "opening.mpg").string(), "mpeg", AV_CODEC_ID_MPEG1VIDEO, AV_CODEC_ID_MP2, 1280, 720,
       6, 6000000},
      {(dir / "clip.avi").string(), "avi", AV_CODEC_ID_MPEG4, AV_CODEC_ID_PCM_S16LE, 640, 360, 3, 1500000},
  };
  int status = 0;
  for (const Movie& movie : movies) {
    const std::string error = Make(movie);
    if (!error.empty()) {
      std::fprintf(stderr, "gen_movie: %s\n", error.c_str());
      status = 1;
    }
  }
  return status;
}

}  // namespace
}  // namespace nem::movie_gen

int main(int argc, char** argv) {
  return nem::movie_gen::Run(argc, argv);
}
