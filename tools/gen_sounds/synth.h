// A small synthesizer for the demo game's sounds: notes with envelopes, formant voices, filtered
// noise. Everything is computed from fixed seeds, so every build makes the same samples.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace nem::sound_gen {

struct Pcm {
  int rate = 44100;
  int channels = 2;
  std::vector<float> samples;  // interleaved, -1 ... 1
  int64_t loop_start = -1;     // frames; -1: no loop points
  int64_t loop_length = 0;
  size_t frames() const { return samples.size() / static_cast<size_t>(channels); }
};

// Deterministic noise.
class Random {
 public:
  explicit Random(uint32_t seed) : state_(seed ? seed : 1) {}
  uint32_t Next() {
    state_ ^= state_ << 13;
    state_ ^= state_ >> 17;
    state_ ^= state_ << 5;
    return state_;
  }
  float Uniform() { return static_cast<float>(Next() >> 8) / 16777216.0f; }  // 0 ... 1
  float Signed() { return Uniform() * 2.0f - 1.0f; }

 private:
  uint32_t state_;
};

// One piece of music: an intro bar, then a loop of `bars` bars over a chord progression; the
// loop points are written as LOOPSTART / LOOPLENGTH comments.
Pcm MakeMusic(int track);
// An ambient loop (rain or wind), seamless at its ends.
Pcm MakeAmbient(int kind);
// A sound effect by name.
Pcm MakeEffect(const std::string& name);

// A voiced line: syllables of a babbling voice of the given pitch, and the times (ms) of the
// pauses between its words, where the speaker's mouth rests.
struct Voice {
  Pcm pcm;
  std::vector<std::pair<uint32_t, uint32_t>> rests;
};
Voice MakeVoice(float pitch, int words, uint32_t seed);

}  // namespace nem::sound_gen
