// The decoder of a channel: archive member windows, Ogg Vorbis from oggenc (with loop points),
// WAVE from sox and by hand, damaged files, and the lip-sync file.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "audio/sound_decoder.h"
#include "audio_fixture.h"
#include "platform/posix_files.h"
#include "platform/sjis.h"
#include "support/headless_test.h"

namespace nem::audio {
namespace {

struct Reports {
  std::vector<std::string> texts;
  SoundReport Sink() {
    return [this](std::string_view caption, std::string_view text) {
      texts.push_back(SjisToUtf8(caption) + ": " + SjisToUtf8(text));
    };
  }
};

std::vector<uint8_t> ReadAll(SoundDecoder& d, size_t chunk, bool loop = false) {
  std::vector<uint8_t> out, buf(chunk);
  for (;;) {
    const size_t n = d.ReadPcm(buf.data(), buf.size(), loop);
    if (n == 0) break;
    out.insert(out.end(), buf.begin(), buf.begin() + static_cast<ptrdiff_t>(n));
  }
  return out;
}

TEST(MemberWindow, ReadsStopAtTheMembersEndInWholeElements) {
  test::TempDir dir;
  test::WriteFile(dir / "arc", std::string(100, 'x') + "0123456789" + std::string(50, 'y'));
  platform::PosixFiles files;
  MemberWindow w{files.Open(dir / "arc", platform::OpenMode::kRead), 100, 0, 10};
  ASSERT_TRUE(w.file);
  ASSERT_EQ(MemberSeek(&w, 0, SEEK_SET), 0);
  char buf[64] = {};
  // Asking for 4-byte elements: 10 bytes hold two whole ones.
  EXPECT_EQ(MemberRead(buf, 4, 16, &w), 2u);
  EXPECT_EQ(std::string(buf, 8), "01234567");
  EXPECT_EQ(MemberTell(&w), 8);
  EXPECT_EQ(MemberRead(buf, 4, 16, &w), 0u);  // 2 bytes left: no whole element
  EXPECT_EQ(MemberRead(buf, 1, 16, &w), 2u);
  EXPECT_EQ(std::string(buf, 2), "89");
  // Seeks are relative to the member: start, current, end; others fail.
  EXPECT_EQ(MemberSeek(&w, -3, SEEK_END), 0);
  EXPECT_EQ(MemberTell(&w), 7);
  EXPECT_EQ(MemberSeek(&w, -2, SEEK_CUR), 0);
  EXPECT_EQ(MemberTell(&w), 5);
  EXPECT_EQ(MemberRead(buf, 1, 1, &w), 1u);
  EXPECT_EQ(buf[0], '5');
  EXPECT_EQ(MemberSeek(&w, 0, 7), -1);
  EXPECT_EQ(MemberSeek(&w, -1, SEEK_SET), -1);
  EXPECT_EQ(MemberSeek(&w, 11, SEEK_SET), -1);
}

class RealFiles : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!test::HaveTools()) GTEST_SKIP() << "oggenc and sox are needed (scripts/install-deps.sh)";
  }
  // A 1.2 s two-tone stereo sound at `rate`, made by sox, as WAVE and as Ogg Vorbis.
  std::string MakeWave(int rate, int channels, const std::string& name) {
    const std::string path = dir / (name + ".wav");
    EXPECT_TRUE(test::Run("sox -n -r " + std::to_string(rate) + " -b 16 -c " + std::to_string(channels) +
                          " '" + path + "' synth 1.2 sine 440 sine 660 vol 0.5"));
    return path;
  }
  std::string MakeOgg(const std::string& wave, const std::string& comments = {}) {
    const std::string path = wave.substr(0, wave.size() - 4) + ".ogg";
    EXPECT_TRUE(test::Run("oggenc -Q " + comments + " -o '" + path + "' '" + wave + "'"));
    return path;
  }
  // The samples sox decodes from a file, as 16-bit little-endian bytes.
  std::string SoxSamples(const std::string& path) {
    const std::string raw = path + ".raw";
    EXPECT_TRUE(test::Run("sox '" + path + "' -t raw -e signed -b 16 -L '" + raw + "'"));
    return test::ReadFile(raw);
  }

  test::TempDir dir;
  platform::PosixFiles files;
  Reports reports;
};

TEST_F(RealFiles, OggAndWaveDecodeToTheSamplesSoxReports) {
  for (int channels : {1, 2}) {
    SCOPED_TRACE(channels);
    const std::string wave = MakeWave(44100, channels, "tone" + std::to_string(channels));
    const std::string ogg = MakeOgg(wave);
    SoundDecoder d(files, reports.Sink());
    ASSERT_TRUE(d.OpenWave(wave));
    EXPECT_EQ(d.rate(), 44100);
    EXPECT_EQ(d.channels(), channels);
    const std::vector<uint8_t> pcm = ReadAll(d, 3000);
    EXPECT_EQ(std::string(pcm.begin(), pcm.end()), SoxSamples(wave));

    ASSERT_TRUE(d.OpenOggFile(ogg));
    EXPECT_EQ(d.channels(), channels);
    EXPECT_EQ(d.loop_start(), 0);
    EXPECT_EQ(d.loop_end(), 52920);  // no loop comments: the whole stream
    const std::vector<uint8_t> decoded = ReadAll(d, 7000);
    EXPECT_EQ(std::string(decoded.begin(), decoded.end()), SoxSamples(ogg));

    // The same stream out of an archive: 300 bytes of something else before it.
    const std::string packed = dir / "packed.bin";
    const std::string ogg_bytes = test::ReadFile(ogg);
    test::WriteFile(packed, std::string(300, 'z') + ogg_bytes + std::string(77, 'q'));
    ASSERT_TRUE(d.OpenOggMember(packed, 300, ogg_bytes.size()));
    const std::vector<uint8_t> member = ReadAll(d, 5000);
    EXPECT_EQ(member, decoded);
  }
  EXPECT_TRUE(reports.texts.empty());
}

TEST_F(RealFiles, LoopPointsComeFromTheVorbisCommentsAndEndAReadExactly) {
  const std::string wave = MakeWave(44100, 2, "music");
  struct Case {
    std::string comments;
    int64_t start, end;
  };
  const Case cases[] = {
      {"-c LOOPSTART=1000 -c LOOPLENGTH=20000", 1000, 21000},
      {"-c LOOPSTART=500 -c LOOPEND=40000", 500, 40000},
      {"-c LOOPSTART=500 -c LOOPEND=99999999", 0, 52920},  // outside the stream: ignored
      {"-c LOOPSTART=abc -c LOOPEND=400", 0, 52920},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.comments);
    const std::string ogg = MakeOgg(wave, c.comments);
    SoundDecoder d(files, reports.Sink());
    ASSERT_TRUE(d.OpenOggFile(ogg));
    EXPECT_EQ(d.loop_start(), c.start);
    EXPECT_EQ(d.loop_end(), c.end);
  }
  const std::string ogg = MakeOgg(wave, "-c LOOPSTART=1000 -c LOOPLENGTH=20000");
  SoundDecoder d(files, reports.Sink());
  ASSERT_TRUE(d.OpenOggFile(ogg));
  const std::string all = SoxSamples(ogg);
  std::vector<uint8_t> buf(4 * 30000);
  // Up to 10 frames before the loop end, then a large read: exactly those 10 frames come.
  ASSERT_EQ(d.ReadPcm(buf.data(), 4 * 20990, true), 4u * 20990);
  ASSERT_EQ(d.ReadPcm(buf.data(), buf.size(), true), 40u);
  EXPECT_EQ(std::string(buf.begin(), buf.begin() + 40), all.substr(4 * 20990, 40));
  EXPECT_EQ(d.ReadPcm(buf.data(), buf.size(), true), 0u);
  // Back at the loop start the samples go on from there.
  ASSERT_TRUE(d.Seek(d.loop_start()));
  ASSERT_EQ(d.ReadPcm(buf.data(), 400, true), 400u);
  EXPECT_EQ(std::string(buf.begin(), buf.begin() + 400), all.substr(4 * 1000, 400));
}

TEST_F(RealFiles, DamagedOggStreamsGiveAMessageAndNoSound) {
  const std::string ogg = MakeOgg(MakeWave(22050, 2, "effect"));
  const std::string bytes = test::ReadFile(ogg);
  struct Case {
    const char* what;
    std::string contents;
  };
  const Case cases[] = {
      {"not Ogg at all", std::string(4000, 'x')},
      {"only the first pages", bytes.substr(0, 200)},
      {"empty", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    test::WriteFile(dir / "bad.ogg", c.contents);
    Reports r;
    SoundDecoder d(files, r.Sink());
    EXPECT_FALSE(d.OpenOggFile(dir / "bad.ogg"));
    ASSERT_EQ(r.texts.size(), 1u);
    EXPECT_EQ(r.texts[0], "エラー: PCMデータのオープンに失敗しました。");
    EXPECT_FALSE(d.is_open());
  }
  // Cut in the middle: it opens (or not) and whatever it decodes ends cleanly.
  test::WriteFile(dir / "cut.ogg", bytes.substr(0, bytes.size() / 2));
  SoundDecoder d(files, reports.Sink());
  if (d.OpenOggFile(dir / "cut.ogg")) {
    const auto pcm = ReadAll(d, 4096);
    EXPECT_LT(pcm.size(), 26460u * 4);
  }
}

TEST(WaveFiles, ChecksOfTheHeaderAndChunks) {
  test::TempDir dir;
  platform::PosixFiles files;
  const std::vector<int16_t> samples = test::Ramp(100, 2);
  const std::string good = test::WaveBytes(22050, 2, samples);
  std::string odd_chunk = good;  // a "LIST" chunk of odd size (padded) before "fmt "
  odd_chunk.insert(12, std::string("LIST\x03\x00\x00\x00"
                                   "abc\x00",
                                   12));
  odd_chunk[4] = static_cast<char>(odd_chunk[4] + 12);
  std::string adpcm = good;
  adpcm[20] = 2;  // format tag 2 with 16 bytes: the extra size is missing
  std::string eight_bit = good;
  eight_bit[34] = 8;
  std::string no_data = good.substr(0, 36);
  std::string short_data = good.substr(0, good.size() - 100);  // the data chunk says more than there is
  struct Case {
    const char* what;
    std::string bytes;
    bool opens;
    size_t frames;
  };
  const Case cases[] = {
      {"plain", good, true, 100},
      {"18-byte fmt chunk", test::WaveBytes(22050, 2, samples, 18), true, 100},
      {"odd chunk before fmt", odd_chunk, true, 100},
      {"data chunk cut short", short_data, true, 75},
      {"not RIFF", "RIFX" + good.substr(4), false, 0},
      {"not WAVE", good.substr(0, 8) + "AVI " + good.substr(12), false, 0},
      {"fmt chunk of 14 bytes", test::WaveBytes(22050, 2, samples, 14), false, 0},
      {"other format without extra size", adpcm, false, 0},
      {"8-bit", eight_bit, false, 0},
      {"no data chunk", no_data, false, 0},
      {"8 bytes", good.substr(0, 8), false, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    test::WriteFile(dir / "s.wav", c.bytes);
    Reports r;
    SoundDecoder d(files, r.Sink());
    EXPECT_EQ(d.OpenWave(dir / "s.wav"), c.opens);
    EXPECT_EQ(r.texts.size(), c.opens ? 0u : 1u);
    if (!c.opens) continue;
    const std::vector<uint8_t> pcm = ReadAll(d, 64);
    ASSERT_EQ(pcm.size(), c.frames * 4);
    EXPECT_EQ(std::memcmp(pcm.data(), samples.data(), pcm.size()), 0);
    // Rewinding starts the data again.
    ASSERT_TRUE(d.Seek(0));
    EXPECT_EQ(ReadAll(d, 1000), pcm);
  }
}

TEST(LipSyncFile, RangesAndWhenTheMouthRests) {
  std::string bytes(20, '\0');
  for (uint32_t v : {100u, 300u, 500u, 900u, 0xFFFFFFFFu, 0xFFFFFFFFu, 7u, 8u}) test::PutLe(bytes, v, 4);
  LipSync lip;
  ASSERT_TRUE(lip.Parse(std::vector<uint8_t>(bytes.begin(), bytes.end())));
  ASSERT_EQ(lip.ranges().size(), 2u);  // the end marker stops the list
  const std::pair<uint32_t, bool> at[] = {{50, false},  {100, false}, {101, true},  {299, true}, {300, false},
                                          {400, false}, {600, true},  {900, false}, {901, true}};
  for (auto [elapsed, rests] : at) EXPECT_EQ(lip.MouthRests(elapsed), rests) << elapsed;
  // 16 ranges without a marker; a file cut inside a range keeps the whole ones; too short fails.
  std::string full(20, '\0');
  for (uint32_t i = 0; i < 16; ++i) {
    test::PutLe(full, i * 100, 4);
    test::PutLe(full, i * 100 + 50, 4);
  }
  ASSERT_TRUE(lip.Parse(std::vector<uint8_t>(full.begin(), full.end())));
  EXPECT_EQ(lip.ranges().size(), 16u);
  ASSERT_TRUE(lip.Parse(std::vector<uint8_t>(full.begin(), full.begin() + 20 + 8 * 3 + 5)));
  EXPECT_EQ(lip.ranges().size(), 3u);
  EXPECT_FALSE(lip.Parse(std::vector<uint8_t>(19, 0)));
}

}  // namespace
}  // namespace nem::audio
