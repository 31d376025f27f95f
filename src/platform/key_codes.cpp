/*
 * Key names become key codes in one of two ways: a single character indexes the letter or digit
 * table, and a longer name is searched for in a list, ignoring ASCII case.
 */
#include "platform/key_codes.h"

#include <string>

#include "platform/posix_files.h"

namespace nem::platform {
namespace {

struct NamedKey {
  std::string_view name;
  uint8_t code;
};

using namespace keycode;

// Several names may share a code, such as Return and Enter. Single-character names would have no
// effect here, because KeyCodeForName settles those before the search.
constexpr NamedKey kNamedKeys[] = {
    {"Return", kReturn}, {"Enter", kReturn},   {"Space", kSpace},
    {"Up", kUp},         {"Down", kDown},      {"Left", kLeft},
    {"Right", kRight},   {"LShift", kLShift},  {"RShift", kRShift},
    {"Shift", kLShift},  {"LCtrl", kLControl}, {"RCtrl", kRControl},
    {"Ctrl", kLControl}, {"PageUp", kPageUp},  {"PageDown", kPageDown},
    {"Home", kHome},     {"End", kEnd},        {"Escape", kEscape},
    {"Esc", kEscape},    {"Alt", kLAlt},       {"LAlt", kLAlt},
    {"RAlt", kRAlt},     {"Tab", kTab},        {"Backspace", kBackspace},
    {"Insert", kInsert}, {"Delete", kDelete},  {"KpEnter", kNumEnter},
    {"Kp0", kNum0},      {"Kp1", kNum1},       {"Kp2", kNum2},
    {"Kp3", kNum3},      {"Kp4", kNum4},       {"Kp5", kNum5},
    {"Kp6", kNum6},      {"Kp7", kNum7},       {"Kp8", kNum8},
    {"Kp9", kNum9},      {"F1", kF1},          {"F2", kF2},
    {"F3", kF3},         {"F4", kF4},          {"F5", kF5},
    {"F6", kF6},         {"F7", kF7},          {"F8", kF8},
    {"F9", kF9},         {"F10", kF10},        {"F11", kF11},
    {"F12", kF12},
};

// Letters in alphabetical order and digits 0-9.
constexpr uint8_t kLetters[26] = {kA, kB, kC, kD, kE, kF, kG, kH, kI, kJ, kK, kL, kM,
                                  kN, kO, kP, kQ, kR, kS, kT, kU, kV, kW, kX, kY, kZ};
// Indexed by the digit's value. A table is needed because k0 is 11 and follows k9, which is 10.
constexpr uint8_t kDigits[10] = {k0, k1, k2, k3, k4, k5, k6, k7, k8, k9};

}  // namespace

std::optional<uint8_t> KeyCodeForName(std::string_view name) {
  if (name.size() == 1) {
    const char c = name[0];
    // Codes follow the keyboard's rows, not the alphabet: 'C' gives index 2 and so kC, 46.
    if (c >= 'A' && c <= 'Z') return kLetters[c - 'A'];
    if (c >= 'a' && c <= 'z') return kLetters[c - 'a'];
    if (c >= '0' && c <= '9') return kDigits[c - '0'];
    return std::nullopt;
  }
  // An empty name also comes here, matches no entry and yields nothing.
  for (const NamedKey& key : kNamedKeys) {
    if (EqualsIgnoreAsciiCase(key.name, name)) return key.code;
  }
  return std::nullopt;
}

}  // namespace nem::platform
