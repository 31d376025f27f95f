// The system file "save/system.dat": the settings and the switches that outlive a game, always
// 1,292 bytes of little-endian words.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "persist/settings.h"
#include "platform/result.h"

namespace nem {

inline constexpr size_t kSystemFileSize = 1292;

struct SystemData {
  Settings settings = Settings::Defaults();
  int32_t antialias = 1;      // anti-aliased text on
  int32_t font_size = 20;     // message font size
  int32_t auto_mode = 0;      // auto mode on
  int32_t auto_no_delay = 0;  // advance as soon as a prompt is reached
  int32_t content_switch = 1;
};

std::vector<uint8_t> EncodeSystemFile(const SystemData& data);
// Refuses a file of another size or whose face name does not end within its field; values out
// of range are brought into range (Settings::Clamp).
Result<SystemData> DecodeSystemFile(std::span<const uint8_t> bytes);

}  // namespace nem
