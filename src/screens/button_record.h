// One element of a system screen: where it lies on the 1280 x 720 screen and where its pictures
// lie in the screen's chip sheet (normal, under the pointer, pressed, and a fourth state).
#pragma once

#include <cstdint>

namespace nem {

struct ButtonRecord {
  int32_t x, y, width, height;
  int32_t normal_x, normal_y;
  int32_t hover_x, hover_y;
  int32_t pressed_x, pressed_y;
  int32_t fourth_x, fourth_y;
  int32_t reserved0, reserved1;
};

}  // namespace nem
