// Huffman decoding of .cmp pictures and coded scripts. Budget: 300 MB/s of decoded bytes.
#include <benchmark/benchmark.h>

#include <random>
#include <string>
#include <vector>

#include "resource/huffman.h"

namespace {

// A 1280 x 720 24-bit picture: smooth gradients with some noise, as backgrounds are (2.6 MiB).
std::vector<uint8_t> PictureLike() {
  std::mt19937 rng(1);
  std::normal_distribution<double> noise(0.0, 2.0);
  std::vector<uint8_t> out;
  out.reserve(1280 * 720 * 3 + 54);
  out.insert(out.end(), 54, 0);
  for (int y = 0; y < 720; ++y) {
    for (int x = 0; x < 1280; ++x) {
      const double base = 60 + 100.0 * y / 720 + 40.0 * x / 1280;
      for (int c = 0; c < 3; ++c) {
        const double v = base * (0.8 + 0.1 * c) + noise(rng);
        out.push_back(static_cast<uint8_t>(std::clamp(v, 0.0, 255.0)));
      }
    }
  }
  return out;
}

// Shift-JIS scenario text with statements and story lines (about 2 MiB).
std::vector<uint8_t> TextLike() {
  const std::string kana = "\x82\xa0\x82\xa2\x82\xa4\x82\xa6\x82\xa8\x82\xa9\x82\xab\x82\xad\x82\xaf\x82\xb1";
  const std::string kanji = "\x93\xfa\x96\x7b\x8c\xea\x95\xb6\x8f\xcd\x90\x6c\x8a\xd4";
  std::mt19937 rng(2);
  std::string text;
  while (text.size() < 2 * 1024 * 1024) {
    const int kind = static_cast<int>(rng() % 4);
    if (kind == 0) {
      text += "$flag" + std::to_string(rng() % 100) + " = " + std::to_string(rng() % 1000) + "\r\n";
    } else if (kind == 1) {
      text += "bg \"bg" + std::to_string(rng() % 40) + "\", 1, 500\r\n";
    } else {
      text += "[" + kanji.substr(2 * (rng() % 7), 4) + "]";
      for (int i = 0; i < 20; ++i) {
        const std::string& set = (rng() % 3) ? kana : kanji;
        const size_t at = 2 * (rng() % (set.size() / 2));
        text += set.substr(at, 2);
      }
      text += "@P\r\n";
    }
  }
  return {text.begin(), text.end()};
}

void Decode(benchmark::State& state, const std::vector<uint8_t>& plain) {
  const std::vector<uint8_t> coded = nem::HuffmanEncode(plain);
  std::vector<uint8_t> out(plain.size());
  for (auto _ : state) {
    auto n = nem::HuffmanDecode(coded, out);
    benchmark::DoNotOptimize(n);
    benchmark::DoNotOptimize(out.data());
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(plain.size()));
  state.counters["ratio"] = static_cast<double>(coded.size()) / static_cast<double>(plain.size());
}

// Short streams, as a script's small members and most fuzz inputs are: the cost of setting up
// the decoder for a code of some 80 values shows here, not in the long streams.
void BM_DecodeShort(benchmark::State& state) {
  std::mt19937 rng(3);
  std::vector<uint8_t> plain(static_cast<size_t>(state.range(0)));
  for (auto& b : plain) b = static_cast<uint8_t>(rng() % 40 + rng() % 40);
  Decode(state, plain);
}

void Encode(benchmark::State& state, const std::vector<uint8_t>& plain) {
  for (auto _ : state) benchmark::DoNotOptimize(nem::HuffmanEncode(plain));
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(plain.size()));
}

void BM_DecodePicture(benchmark::State& state) {
  static const std::vector<uint8_t> data = PictureLike();
  Decode(state, data);
}
void BM_DecodeText(benchmark::State& state) {
  static const std::vector<uint8_t> data = TextLike();
  Decode(state, data);
}
void BM_EncodePicture(benchmark::State& state) {
  static const std::vector<uint8_t> data = PictureLike();
  Encode(state, data);
}

BENCHMARK(BM_DecodePicture)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_DecodeText)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_DecodeShort)->Arg(64)->Arg(1024)->Arg(8192)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_EncodePicture)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
