// Drawing helpers of sprite pictures shared by the scene's files.
#pragma once

#include <cstdint>

#include "graphics/image_format.h"

namespace nem {

struct ImageRecord;
struct BlitSpan;

// Record `g` of the picture's animation table; an empty record when the table lacks it.
AnimRecord FindAnimRecord(const ImageRecord& record, int g);

// The frame shown now by a kind-1 or kind-3 picture: its pattern's entry at its position.
int CurrentPatternFrame(const ImageRecord& record);
// One step of the position of a kind-1 or kind-3 picture through its selected pattern.
void AdvancePattern(ImageRecord& record);
// The one blit of a still picture (kinds 24, 32, 8, -8) drawn at (x, y); false for other kinds.
bool StillSpriteBlit(const ImageRecord& record, int32_t x, int32_t y, int32_t frame, int32_t strip,
                     BlitSpan& out);

}  // namespace nem
