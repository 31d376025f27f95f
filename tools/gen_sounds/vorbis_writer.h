// Ogg Vorbis files from the synthesizer's samples, with loop points as comments.
#pragma once

#include <string>

#include "synth.h"

namespace nem::sound_gen {

// Writes `pcm` as an Ogg Vorbis file; the stream's serial number comes from `serial`, so the
// bytes are the same on every build. Returns an error text, empty on success.
std::string WriteOggVorbis(const Pcm& pcm, const std::string& path, int serial);

}  // namespace nem::sound_gen
