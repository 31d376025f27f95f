/*
 * Turns the text of an input script into the list of timed events that the headless platform
 * plays. Each line is cut into words, its time is checked, and its verb then adds one event or,
 * for click and press, several. The first bad line ends the parse with an error that names the
 * line. The finished list is sorted by time, because the platform applies it front to back.
 */
#include "platform/headless/input_script.h"

#include <algorithm>
#include <charconv>
#include <string>

#include "platform/key_codes.h"

namespace nem::platform::headless {
namespace {

constexpr uint32_t kPressMs = 50;  // click and press: from down to up

// The words are views into the script text, so it must outlive them. Counting the carriage return
// as a blank lets files with CRLF line ends through.
std::vector<std::string_view> Words(std::string_view line) {
  std::vector<std::string_view> words;
  size_t i = 0;
  while (i < line.size()) {
    while (i < line.size() && (line[i] == ' ' || line[i] == '\t' || line[i] == '\r')) ++i;
    const size_t start = i;
    while (i < line.size() && line[i] != ' ' && line[i] != '\t' && line[i] != '\r') ++i;
    if (i > start) words.push_back(line.substr(start, i - start));
  }
  return words;
}

// The whole word must be the number: 12 passes, 12px and +12 do not, nor does a value too large
// for T.
template <class T>
bool ParseNumber(std::string_view text, T& out) {
  const char* end = text.data() + text.size();
  auto [ptr, ec] = std::from_chars(text.data(), end, out);
  return ec == std::errc() && ptr == end;
}

std::string Error(int line, std::string_view what) {
  return "input script line " + std::to_string(line) + ": " + std::string(what);
}

}  // namespace

Result<std::vector<InputEvent>> ParseInputScript(std::string_view text) {
  std::vector<InputEvent> events;
  int line_number = 0;
  size_t pos = 0;
  // After the last line pos is size + 1, which ends the loop even when that line is blank and
  // skips the break at the bottom. An empty script yields an empty list.
  while (pos <= text.size()) {
    size_t end = text.find('\n', pos);
    if (end == std::string_view::npos) end = text.size();
    std::string_view line = text.substr(pos, end - pos);
    pos = end + 1;
    ++line_number;
    // Cut before the verb is known, so the text of type cannot contain a '#'.
    if (const size_t hash = line.find('#'); hash != std::string_view::npos) line = line.substr(0, hash);
    const std::vector<std::string_view> w = Words(line);
    if (w.empty()) continue;

    InputEvent e;
    e.line = line_number;
    uint64_t time = 0;
    const auto [time_end, time_error] = std::from_chars(w[0].data(), w[0].data() + w[0].size(), time);
    if (time_end != w[0].data() + w[0].size() ||
        (time_error != std::errc() && time_error != std::errc::result_out_of_range))
      return Fail(Error(line_number, "the time '" + std::string(w[0]) + "' is not a number of milliseconds"));
    // from_chars leaves time untouched on overflow, so it is set to the largest value for the
    // range check below to refuse; otherwise it would pass as 0.
    if (time_error == std::errc::result_out_of_range) time = UINT64_MAX;
    if (w.size() < 2) return Fail(Error(line_number, "a verb is missing after the time"));
    const std::string_view verb = w[1];
    // The virtual clock reads 32 bits; click and press end 50 ms after their time, which must
    // not wrap round to before it.
    const uint64_t last = UINT32_MAX - (verb == "click" || verb == "press" ? kPressMs : 0);
    // For click and press the last time is 4294967245, for the other verbs 4294967295.
    if (time > last)
      return Fail(
          Error(line_number, "the time " + std::string(w[0]) + " is past the last one the runner reaches (" +
                                 std::to_string(last) + " ms" +
                                 (last < UINT32_MAX ? " for " + std::string(verb) : std::string()) + ")"));
    e.time = static_cast<uint32_t>(time);
    // The count must match exactly; the 2 stands for time and verb. This check has to come before
    // w[2] and w[3] are read.
    auto want_args = [&](size_t n, std::string_view usage) -> Result<bool> {
      if (w.size() != n + 2) return Fail(Error(line_number, "usage: MS " + std::string(usage)));
      return true;
    };
    auto button = [&](std::string_view name) -> Result<int> {
      if (name == "left") return 0;
      if (name == "right") return 1;
      return Fail(Error(line_number, "unknown button '" + std::string(name) + "' (left or right)"));
    };
    auto key = [&](std::string_view name) -> Result<uint8_t> {
      if (auto code = KeyCodeForName(name)) return *code;
      return Fail(Error(line_number, "unknown key '" + std::string(name) + "'"));
    };
    auto coords = [&](InputEvent& m) -> Result<bool> {
      if (!ParseNumber(w[2], m.x) || !ParseNumber(w[3], m.y))
        return Fail(Error(line_number, "coordinates must be whole numbers"));
      return true;
    };

    if (verb == "move" || verb == "click") {
      if (auto ok = want_args(2, std::string(verb) + " X Y"); !ok) return Fail(ok.error());
      e.kind = InputEvent::Kind::kMove;
      if (auto ok = coords(e); !ok) return Fail(ok.error());
      // A click moves first, so that the button goes down at the new place: "100 click 5 6" gives
      // the move and the down at 100 and the up at 150.
      events.push_back(e);
      if (verb == "click") {
        InputEvent down = e, up = e;
        down.kind = InputEvent::Kind::kButtonDown;
        up.kind = InputEvent::Kind::kButtonUp;
        up.time = e.time + kPressMs;
        events.push_back(down);
        events.push_back(up);
      }
    } else if (verb == "down" || verb == "up") {
      if (auto ok = want_args(1, std::string(verb) + " left|right"); !ok) return Fail(ok.error());
      auto b = button(w[2]);
      if (!b) return Fail(b.error());
      e.kind = verb == "down" ? InputEvent::Kind::kButtonDown : InputEvent::Kind::kButtonUp;
      e.button = *b;
      events.push_back(e);
    } else if (verb == "key") {
      if (auto ok = want_args(2, "key NAME down|up"); !ok) return Fail(ok.error());
      auto k = key(w[2]);
      if (!k) return Fail(k.error());
      e.key = *k;
      if (w[3] == "down") {
        e.kind = InputEvent::Kind::kKeyDown;
      } else if (w[3] == "up") {
        e.kind = InputEvent::Kind::kKeyUp;
      } else {
        return Fail(Error(line_number, "a key goes 'down' or 'up', not '" + std::string(w[3]) + "'"));
      }
      events.push_back(e);
    } else if (verb == "press") {
      if (auto ok = want_args(1, "press NAME"); !ok) return Fail(ok.error());
      auto k = key(w[2]);
      if (!k) return Fail(k.error());
      e.key = *k;
      e.kind = InputEvent::Kind::kKeyDown;
      events.push_back(e);
      e.kind = InputEvent::Kind::kKeyUp;
      e.time += kPressMs;
      events.push_back(e);
    } else if (verb == "wheel") {
      if (auto ok = want_args(1, "wheel N"); !ok) return Fail(ok.error());
      if (!ParseNumber(w[2], e.wheel))
        return Fail(Error(line_number, "the wheel delta must be a whole number"));
      e.kind = InputEvent::Kind::kWheel;
      events.push_back(e);
    } else if (verb == "close") {
      if (auto ok = want_args(0, "close"); !ok) return Fail(ok.error());
      e.kind = InputEvent::Kind::kClose;
      events.push_back(e);
    } else if (verb == "type") {
      if (w.size() < 3) return Fail(Error(line_number, "usage: MS type TEXT"));
      e.kind = InputEvent::Kind::kText;
      // The words are joined with single spaces, so a run of blanks in the script shrinks to one.
      for (size_t k = 2; k < w.size(); ++k) {
        if (k > 2) e.text += ' ';
        e.text += w[k];
      }
      events.push_back(e);
    } else {
      return Fail(Error(line_number, "unknown verb '" + std::string(verb) + "'"));
    }
    if (end == text.size()) break;
  }
  // The release of a click can lie behind later lines: after a click at 100 and a move at 120, the
  // up at 150 must come last. The stable sort keeps events of equal time in script order, which
  // leaves a click's move before its down.
  std::stable_sort(events.begin(), events.end(),
                   [](const InputEvent& a, const InputEvent& b) { return a.time < b.time; });
  return events;
}

}  // namespace nem::platform::headless
