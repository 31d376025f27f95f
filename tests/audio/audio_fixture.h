// Sound files for the audio tests, made at run time: WAVE bytes written here, and Ogg / WAVE
// files made by the real tools (oggenc, sox).
#pragma once

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

namespace nem::test {

inline void PutLe(std::string& out, uint32_t value, int bytes) {
  for (int i = 0; i < bytes; ++i) out.push_back(static_cast<char>((value >> (8 * i)) & 0xFF));
}

// A RIFF WAVE file of 16-bit PCM. `fmt_size` above 16 appends an extra-size field (0) and pads.
inline std::string WaveBytes(int rate, int channels, const std::vector<int16_t>& samples,
                             uint32_t fmt_size = 16) {
  std::string fmt;
  PutLe(fmt, 1, 2);
  PutLe(fmt, static_cast<uint32_t>(channels), 2);
  PutLe(fmt, static_cast<uint32_t>(rate), 4);
  PutLe(fmt, static_cast<uint32_t>(rate * channels * 2), 4);
  PutLe(fmt, static_cast<uint32_t>(channels * 2), 2);
  PutLe(fmt, 16, 2);
  fmt.resize(fmt_size, '\0');
  std::string data(reinterpret_cast<const char*>(samples.data()), samples.size() * 2);
  std::string out = "RIFF";
  PutLe(out, static_cast<uint32_t>(4 + 8 + fmt.size() + 8 + data.size()), 4);
  out += "WAVEfmt ";
  PutLe(out, static_cast<uint32_t>(fmt.size()), 4);
  out += fmt;
  out += "data";
  PutLe(out, static_cast<uint32_t>(data.size()), 4);
  out += data;
  return out;
}

// A ramp that never repeats within 30,000 frames: frame i holds i % 30000 - 15000 (and its
// negative on the right channel), so any gap or repetition shows.
inline std::vector<int16_t> Ramp(size_t frames, int channels) {
  std::vector<int16_t> s;
  for (size_t i = 0; i < frames; ++i) {
    const auto v = static_cast<int16_t>(static_cast<int>(i % 30000) - 15000);
    s.push_back(v);
    if (channels == 2) s.push_back(static_cast<int16_t>(-v));
  }
  return s;
}

inline bool Run(const std::string& command) {
  return std::system((command + " >/dev/null 2>&1").c_str()) == 0;
}

inline bool HaveTools() {
  return Run("command -v oggenc") && Run("command -v sox");
}

}  // namespace nem::test
