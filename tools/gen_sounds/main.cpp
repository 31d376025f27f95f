// gen_sounds OUTDIR: makes the demo game's sounds into OUTDIR/bgm, OUTDIR/env, OUTDIR/se and
// OUTDIR/cv: eight looping pieces of music, two ambient loops, five effects, and voiced lines
// with their lip-sync files (.cog).
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "synth.h"
#include "vorbis_writer.h"

namespace nem::sound_gen {
namespace {

// The lip-sync file: 20 bytes the reader skips, the rests as pairs of little-endian 32-bit
// millisecond times, and the end mark when fewer than 16 pairs are used.
std::string WriteCog(const std::vector<std::pair<uint32_t, uint32_t>>& rests, const std::string& path) {
  std::vector<uint8_t> bytes = {'N', 'E', 'M', ' ', 'l', 'i', 'p', ' ', 's', 'y', 'n', 'c'};
  bytes.resize(20, 0);
  auto word = [&bytes](uint32_t v) {
    for (int i = 0; i < 4; ++i) bytes.push_back(static_cast<uint8_t>(v >> (8 * i)));
  };
  const size_t count = std::min<size_t>(rests.size(), 16);
  for (size_t i = 0; i < count; ++i) {
    word(rests[i].first);
    word(rests[i].second);
  }
  if (count < 16) {
    word(0xFFFFFFFFu);
    word(0xFFFFFFFFu);
  }
  std::ofstream out(path, std::ios::binary);
  out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
  return out ? std::string() : "cannot write " + path;
}

int Run(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: gen_sounds OUTDIR\n");
    return 2;
  }
  namespace fs = std::filesystem;
  const fs::path dir = argv[1];
  for (const char* sub : {"bgm", "env", "se", "cv"}) fs::create_directories(dir / sub);
  std::vector<std::string> errors;
  int serial = 1;
  auto ogg = [&](const Pcm& pcm, const fs::path& path) {
    const std::string error = WriteOggVorbis(pcm, path.string(), serial++);
    if (!error.empty()) errors.push_back(error);
  };
  for (int track = 0; track < 8; ++track) {
    char name[16];
    std::snprintf(name, sizeof name, "bgm%02d.ogg", track + 1);
    ogg(MakeMusic(track), dir / "bgm" / name);
  }
  ogg(MakeAmbient(0), dir / "env" / "env_rain.ogg");
  ogg(MakeAmbient(1), dir / "env" / "env_wind.ogg");
  for (const char* effect : {"se_click", "se_chime", "se_knock", "se_select", "se_paper"})
    ogg(MakeEffect(effect), dir / "se" / (std::string(effect) + ".ogg"));
  // Voices: "aa" speaks higher than "ga"; the system voices call the brand at start-up, answer the
  // yes/no box and quitting.
  struct Line {
    const char* name;
    float pitch;
    int words;
  };
  const Line lines[] = {{"aa0001", 230, 4},   {"aa0002", 235, 3},   {"aa0003", 225, 5},
                        {"aa0004", 240, 2},   {"ga0001", 130, 4},   {"ga0002", 125, 3},
                        {"ga0003", 135, 5},   {"aa_sys00", 255, 3}, {"aa_sys03", 250, 2},
                        {"aa_sys04", 245, 1}, {"aa_sys05", 240, 1}, {"aa_sys06", 250, 2},
                        {"aa_sys07", 245, 2}};
  uint32_t seed = 0xC0FFEEu;
  for (const Line& line : lines) {
    Voice voice = MakeVoice(line.pitch, line.words, seed++);
    ogg(voice.pcm, dir / "cv" / (std::string(line.name) + ".ogg"));
    const std::string error =
        WriteCog(voice.rests, (dir / "cv" / (std::string(line.name) + ".cog")).string());
    if (!error.empty()) errors.push_back(error);
  }
  for (const std::string& error : errors) std::fprintf(stderr, "gen_sounds: %s\n", error.c_str());
  return errors.empty() ? 0 : 1;
}

}  // namespace
}  // namespace nem::sound_gen

int main(int argc, char** argv) {
  return nem::sound_gen::Run(argc, argv);
}
