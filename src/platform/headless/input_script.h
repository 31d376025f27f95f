// The timed input script of the headless runner: one event a line, "MS VERB ARGS", times in
// virtual milliseconds, '#' starts a comment. Verbs:
//   move X Y             pointer to game coordinates X, Y
//   down left|right      button down        up left|right   button up
//   click X Y            move, button down, 50 ms later button up
//   key NAME down|up     a key (names: Return Space Up ... A-Z 0-9, see KeyCodeForName)
//   press NAME           key down, 50 ms later key up
//   wheel N              wheel delta N (positive away from the player)
//   close                the window's close box
//   type TEXT            TEXT (UTF-8; its words joined by single spaces) committed by the input
//                        method, as typed into a text field
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "platform/result.h"

namespace nem::platform::headless {

struct InputEvent {
  enum class Kind { kMove, kButtonDown, kButtonUp, kKeyDown, kKeyUp, kWheel, kClose, kText };
  uint32_t time = 0;
  Kind kind = Kind::kMove;
  int32_t x = 0, y = 0;  // kMove: game coordinates
  int button = 0;        // 0 left, 1 right
  uint8_t key = 0;       // key code
  int32_t wheel = 0;
  std::string text;  // kText: UTF-8
  int line = 0;  // line of the script it came from

  bool operator==(const InputEvent&) const = default;
};

// The script's events in the order they take effect (by time; events of the same time in script
// order). click and press are expanded into their parts. An error names the line.
Result<std::vector<InputEvent>> ParseInputScript(std::string_view text);

}  // namespace nem::platform::headless
