/*
 * Runs script text through ParseInputScript and checks either the whole event list or the error
 * text. The expected events are built by hand, each with its millisecond time and the script line
 * it came from. One verb can give several events, so the list is ordered by time and not by script
 * line. Key names go through KeyCodeForName, which is also tested alone against fixed codes.
 */
#include "platform/headless/input_script.h"

#include <gtest/gtest.h>

#include "platform/key_codes.h"

namespace nem::platform::headless {
namespace {

using Kind = InputEvent::Kind;

// Leaves the other fields at their defaults, so a test sets only what its verb fills in. The left
// button is such a default: "down left" is expected without setting button, while "up right" needs
// button = 1.
InputEvent Ev(uint32_t t, Kind kind, int line) {
  InputEvent e;
  e.time = t;
  e.kind = kind;
  e.line = line;
  return e;
}

TEST(InputScript, ParsesEveryVerbAndExpandsClicksAndPresses) {
  const char* script =
      "# a comment line\n"
      "\n"
      "100 move 10 20   # trailing comment\n"
      "200 down left\n"
      "250 up right\r\n"
      "300 click 640 360\n"
      "310 key LShift down\n"
      "320 press return\n"
      "400 wheel -120\n"
      "450 type two  words  あ\n"
      "500 close";
  auto events = ParseInputScript(script);
  ASSERT_TRUE(events) << events.error();

  std::vector<InputEvent> want;
  InputEvent e = Ev(100, Kind::kMove, 3);
  e.x = 10, e.y = 20;
  want.push_back(e);
  want.push_back(Ev(200, Kind::kButtonDown, 4));
  e = Ev(250, Kind::kButtonUp, 5);
  e.button = 1;
  want.push_back(e);
  e = Ev(300, Kind::kMove, 6);
  e.x = 640, e.y = 360;
  want.push_back(e);
  e.kind = Kind::kButtonDown;
  want.push_back(e);
  e = Ev(310, Kind::kKeyDown, 7);
  e.key = keycode::kLShift;
  want.push_back(e);
  e = Ev(320, Kind::kKeyDown, 8);
  e.key = keycode::kReturn;
  want.push_back(e);
  e = Ev(350, Kind::kButtonUp, 6);  // the click's release, 50 ms later, in time order
  e.x = 640, e.y = 360;
  want.push_back(e);
  // Like a click, a press holds for 50 ms: 320 + 50 = 370, which sorts after the click's release
  // at 350.
  e = Ev(370, Kind::kKeyUp, 8);
  e.key = keycode::kReturn;
  want.push_back(e);
  e = Ev(400, Kind::kWheel, 9);
  e.wheel = -120;
  want.push_back(e);
  e = Ev(450, Kind::kText, 10);
  e.text = "two words あ";  // the words joined by single spaces
  want.push_back(e);
  want.push_back(Ev(500, Kind::kClose, 11));
  EXPECT_EQ(*events, want);
}

TEST(InputScript, KeyNamesUseTheKeyboardNumbering) {
  struct Case {
    const char* name;
    int code;
  };
  // Letter codes follow key positions, not the alphabet: Z, X, C and V are 44 to 47. Case does not
  // matter: "q" is found here in lower case, and the script above uses "return".
  const Case cases[] = {{"Return", 28},  {"Space", 57},     {"Up", 200},    {"Down", 208}, {"Left", 203},
                        {"Right", 205},  {"LShift", 42},    {"RShift", 54}, {"LCtrl", 29}, {"RCtrl", 157},
                        {"PageUp", 201}, {"PageDown", 209}, {"Home", 199},  {"End", 207},  {"Escape", 1},
                        {"Alt", 56},     {"Z", 44},         {"X", 45},      {"C", 46},     {"V", 47},
                        {"A", 30},       {"q", 16},         {"M", 50},      {"1", 2},      {"0", 11}};
  for (const Case& c : cases) {
    auto code = KeyCodeForName(c.name);
    ASSERT_TRUE(code) << c.name;
    EXPECT_EQ(*code, c.code) << c.name;
  }
  EXPECT_FALSE(KeyCodeForName("Hyper"));
}

TEST(InputScript, BadLinesNameTheLine) {
  struct Case {
    const char* script;
    const char* fragment;
  };
  // A click or press needs room for its release 50 ms later, so its last start is 4294967295 - 50
  // = 4294967245. One later, 4294967246 + 50 is 2^32 and would wrap to 0.
  const Case cases[] = {
      {"10 move 1 2\nabc move 1 2", "line 2: the time"},
      {"-5 close", "line 1: the time"},
      {"10", "line 1: a verb is missing"},
      {"10 jump", "line 1: unknown verb 'jump'"},
      {"\n\n10 move 1", "line 3: usage: MS move X Y"},
      {"10 click 1 two", "line 1: coordinates"},
      {"10 down middle", "line 1: unknown button 'middle'"},
      {"10 key Hyper down", "line 1: unknown key 'Hyper'"},
      {"10 key Z sideways", "line 1: a key goes 'down' or 'up'"},
      {"10 press", "line 1: usage: MS press NAME"},
      {"10 wheel 1.5", "line 1: the wheel delta"},
      {"10 close now", "line 1: usage: MS close"},
      {"10 type", "line 1: usage: MS type TEXT"},
      // The clock reads 32 bits: a later time, or a release that would wrap before its press.
      {"4294967296 close",
       "line 1: the time 4294967296 is past the last one the runner reaches (4294967295 ms)"},
      {"99999999999999999999999 close", "line 1: the time 99999999999999999999999 is past"},
      {"4294967290 click 1 2", "past the last one the runner reaches (4294967245 ms for click)"},
      {"4294967246 press Z", "(4294967245 ms for press)"},
  };
  for (const Case& c : cases) {
    auto events = ParseInputScript(c.script);
    ASSERT_FALSE(events) << c.script;
    // Looks for the fragment anywhere in the message, so a case can leave out the line prefix or
    // the ending.
    EXPECT_NE(events.error().find(c.fragment), std::string::npos) << c.script << " -> " << events.error();
  }
  // The last reachable times themselves are fine.
  EXPECT_TRUE(ParseInputScript("4294967295 close\n4294967245 click 1 2\n"));
}

}  // namespace
}  // namespace nem::platform::headless
