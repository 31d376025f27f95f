/*
 * Synthesises music, ambience, effects and voices as float samples, from sine waves, filtered
 * noise and pulse trains. Each generator sizes its buffer, adds or writes its sound and scales the
 * result to a fixed peak as the last step, so levels inside a generator matter only relative to
 * each other. Stereo data is interleaved left, right. Music and ambience also set a loop range in
 * frames, and their sounds are wrapped or filtered so that the range's end runs into its start.
 */
#include "synth.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace nem::sound_gen {

namespace {

constexpr double kTau = 2.0 * std::numbers::pi;

// Equal temperament: note 69 is 440 Hz and 12 steps double the frequency, so 57 gives 220 Hz.
double NoteHz(int midi) {
  return 440.0 * std::pow(2.0, (midi - 69) / 12.0);
}

// Adds a note into a circular region [region_start, region_start + region_length) of `out`
// (frames), so tails that pass the region's end come round to its start: a loop without seams.
void AddNote(Pcm& out, int64_t at, double seconds, double hz, float gain, float pan, int voice,
             int64_t region_start, int64_t region_length) {
  // The buffer must be stereo and already at full size, since samples are added at frame * 2 and
  // frame * 2 + 1. A region_length of 0 turns wrapping off, and frames outside the buffer are then
  // dropped.
  const int rate = out.rate;
  const auto length = static_cast<int64_t>(seconds * rate);
  const double attack = voice == 2 ? 0.25 : 0.005;
  for (int64_t i = 0; i < length; ++i) {
    const double t = static_cast<double>(i) / rate;
    double env;
    if (voice == 2) {  // a soft pad: slow rise, slow fall
      // The last 0.4 s fall in a straight line to zero, so a pad ends without a click.
      env = std::min(1.0, t / attack) * std::min(1.0, (seconds - t) / 0.4);
    } else {  // plucked: quick rise, exponential fall
      // The 5 ms rise avoids a click at the onset; voice 1 decays more slowly than voice 0.
      env = std::min(1.0, t / attack) * std::exp(-t * (voice == 1 ? 2.5 : 4.0));
    }
    double v;
    const double phase = kTau * hz * t;
    switch (voice) {
      case 0:
        v = std::sin(phase) + 0.3 * std::sin(2 * phase) + 0.12 * std::sin(3 * phase);
        break;  // lead
      case 1:
        // The half-phase term adds the octave below.
        v = std::sin(phase) + 0.5 * std::sin(phase * 0.5);
        break;  // bass
      default:
        // The partial detuned by 1.002 beats slowly against the first, about once in two seconds
        // at 262 Hz.
        v = std::sin(phase) * 0.6 + std::sin(phase * 1.002) * 0.4 + 0.2 * std::sin(2 * phase);  // pad
    }
    const auto sample = static_cast<float>(v * env * gain);
    int64_t frame = at + i;
    // In track 0 the region is 115040 to 1035360, so frame 1035360 lands on 115040 and the last
    // arpeggio note rings on over the loop's first beat.
    if (region_length > 0 && frame >= region_start + region_length)
      frame = region_start + (frame - region_start) % region_length;
    if (frame < 0 || static_cast<size_t>(frame) >= out.frames()) continue;
    // Pan shifts weight between the channels: 0.3 gives factors of 0.7 left and 1.3 right, -0.3
    // the reverse.
    out.samples[static_cast<size_t>(frame) * 2] += sample * (1.0f - pan);
    out.samples[static_cast<size_t>(frame) * 2 + 1] += sample * (1.0f + pan);
  }
}

// Scales the loudest sample to peak, up or down. A silent buffer is left alone, which avoids
// dividing by zero.
void Normalise(Pcm& pcm, float peak) {
  float most = 0.0f;
  for (float s : pcm.samples) most = std::max(most, std::abs(s));
  if (most <= 0.0f) return;
  for (float& s : pcm.samples) s *= peak / most;
}

}  // namespace

// The buffer is one bar of intro followed by eight bars of loop, the four-chord progression played
// twice. Playback is meant to return to loop_start, so the intro is outside the repeated range.
Pcm MakeMusic(int track) {
  // Eight moods: root note, scale steps, tempo, progression.
  struct Style {
    int root;
    int tempo;
    int progression[4];
    bool minor;
  };
  static const Style kStyles[8] = {{60, 92, {0, 5, 7, 0}, false},  {57, 76, {0, 8, 3, 10}, true},
                                   {62, 110, {0, 7, 9, 5}, false}, {55, 64, {0, 3, 8, 7}, true},
                                   {64, 100, {0, 9, 5, 7}, false}, {59, 84, {0, 5, 10, 3}, true},
                                   {53, 120, {0, 5, 7, 5}, false}, {58, 70, {0, 8, 5, 7}, true}};
  const Style& style = kStyles[track % 8];
  Pcm out;
  out.rate = 44100;
  out.channels = 2;
  const double beat = 60.0 / style.tempo;
  // Positions are built from this whole number of frames, so bars and loop length are exact
  // multiples of it and the beat does not drift at the seam. Note lengths use the unrounded beat.
  const auto beat_frames = static_cast<int64_t>(beat * out.rate);
  const int bars = 8;
  const int64_t intro = 4 * beat_frames;
  const int64_t loop = static_cast<int64_t>(bars) * 4 * beat_frames;
  out.samples.assign(static_cast<size_t>(intro + loop) * 2, 0.0f);
  out.loop_start = intro;
  out.loop_length = loop;
  const int third = style.minor ? 3 : 4;
  // A fixed seed per track makes every run give the same notes; an extra draw would change all the
  // later ones.
  Random random(0xB6A0u + static_cast<uint32_t>(track));

  // Intro: the first chord as a pad, swelling.
  for (int n : {0, third, 7}) AddNote(out, 0, 4 * beat, NoteHz(style.root + n - 12), 0.12f, 0.0f, 2, 0, 0);
  // The loop.
  for (int bar = 0; bar < bars; ++bar) {
    // Root plus progression step: in track 0, bar 1 has chord 60 + 5 = 65, with the pad an octave
    // lower at 53, 57 and 60.
    const int chord = style.root + style.progression[bar % 4];
    const int64_t at = intro + static_cast<int64_t>(bar) * 4 * beat_frames;
    for (int n : {0, third, 7})
      AddNote(out, at, 4 * beat, NoteHz(chord + n - 12), 0.10f, 0.0f, 2, intro, loop);
    // The bass plays two octaves below the chord and moves up a fifth on the third beat: 41, 41,
    // 48, 41 for chord 65.
    for (int b = 0; b < 4; ++b)
      AddNote(out, at + b * beat_frames, beat * 0.9, NoteHz(chord - 24 + (b == 2 ? 7 : 0)), 0.30f, -0.2f, 1,
              intro, loop);
    // An arpeggio of eighths, now and then a step of the scale above.
    const int arp[8] = {0, third, 7, 12, 7, third, 0, 7};
    for (int e = 0; e < 8; ++e) {
      int note = chord + arp[e];
      // About one note in five is raised by two semitones.
      if (random.Next() % 5 == 0) note += 2;
      // Multiplying before halving keeps the rounding of an odd beat_frames from adding up over
      // the bar. Odd and even notes go to opposite sides.
      AddNote(out, at + e * beat_frames / 2, beat * 1.5, NoteHz(note), 0.16f, 0.3f * ((e % 2) ? 1 : -1), 0,
              intro, loop);
    }
  }
  Normalise(out, 0.5f);
  return out;
}

Pcm MakeAmbient(int kind) {
  Pcm out;
  out.rate = 22050;
  out.channels = 2;
  const int64_t frames = out.rate * 6;
  out.samples.assign(static_cast<size_t>(frames) * 2, 0.0f);
  out.loop_start = 0;
  out.loop_length = frames;
  Random random(kind == 0 ? 0x5A1Du : 0x77DDu);
  // The noise is drawn beforehand because both filter passes must see the same input; fresh noise
  // in the second pass would break the match at the seam.
  std::vector<float> noise(static_cast<size_t>(frames) * 2);
  for (float& n : noise) n = random.Signed();
  // The filters run over the buffer twice and keep the second pass, so their state at the end
  // matches the start: the loop has no click.
  for (int c = 0; c < 2; ++c) {
    // The state is declared outside the pass loop so that it carries over from the first pass into
    // the second.
    float low = 0.0f, band = 0.0f;
    for (int pass = 0; pass < 2; ++pass) {
      for (int64_t i = 0; i < frames; ++i) {
        const float in = noise[static_cast<size_t>(i) * 2 + c];
        float v;
        if (kind == 0) {  // rain: bright noise
          low += 0.35f * (in - low);
          // Subtracting the low-passed signal leaves the high part of the noise.
          v = (in - low) * 0.6f;
        } else {  // wind: dark noise breathing in and out
          low += 0.02f * (in - low);
          band += 0.05f * (low - band);
          // Exactly two swells fit into the loop, so the volume also meets at the seam; it moves
          // between 0.2 and 1.0. Adding c shifts the second channel by one radian, so the sides do
          // not breathe together.
          const double swell = 0.6 + 0.4 * std::sin(kTau * 2.0 * static_cast<double>(i) / frames + c);
          v = static_cast<float>(band * 6.0 * swell);
        }
        if (pass == 1) out.samples[static_cast<size_t>(i) * 2 + c] = v;
      }
    }
  }
  if (kind == 0) {  // droplets
    for (int d = 0; d < 60; ++d) {
      const int64_t at = random.Next() % frames;
      const float pan = random.Signed() * 0.8f;
      const double hz = 1800 + random.Uniform() * 2400;
      for (int64_t i = 0; i < 600; ++i) {
        const double t = static_cast<double>(i) / out.rate;
        const auto v = static_cast<float>(std::sin(kTau * hz * t) * std::exp(-t * 90) * 0.5);
        // A droplet near the end continues at the start, as the loop covers the whole buffer.
        const size_t f = static_cast<size_t>((at + i) % frames);
        out.samples[f * 2] += v * (1.0f - pan);
        out.samples[f * 2 + 1] += v * (1.0f + pan);
      }
    }
  }
  Normalise(out, 0.35f);
  return out;
}

Pcm MakeEffect(const std::string& name) {
  Pcm out;
  out.rate = 22050;
  out.channels = 2;
  Random random(static_cast<uint32_t>(std::hash<std::string>{}(name)));
  // Replaces the whole buffer and writes the same value to both channels. The sample function is
  // called once per frame in rising time, which matters for the rustle because it draws from
  // random; the other effects depend on t alone.
  auto tone = [&](double seconds, auto&& sample) {
    const auto frames = static_cast<size_t>(seconds * out.rate);
    out.samples.assign(frames * 2, 0.0f);
    for (size_t i = 0; i < frames; ++i) {
      const double t = static_cast<double>(i) / out.rate;
      const auto v = static_cast<float>(sample(t));
      out.samples[i * 2] = v;
      out.samples[i * 2 + 1] = v;
    }
  };
  if (name == "se_click") {
    tone(0.08, [](double t) { return std::sin(kTau * 1400 * t) * std::exp(-t * 70); });
  } else if (name == "se_chime") {
    tone(1.6, [](double t) {
      return (std::sin(kTau * 880 * t) + 0.5 * std::sin(kTau * 2420 * t) + 0.25 * std::sin(kTau * 3960 * t)) *
             std::exp(-t * 2.5);
    });
  } else if (name == "se_knock") {
    tone(0.5, [](double t) {
      // Time restarts at 0.25 s, so the same decaying thump is heard twice.
      const double a = t < 0.25 ? t : t - 0.25;
      return std::sin(kTau * 120 * a) * std::exp(-a * 40) +
             0.3 * std::sin(kTau * 310 * a) * std::exp(-a * 60);
    });
  } else if (name == "se_select") {
    tone(0.3, [](double t) { return std::sin(kTau * (t < 0.12 ? 660 : 990) * t) * std::exp(-t * 9); });
  } else {  // se_paper and anything else: a rustle
    // The half sine is zero at both ends of the 0.4 s, so the noise swells and fades.
    tone(0.4, [&](double t) { return random.Signed() * std::sin(std::numbers::pi * t / 0.4) * 0.7; });
  }
  Normalise(out, 0.5f);
  return out;
}

// Speaks random vowels and notes when the voice is silent. The lead-in and each gap between words
// become a rest in milliseconds, so four words give four rests; the closing silence is not listed.
// The seed fixes syllables, vowels and lengths.
Voice MakeVoice(float pitch, int words, uint32_t seed) {
  // Formants (F1, F2) of the five vowels.
  static const double kVowels[5][2] = {{800, 1200}, {300, 2300}, {350, 1300}, {500, 1900}, {500, 800}};
  Voice voice;
  Pcm& out = voice.pcm;
  out.rate = 44100;
  out.channels = 1;
  Random random(seed);
  std::vector<float> samples;
  auto silence = [&](double seconds) {
    samples.resize(samples.size() + static_cast<size_t>(seconds * out.rate), 0.0f);
  };
  // The sound is mono, so the sample count is the time: 6615 samples after the lead-in give 150
  // ms.
  auto ms_now = [&] { return static_cast<uint32_t>(samples.size() * 1000 / static_cast<size_t>(out.rate)); };
  silence(0.15);
  voice.rests.push_back({0, ms_now()});
  for (int w = 0; w < words; ++w) {
    const int syllables = 2 + static_cast<int>(random.Next() % 3);
    for (int s = 0; s < syllables; ++s) {
      const auto& vowel = kVowels[random.Next() % 5];
      const double seconds = 0.13 + random.Uniform() * 0.07;
      const auto frames = static_cast<size_t>(seconds * out.rate);
      // A pulse train through two resonators; the pitch falls a little over the syllable.
      double y1[2] = {0, 0}, y2[2] = {0, 0}, phase = 0;
      for (size_t i = 0; i < frames; ++i) {
        const double t = static_cast<double>(i) / out.rate;
        // Phase counts cycles, and the pitch sinks by 8 percent over the syllable, from 230 to
        // about 212 Hz.
        phase += pitch * (1.0 - 0.08 * t / seconds) / out.rate;
        // Subtracting 1 rather than resetting to 0 keeps the fraction, so a period such as 191.7
        // samples is right on average.
        const double pulse = phase >= 1.0 ? (phase -= 1.0, 1.0) : 0.0;
        double v = 0;
        for (int f = 0; f < 2; ++f) {
          // A two-pole resonator tuned to the formant. The radius r, about 0.994 here, sets a
          // bandwidth of 90 Hz and must stay below 1, or the ringing would grow without end.
          const double r = std::exp(-std::numbers::pi * 90.0 / out.rate);
          const double c = 2 * r * std::cos(kTau * vowel[f] / out.rate);
          const double y = pulse + c * y1[f] - r * r * y2[f];
          // The older output has to be saved before y1 is overwritten.
          y2[f] = y1[f];
          y1[f] = y;
          v += y * (f == 0 ? 1.0 : 0.6);
        }
        // Zero at both ends, so syllables join each other and the silences without clicks,
        // although the resonators start afresh each time.
        const double env = std::sin(std::numbers::pi * t / seconds);
        samples.push_back(static_cast<float>(v * env));
      }
    }
    if (w + 1 < words) {
      const uint32_t start = ms_now();
      silence(0.18 + random.Uniform() * 0.12);
      voice.rests.push_back({start, ms_now()});
    }
  }
  silence(0.1);
  // The samples move into voice.pcm through the reference out; ms_now reads samples, so it must
  // not be used after this.
  out.samples = std::move(samples);
  Normalise(out, 0.6f);
  return voice;
}

}  // namespace nem::sound_gen
