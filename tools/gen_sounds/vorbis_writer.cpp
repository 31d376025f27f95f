/*
 * Encodes interleaved float samples as an Ogg Vorbis file in a single pass. Chunks of samples go
 * into libvorbis, come back as blocks and then packets, and libogg gathers the packets into pages
 * that are written out as they fill. The tags have to be set before the header packets are made,
 * and the three headers have to precede the audio. A failed write does not stop the encoding: it
 * is remembered and reported after the encoder state is released.
 */
#include "vorbis_writer.h"

#include <vorbis/vorbisenc.h>

#include <algorithm>
#include <cstdio>
#include <memory>

namespace nem::sound_gen {

std::string WriteOggVorbis(const Pcm& pcm, const std::string& path, int serial) {
  std::unique_ptr<FILE, int (*)(FILE*)> file(std::fopen(path.c_str(), "wb"), &std::fclose);
  if (!file) return "cannot create " + path;

  vorbis_info info;
  vorbis_info_init(&info);
  // Variable bit rate at quality 0.4. A refused setup still needs the info cleared before
  // returning.
  if (vorbis_encode_init_vbr(&info, pcm.channels, pcm.rate, 0.4f) != 0) {
    vorbis_info_clear(&info);
    return "the encoder refuses " + std::to_string(pcm.rate) + " Hz";
  }
  vorbis_comment comment;
  vorbis_comment_init(&comment);
  vorbis_comment_add_tag(&comment, "ENCODER", "nem gen_sounds");
  // Frame 0 is a valid loop start, so only a negative value means no loop tags.
  if (pcm.loop_start >= 0) {
    vorbis_comment_add_tag(&comment, "LOOPSTART", std::to_string(pcm.loop_start).c_str());
    vorbis_comment_add_tag(&comment, "LOOPLENGTH", std::to_string(pcm.loop_length).c_str());
  }
  vorbis_dsp_state dsp;
  vorbis_block block;
  vorbis_analysis_init(&dsp, &info);
  vorbis_block_init(&dsp, &block);
  ogg_stream_state stream;
  ogg_stream_init(&stream, serial);

  bool ok = true;
  // Once a write fails, ok stays false and the short-circuit skips the later writes.
  auto write_page = [&](const ogg_page& page) {
    ok = ok && std::fwrite(page.header, 1, static_cast<size_t>(page.header_len), file.get()) ==
                   static_cast<size_t>(page.header_len);
    ok = ok && std::fwrite(page.body, 1, static_cast<size_t>(page.body_len), file.get()) ==
                   static_cast<size_t>(page.body_len);
  };
  {
    ogg_packet header, header_comment, header_code;
    vorbis_analysis_headerout(&dsp, &comment, &header, &header_comment, &header_code);
    ogg_stream_packetin(&stream, &header);
    ogg_stream_packetin(&stream, &header_comment);
    ogg_stream_packetin(&stream, &header_code);
    // Flushing forces the headers out even on a part-filled page, so the audio begins on a fresh
    // page as Ogg Vorbis requires.
    ogg_page page;
    while (ogg_stream_flush(&stream, &page)) write_page(page);
  }
  const size_t frames = pcm.frames();
  const size_t chunk = 4096;
  bool done = false;
  // With 10000 frames the passes take 4096, 4096, 1808 and then 0 frames. The zero pass tells the
  // encoder that the input has ended, so it releases its last blocks and marks the final packet.
  for (size_t at = 0; !done;) {
    const size_t count = std::min(chunk, frames - at);
    if (count == 0) {
      vorbis_analysis_wrote(&dsp, 0);
    } else {
      float** buffer = vorbis_analysis_buffer(&dsp, static_cast<int>(count));
      // Splits the interleaved samples into one array per channel: in stereo, channel 1 of frame 3
      // is samples[7].
      for (size_t i = 0; i < count; ++i)
        for (int c = 0; c < pcm.channels; ++c)
          buffer[c][i] = pcm.samples[(at + i) * static_cast<size_t>(pcm.channels) + static_cast<size_t>(c)];
      vorbis_analysis_wrote(&dsp, static_cast<int>(count));
      at += count;
    }
    while (vorbis_analysis_blockout(&dsp, &block) == 1) {
      // No packet is passed because the packets are collected from the bitrate manager below.
      vorbis_analysis(&block, nullptr);
      vorbis_bitrate_addblock(&block);
      ogg_packet packet;
      while (vorbis_bitrate_flushpacket(&dsp, &packet)) {
        ogg_stream_packetin(&stream, &packet);
        ogg_page page;
        while (ogg_stream_pageout(&stream, &page)) {
          write_page(page);
          if (ogg_page_eos(&page)) done = true;
        }
      }
    }
    // Ends the loop after the zero pass even when no end-of-stream page was seen.
    if (count == 0) done = true;
  }
  // Released in the reverse order of setup; the info goes last because the encoder state refers to
  // it.
  ogg_stream_clear(&stream);
  vorbis_block_clear(&block);
  vorbis_dsp_clear(&dsp);
  vorbis_comment_clear(&comment);
  vorbis_info_clear(&info);
  if (!ok) return "cannot write " + path;
  return {};
}

}  // namespace nem::sound_gen
