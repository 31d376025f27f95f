// Whole-file reads and crash-safe writes of the saved-data files.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "platform/platform.h"

namespace nem {

// Writes `bytes` as the file `path`: into a temporary file beside it, flushed to disk, then
// renamed over the old one, so a crash or a full disk leaves either the old file or the new one
// whole. The temporary file is removed when anything fails. The written file is locked while it
// is written, as readers lock it while they read.
bool WriteFileSafely(platform::Files& files, std::string_view path, std::span<const uint8_t> bytes);

// The whole file, read under a lock of its bytes; nullopt when it is missing or unreadable.
std::optional<std::vector<uint8_t>> ReadWholeFile(platform::Files& files, std::string_view path);

}  // namespace nem
