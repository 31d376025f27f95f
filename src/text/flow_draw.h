// Drawing the short texts of the play flow (choices, backlog entries) with a window's layout:
// characters one cell apart (character spacing + cell width), a new line when the line is full,
// each character with its edge. Shared by the choice list and the backlog.
#pragma once

#include <cstdint>
#include <string_view>

#include "graphics/buffer.h"
#include "graphics/image_record.h"
#include "platform/platform.h"
#include "text/anti_font.h"
#include "text/message_window.h"

namespace nem {

// The message font settings a drawing needs. The host selects the message font into `font`
// first (SelectMessageFont); a null font draws nothing but still lays the text out.
struct MessageLook {
  CAntiFont* font = nullptr;
  int32_t size = 0;            // S
  int32_t cell_width = 0;      // W
  uint32_t colour = 0xFFFFFF;  // the text colour, 0x00BBGGRR
  uint32_t edge_colour = 0;    // 0x00BBGGRR
  int32_t edge_width = 0;
  bool anti_alias = true;

  int32_t LineHeight(const MessageWindow& w) const { return w.line_spacing + size; }
  int32_t Advance(const MessageWindow& w) const { return w.char_spacing + cell_width; }
};

// Lays out `text` from (x0, y0) (screen coordinates): a character per cell, a new line once the
// line holds `chars_per_line` characters (no limit when that is 0 or less). The escapes of story
// text ('@' or '\' with a letter) take no cell: N starts a new line, C skips its voice name, a
// digit is a picture glyph; "[name]" is drawn as 【name】 on a line of its own; a line-feed byte
// starts a new line. Nothing is drawn on the lines from `max_lines` on (negative: no limit).
// Draws in `colour` when `dst` is given; returns the number of lines the text takes (at least 1
// for any text, 0 for an empty one).
int32_t DrawFlowText(CBuffer* dst, const MessageLook& look, const MessageWindow& window, int32_t x0,
                     int32_t y0, std::string_view text, uint32_t colour, int32_t max_lines = -1);

// A picture record's pixels as a buffer view (empty when it holds none).
CBuffer PictureView(const ImageRecord& picture);
// Frame `frame` of `frames` equal frames stacked vertically at (x, y), by its alpha at constant k
// (plain colour pictures by k alone).
void BlendPictureFrame(const ImageRecord& picture, CBuffer& dst, int32_t x, int32_t y, int32_t frame,
                       int32_t frames, int32_t k);

}  // namespace nem
