// The key codes the engine reads: the numbering of the standard keyboard data format (scan-code
// order), one byte of the 256-byte keyboard state per code. Both platforms report keys in it.
#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

namespace nem::platform {

namespace keycode {
inline constexpr uint8_t kEscape = 1, k1 = 2, k2 = 3, k3 = 4, k4 = 5, k5 = 6, k6 = 7, k7 = 8, k8 = 9, k9 = 10,
                         k0 = 11, kMinus = 12, kEquals = 13, kBackspace = 14, kTab = 15, kQ = 16, kW = 17,
                         kE = 18, kR = 19, kT = 20, kY = 21, kU = 22, kI = 23, kO = 24, kP = 25,
                         kLBracket = 26, kRBracket = 27, kReturn = 28, kLControl = 29, kA = 30, kS = 31,
                         kD = 32, kF = 33, kG = 34, kH = 35, kJ = 36, kK = 37, kL = 38, kSemicolon = 39,
                         kApostrophe = 40, kGrave = 41, kLShift = 42, kBackslash = 43, kZ = 44, kX = 45,
                         kC = 46, kV = 47, kB = 48, kN = 49, kM = 50, kComma = 51, kPeriod = 52, kSlash = 53,
                         kRShift = 54, kMultiply = 55, kLAlt = 56, kSpace = 57, kCapital = 58, kF1 = 59,
                         kF2 = 60, kF3 = 61, kF4 = 62, kF5 = 63, kF6 = 64, kF7 = 65, kF8 = 66, kF9 = 67,
                         kF10 = 68, kNumLock = 69, kScroll = 70, kNum7 = 71, kNum8 = 72, kNum9 = 73,
                         kSubtract = 74, kNum4 = 75, kNum5 = 76, kNum6 = 77, kAdd = 78, kNum1 = 79,
                         kNum2 = 80, kNum3 = 81, kNum0 = 82, kDecimal = 83, kF11 = 87, kF12 = 88,
                         kNumEnter = 156, kRControl = 157, kDivide = 181, kRAlt = 184, kPause = 197,
                         kHome = 199, kUp = 200, kPageUp = 201, kLeft = 203, kRight = 205, kEnd = 207,
                         kDown = 208, kPageDown = 209, kInsert = 210, kDelete = 211, kLWin = 219, kRWin = 220,
                         kApps = 221;
}

// The code of a key name of the input script (Return, Space, Up, LShift, PageUp, Escape, Alt, A,
// 7, F1, Kp8 ...); letters of a name may be in either case. Nothing for an unknown name.
std::optional<uint8_t> KeyCodeForName(std::string_view name);

}  // namespace nem::platform
