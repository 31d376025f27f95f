// The save and load screen's pictures, laid out by the table the runtime reads: the two
// backgrounds (save_bk, load_bk) with the preview frame, the chip sheets (save_cp, load_cp: the
// slot in three states, the page buttons 1 to 10, the back button, the newest badge) and the
// dialog sheets (save_yn, load_yn: the box with the question, a frame for the comment field on
// the save dialog, the Yes and No buttons in their three states).

#include <string>
#include <utility>

#include "pictures.h"
#include "screens/save_layout.h"

namespace nem::gen {

namespace {

namespace sl = save_layout;

// The colours that tell the two faces apart. top and bottom are the ends of the vertical gradients
// in Background and DialogSheet; accent colours the frames, the discs and the hover and pressed
// buttons.
struct Look {
  Rgba top, bottom, accent;
};
// The save face is blue, the load face green; the rest is shared.
constexpr int kSaveFace = 0;
// Any kind other than kSaveFace gets the green look. The callers also index sl::kKinds with the
// same number, so a new kind needs an entry there as well as a branch here.
Look LookOf(int kind) {
  return kind == kSaveFace ? Look{Hex(0x2A3A78), Hex(0x101830), Hex(0x7AA8F0)}
                           : Look{Hex(0x24604C), Hex(0x0C2018), Hex(0x7AE0B0)};
}

// Draws one face back to front: gradient, discs, title, preview, hints. The places of the preview
// and the quick slot come from sl::kRecords, so the picture follows the table when it changes.
Result<void> Background(const Context& ctx, int kind) {
  auto font = OpenUiFont();
  if (!font) return Fail(font.error());
  const Look look = LookOf(kind);
  Canvas c(1280, 720);
  c.Paint([&](float, float y) { return Mix(look.top, look.bottom, Clamp01(y / 720)); });
  for (int i = 0; i < 24; ++i) {
    // Multiplying and wrapping scatters the discs without a random source, so each run gives the
    // same picture. For i = 7 the centre is (1477 % 1280, 959 % 720) = (197, 239) and the radius
    // 30 + 371 % 70 = 51.
    const Vec p{float((i * 211) % 1280), float((i * 137) % 720)};
    c.Circle(p, 30 + float((i * 53) % 70), Hex(0xFFFFFF, 0.05f), 8);
  }
  const sl::Kind& k = sl::kKinds[static_cast<size_t>(kind)];
  TextStyle title{.size = 44,
                  .fill = Hex(0xFFFFFF),
                  .outline = WithAlpha(look.accent, 0.8f),
                  .outline_width = 2,
                  .letter_spacing = 8};
  DrawTextCentred(c, **font, k.title, 200, 70, title);
  // The preview: a frame around it and, inside, the blank preview the screen shows for a slot
  // without a thumbnail.
  const ButtonRecord& pv = sl::kRecords[sl::kPreview];
  c.RoundRect(float(pv.x - 8), float(pv.y - 8), float(pv.width + 16), float(pv.height + 16), 10,
              WithAlpha(look.accent, 0.9f), 1.5f);
  // The constant distance of -1 counts each point as inside, so the box alone bounds this fill and
  // its corners stay square, unlike those of the frame, which reaches 8 px further out.
  c.Fill(
      {pv.x, pv.y, pv.x + pv.width, pv.y + pv.height}, [](Vec) { return -1.0f; },
      [&](Vec p) {
        return Mix(Hex(0x181828), Hex(0x0A0A14), Clamp01((p.y - float(pv.y)) / float(pv.height)));
      });
  TextStyle none{.size = 28, .fill = Hex(0xFFFFFF, 0.35f), .letter_spacing = 6};
  DrawTextCentred(c, **font, "NO DATA", float(pv.x + pv.width / 2), float(pv.y + pv.height / 2), none);
  TextStyle hint{.size = 18, .fill = Hex(0xFFFFFF, 0.6f)};
  DrawTextCentred(c, **font,
                  kind == kSaveFace ? "セーブする場所を選んでください" : "ロードするデータを選んでください",
                  float(pv.x + pv.width / 2), float(pv.y - 30), hint);
  // Only the load face labels the quick slot. The caption is centred 70 px right of the slot's
  // left edge and 14 px above its top.
  if (kind != kSaveFace) {
    const ButtonRecord& q = sl::kRecords[sl::kQuick];
    TextStyle label{.size = 16, .fill = Hex(0xFFFFFF, 0.7f)};
    DrawTextCentred(c, **font, "クイックセーブ", float(q.x + 70), float(q.y - 14), label);
  }
  return ctx.Opaque(kind == kSaveFace ? "save_bk" : "load_bk", c, 301 + uint32_t(kind));
}

// A rounded button face of `w` x `h` at (x, y) of the sheet in state 0 normal, 1 hover, 2 pressed.
void Face(Canvas& c, const Look& look, float x, float y, float w, float h, float radius, int state) {
  // Two nested boxes make the button. The border is inset by 2 px, which keeps the edge inside
  // this state's cell of the sheet, and the fill by 3.5 px, which leaves a 1.5 px rim. The fill is
  // translucent, so some of the border colour shows through it.
  const Vec centre{x + w / 2, y + h / 2};
  const Box box{int(x), int(y), int(x + w), int(y + h)};
  const Rgba border = state == 0 ? Hex(0xC8D0F0, 0.6f) : look.accent;
  const Rgba fill0 = state == 0   ? Hex(0x20284A, 0.75f)
                     : state == 1 ? Hex(0x3A4680, 0.85f)
                                  : WithAlpha(look.accent, 0.85f);
  const Rgba fill1 = state == 0   ? Hex(0x141A34, 0.75f)
                     : state == 1 ? Hex(0x283060, 0.85f)
                                  : Hex(0x4A5AA0, 0.85f);
  c.Fill(
      box, [&](Vec p) { return SdRoundBox(p, centre, w / 2 - 2, h / 2 - 2, radius); }, border);
  // The radius shrinks by the same 1.5 px as the box, which keeps the two corners concentric. For
  // a 36 px high face of radius 16, the border has half height 16 and the fill 14.5 with radius
  // 14.5, so both have fully round ends.
  c.Fill(
      box, [&](Vec p) { return SdRoundBox(p, centre, w / 2 - 3.5f, h / 2 - 3.5f, radius - 1.5f); },
      [&](Vec p) { return Mix(fill0, fill1, Clamp01((p.y - y) / h)); });
}

// Draws each chip where its record's normal, hover and pressed rows say the runtime will cut it
// out. What is not drawn keeps the canvas's initial state.
Result<void> ChipSheet(const Context& ctx, int kind) {
  auto font = OpenUiFont();
  if (!font) return Fail(font.error());
  const Look look = LookOf(kind);
  Canvas c(sl::kSheetWidth, sl::kSheetHeight);
  // One slot picture in three states is drawn, so only the first slot's record is read. It is
  // placed at column 0 of the sheet without consulting normal_x.
  const ButtonRecord& slot = sl::kRecords[sl::kFirstSlot];
  for (int state = 0; state < 3; ++state) {
    const float top = float(state == 0 ? slot.normal_y : state == 1 ? slot.hover_y : slot.pressed_y);
    Face(c, look, 0, top, float(slot.width), float(slot.height), 10, state);
    // A small disc where the label starts.
    c.Circle({28, top + 28}, 12, WithAlpha(look.accent, state == 2 ? 1.0f : 0.7f));
  }
  TextStyle number{.size = 20, .fill = Hex(0xFFFFFF), .outline = Hex(0x101830, 0.6f), .outline_width = 1};
  for (int p = 0; p < sl::kPages; ++p) {
    const ButtonRecord& r = sl::kRecords[static_cast<size_t>(sl::kFirstPage + p)];
    for (int state = 0; state < 3; ++state) {
      const float top = float(state == 0 ? r.normal_y : state == 1 ? r.hover_y : r.pressed_y);
      Face(c, look, float(r.normal_x), top, float(r.width), float(r.height), 12, state);
      // Pages are counted from 0 in the table and from 1 on the buttons. The caption offsets 24
      // and 25 are fixed and not taken from the record, so they need adjusting if the page buttons
      // change size.
      DrawTextCentred(c, **font, std::to_string(p + 1), float(r.normal_x) + 24, top + 25, number);
    }
  }
  const ButtonRecord& back = sl::kRecords[sl::kBack];
  TextStyle caption{.size = 22, .fill = Hex(0xFFFFFF), .outline = Hex(0x101830, 0.6f), .outline_width = 1};
  for (int state = 0; state < 3; ++state) {
    const float top = float(state == 0 ? back.normal_y : state == 1 ? back.hover_y : back.pressed_y);
    Face(c, look, float(back.normal_x), top, float(back.width), float(back.height), 16, state);
    DrawTextCentred(c, **font, "戻る", float(back.normal_x) + 64, top + 25, caption);
  }
  // The badge has a single state, so only its normal position is used. Its pill spans 2 to 70
  // across and 2 to 30 down within the cell, and the radius of 14 equals the half height, which
  // rounds the ends fully.
  const ButtonRecord& badge = sl::kRecords[sl::kBadge];
  const float bx = float(badge.normal_x), by = float(badge.normal_y);
  c.Fill(
      {int(bx), int(by), int(bx) + badge.width, int(by) + badge.height},
      [&](Vec p) {
        return SdRoundBox(p, {bx + 36, by + 16}, 34, 14, 14);
      },
      Hex(0xF05A8A));
  TextStyle fresh{.size = 18, .fill = Hex(0xFFFFFF), .letter_spacing = 2};
  DrawTextCentred(c, **font, "NEW", bx + 36, by + 17, fresh);
  return ctx.Alpha(kind == kSaveFace ? "save_cp" : "load_cp", c);
}

// The face takes the rows from top + 6 to top + 42, so the sheet's button rows must be at least
// that far apart. Buttons narrower than 100 px get the smaller lettering.
void DialogButton(Canvas& c, Font& font, const Look& look, const char* caption, float x, float top, float w,
                  int state) {
  Face(c, look, x + 4, top + 6, w - 8, 36, 16, state);
  TextStyle style{.size = w < 100 ? 18 : 22, .fill = Hex(0xFFFFFF)};
  DrawTextCentred(c, font, caption, x + w / 2, top + 25, style);
}

// Paints the dialog box at the sheet's origin, then the two buttons in each state at the rows the
// message layout defines. The buttons come last and so lie on top wherever a row meets the box.
Result<void> DialogSheet(const Context& ctx, int kind) {
  auto font = OpenUiFont();
  if (!font) return Fail(font.error());
  const Look look = LookOf(kind);
  Canvas c(sl::kDialogSheetWidth, sl::kDialogSheetHeight);
  const ButtonRecord& box = sl::kDialog[msg_layout::kBox];
  const Vec mid{float(box.width) / 2, float(msg_layout::kBoxHeight) / 2};
  // Half extents: the panel is 640 x 320 around mid. The three fills below stack a soft shadow 6
  // px larger, an accent plate, and a gradient plate 3 px smaller that leaves the accent visible
  // as a rim.
  const float pw = 320, ph = 160;
  const Box top{0, 0, box.width, msg_layout::kBoxHeight};
  c.Fill(
      top, [&](Vec p) { return SdRoundBox(p, mid, pw + 6, ph + 6, 24); }, Hex(0x000000, 0.3f), 10);
  c.Fill(
      top, [&](Vec p) { return SdRoundBox(p, mid, pw, ph, 20); }, WithAlpha(look.accent, 0.95f), 1.5f);
  c.Fill(
      top, [&](Vec p) { return SdRoundBox(p, mid, pw - 3, ph - 3, 18); },
      [&](Vec p) {
        return Mix(WithAlpha(look.top, 0.96f), WithAlpha(look.bottom, 0.97f), Clamp01((p.y - 60) / 300));
      });
  TextStyle wording{.size = 28, .fill = Hex(0xFFFFFF), .letter_spacing = 1};
  const sl::Kind& k = sl::kKinds[static_cast<size_t>(kind)];
  // The save question sits at 130 instead of 170 to leave room for the comment field. The field's
  // constants are screen positions, so the box's own position is subtracted to get sheet
  // positions.
  if (kind == kSaveFace) {
    DrawTextCentred(c, **font, k.question, mid.x, 130, wording);
    // The comment field is drawn by the screen; here only its caption and a frame around it.
    const float fx = float(sl::kFieldX - box.x), fy = float(sl::kFieldY - box.y);
    TextStyle small{.size = 16, .fill = Hex(0xFFFFFF, 0.75f)};
    DrawTextCentred(c, **font, "コメント", fx + 40, fy - 16, small);
    // The frame reaches 4 px beyond the field on each side, hence the 8 px added to width and
    // height.
    c.RoundRect(fx - 4, fy - 4, float(sl::kFieldWidth + 8), float(sl::kFieldHeight + 8), 6,
                WithAlpha(look.accent, 0.9f), 1.2f);
  } else {
    DrawTextCentred(c, **font, k.question, mid.x, 170, wording);
  }
  const ButtonRecord& yes = sl::kDialog[msg_layout::kYes];
  const ButtonRecord& no = sl::kDialog[msg_layout::kNo];
  // Indexed by state, so the order must stay normal, hover, pressed, matching what Face expects.
  const int rows[] = {msg_layout::kRowNormal, msg_layout::kRowHover, msg_layout::kRowPressed};
  for (int state = 0; state < 3; ++state) {
    DialogButton(c, **font, look, "はい", float(yes.normal_x), float(rows[state]), float(yes.width), state);
    DialogButton(c, **font, look, "いいえ", float(no.normal_x), float(rows[state]), float(no.width), state);
  }
  return ctx.Alpha(kind == kSaveFace ? "save_yn" : "load_yn", c);
}

// The message window's save and load buttons, 100 x 32 in three states like the window's other
// buttons.
Result<void> WindowButtons(const Context& ctx) {
  auto font = OpenUiFont();
  if (!font) return Fail(font.error());
  const std::pair<const char*, const char*> buttons[] = {{"wbtn_save", "セーブ"}, {"wbtn_load", "ロード"}};
  // The first picture that fails ends the job with its error, and the later ones are not written.
  for (const auto& [name, text] : buttons) {
    if (auto r = ctx.Alpha(name, WindowButtonPicture(**font, text)); !r) return r;
  }
  return {};
}

}  // namespace

// Only queues the work. The lambdas capture kind by value because the loop variable is gone once a
// job runs later. Each job in the loop is named like the picture it writes, while the last one
// writes two pictures under one name.
void AddSaveLoadJobs(std::vector<Job>& jobs) {
  for (int kind = 0; kind < 2; ++kind) {
    const std::string face = kind == kSaveFace ? "save" : "load";
    jobs.push_back({face + "_bk", [kind](const Context& ctx) { return Background(ctx, kind); }});
    jobs.push_back({face + "_cp", [kind](const Context& ctx) { return ChipSheet(ctx, kind); }});
    jobs.push_back({face + "_yn", [kind](const Context& ctx) { return DialogSheet(ctx, kind); }});
  }
  jobs.push_back({"wbtn_saveload", WindowButtons});
}

}  // namespace nem::gen
