/*
 * Translates SDL scancodes into the engine's one-byte key codes. The pair list is the single place
 * where a key is assigned; on first use it is spread into an array indexed by scancode, and
 * KeyCodeForScancode reads that array after a range check. The result 0 means that the engine has
 * no code for the key, and both the key events and the polled keyboard state in the SDL platform
 * rely on that to skip it.
 */
#include <SDL.h>

#include <array>

#include "platform/key_codes.h"
#include "platform/sdl/sdl_platform.h"

namespace nem::platform::sdl {

namespace {
using namespace keycode;

struct Pair {
  SDL_Scancode scancode;
  uint8_t code;
};

// Scancodes name physical positions, not the letters printed on the keys, so the assignment stays
// the same under another keyboard layout. The order of the entries does not matter as long as each
// scancode appears once; with a duplicate, the later entry would win. A key left out, such as F13,
// reaches the engine neither as an event nor as state.
constexpr Pair kPairs[] = {
    {SDL_SCANCODE_ESCAPE, kEscape},
    {SDL_SCANCODE_1, k1},
    {SDL_SCANCODE_2, k2},
    {SDL_SCANCODE_3, k3},
    {SDL_SCANCODE_4, k4},
    {SDL_SCANCODE_5, k5},
    {SDL_SCANCODE_6, k6},
    {SDL_SCANCODE_7, k7},
    {SDL_SCANCODE_8, k8},
    {SDL_SCANCODE_9, k9},
    {SDL_SCANCODE_0, k0},
    {SDL_SCANCODE_MINUS, kMinus},
    {SDL_SCANCODE_EQUALS, kEquals},
    {SDL_SCANCODE_BACKSPACE, kBackspace},
    {SDL_SCANCODE_TAB, kTab},
    {SDL_SCANCODE_Q, kQ},
    {SDL_SCANCODE_W, kW},
    {SDL_SCANCODE_E, kE},
    {SDL_SCANCODE_R, kR},
    {SDL_SCANCODE_T, kT},
    {SDL_SCANCODE_Y, kY},
    {SDL_SCANCODE_U, kU},
    {SDL_SCANCODE_I, kI},
    {SDL_SCANCODE_O, kO},
    {SDL_SCANCODE_P, kP},
    {SDL_SCANCODE_LEFTBRACKET, kLBracket},
    {SDL_SCANCODE_RIGHTBRACKET, kRBracket},
    {SDL_SCANCODE_RETURN, kReturn},
    {SDL_SCANCODE_LCTRL, kLControl},
    {SDL_SCANCODE_A, kA},
    {SDL_SCANCODE_S, kS},
    {SDL_SCANCODE_D, kD},
    {SDL_SCANCODE_F, kF},
    {SDL_SCANCODE_G, kG},
    {SDL_SCANCODE_H, kH},
    {SDL_SCANCODE_J, kJ},
    {SDL_SCANCODE_K, kK},
    {SDL_SCANCODE_L, kL},
    {SDL_SCANCODE_SEMICOLON, kSemicolon},
    {SDL_SCANCODE_APOSTROPHE, kApostrophe},
    {SDL_SCANCODE_GRAVE, kGrave},
    {SDL_SCANCODE_LSHIFT, kLShift},
    {SDL_SCANCODE_BACKSLASH, kBackslash},
    {SDL_SCANCODE_Z, kZ},
    {SDL_SCANCODE_X, kX},
    {SDL_SCANCODE_C, kC},
    {SDL_SCANCODE_V, kV},
    {SDL_SCANCODE_B, kB},
    {SDL_SCANCODE_N, kN},
    {SDL_SCANCODE_M, kM},
    {SDL_SCANCODE_COMMA, kComma},
    {SDL_SCANCODE_PERIOD, kPeriod},
    {SDL_SCANCODE_SLASH, kSlash},
    {SDL_SCANCODE_RSHIFT, kRShift},
    {SDL_SCANCODE_KP_MULTIPLY, kMultiply},
    {SDL_SCANCODE_LALT, kLAlt},
    {SDL_SCANCODE_SPACE, kSpace},
    {SDL_SCANCODE_CAPSLOCK, kCapital},
    {SDL_SCANCODE_F1, kF1},
    {SDL_SCANCODE_F2, kF2},
    {SDL_SCANCODE_F3, kF3},
    {SDL_SCANCODE_F4, kF4},
    {SDL_SCANCODE_F5, kF5},
    {SDL_SCANCODE_F6, kF6},
    {SDL_SCANCODE_F7, kF7},
    {SDL_SCANCODE_F8, kF8},
    {SDL_SCANCODE_F9, kF9},
    {SDL_SCANCODE_F10, kF10},
    {SDL_SCANCODE_NUMLOCKCLEAR, kNumLock},
    {SDL_SCANCODE_SCROLLLOCK, kScroll},
    {SDL_SCANCODE_KP_7, kNum7},
    {SDL_SCANCODE_KP_8, kNum8},
    {SDL_SCANCODE_KP_9, kNum9},
    {SDL_SCANCODE_KP_MINUS, kSubtract},
    {SDL_SCANCODE_KP_4, kNum4},
    {SDL_SCANCODE_KP_5, kNum5},
    {SDL_SCANCODE_KP_6, kNum6},
    {SDL_SCANCODE_KP_PLUS, kAdd},
    {SDL_SCANCODE_KP_1, kNum1},
    {SDL_SCANCODE_KP_2, kNum2},
    {SDL_SCANCODE_KP_3, kNum3},
    {SDL_SCANCODE_KP_0, kNum0},
    {SDL_SCANCODE_KP_PERIOD, kDecimal},
    {SDL_SCANCODE_F11, kF11},
    {SDL_SCANCODE_F12, kF12},
    {SDL_SCANCODE_KP_ENTER, kNumEnter},
    {SDL_SCANCODE_RCTRL, kRControl},
    {SDL_SCANCODE_KP_DIVIDE, kDivide},
    {SDL_SCANCODE_RALT, kRAlt},
    {SDL_SCANCODE_PAUSE, kPause},
    {SDL_SCANCODE_HOME, kHome},
    {SDL_SCANCODE_UP, kUp},
    {SDL_SCANCODE_PAGEUP, kPageUp},
    {SDL_SCANCODE_LEFT, kLeft},
    {SDL_SCANCODE_RIGHT, kRight},
    {SDL_SCANCODE_END, kEnd},
    {SDL_SCANCODE_DOWN, kDown},
    {SDL_SCANCODE_PAGEDOWN, kPageDown},
    {SDL_SCANCODE_INSERT, kInsert},
    {SDL_SCANCODE_DELETE, kDelete},
    {SDL_SCANCODE_LGUI, kLWin},
    {SDL_SCANCODE_RGUI, kRWin},
    {SDL_SCANCODE_APPLICATION, kApps},
};

// Built once, by the first caller; C++ makes the initialisation of a local static safe between
// threads, and the reference stays valid afterwards. The array costs one byte per scancode and
// saves a search of the list for every key looked up.
const std::array<uint8_t, SDL_NUM_SCANCODES>& Table() {
  static const std::array<uint8_t, SDL_NUM_SCANCODES> table = [] {
    // The braces zero the array, which is what gives unlisted scancodes the result 0.
    std::array<uint8_t, SDL_NUM_SCANCODES> t{};
    for (const Pair& p : kPairs) t[p.scancode] = p.code;
    return t;
  }();
  return table;
}
}  // namespace

// Takes a plain int, so the range is checked before the cast: a negative value would otherwise
// become a huge index, and SDL_NUM_SCANCODES itself is already one past the end.
uint8_t KeyCodeForScancode(int scancode) {
  if (scancode < 0 || scancode >= SDL_NUM_SCANCODES) return 0;
  return Table()[static_cast<size_t>(scancode)];
}

}  // namespace nem::platform::sdl
