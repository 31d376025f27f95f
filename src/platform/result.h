// Value-or-error results of readers of outside bytes: the error is a message for the player
// or the game maker (Shift-JIS when it is shown in a message box).
#pragma once

#include <expected>
#include <string>

namespace nem {

template <class T>
using Result = std::expected<T, std::string>;

inline std::unexpected<std::string> Fail(std::string message) {
  return std::unexpected(std::move(message));
}

}  // namespace nem
