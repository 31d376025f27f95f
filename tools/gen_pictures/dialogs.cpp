// The system screens' pictures: the yes/no box sheets (qload_yn, end_yn, title_yn, cfini_yn),
// the box with the question's wording on top, then the Yes and No buttons in their normal,
// hover and pressed states, laid out by the same table the runtime reads; and the start-up
// logos (ld_logo, ld_logo2).

#include "pictures.h"
#include "screens/msg_layout.h"

namespace nem::gen {

namespace {

namespace ml = msg_layout;

// One state of a button at (x, top) of the sheet, `w` x 48.
void DialogButton(Canvas& c, Font& font, const char* caption, float x, float top, float w, int state) {
  const float h = 48;
  const float dy = state == 2 ? 1.5f : 0.0f;
  Vec centre{x + w / 2, top + h / 2 + dy};
  Box box{int(x), int(top), int(x + w), int(top + h)};
  if (state == 1) {
    c.Fill(
        box, [&](Vec p) { return SdRoundBox(p, centre, w / 2 - 2, h / 2 - 4, 18); }, Hex(0xFFB8D8, 0.6f), 6);
  }
  const Rgba border = state == 1 ? Hex(0xE87AAE) : Hex(0x8A7AC0);
  c.Fill(
      box, [&](Vec p) { return SdRoundBox(p, centre, w / 2 - 6, h / 2 - 8, 16); }, border, 1.2f);
  const Rgba fill0 = state == 0 ? Hex(0xFFFFFF) : state == 1 ? Hex(0xFFF0F6) : Hex(0xB8A8E8);
  const Rgba fill1 = state == 0 ? Hex(0xE6E0F6) : state == 1 ? Hex(0xFFD8EA) : Hex(0x9A88D8);
  c.Fill(
      box, [&](Vec p) { return SdRoundBox(p, centre, w / 2 - 8.5f, h / 2 - 10.5f, 13.5f); },
      [&](Vec p) { return Mix(fill0, fill1, Clamp01((p.y - top - 10) / (h - 20))); }, 1.2f);
  // The No button is narrower: its three letters are set smaller.
  TextStyle style{.size = w < 100 ? 18 : 22,
                  .fill = state == 2 ? Hex(0xFFFFFF) : Hex(0x4A3A7A),
                  .outline = Hex(0xFFFFFF, state == 2 ? 0.0f : 0.6f),
                  .outline_width = 1.5f};
  DrawTextCentred(c, font, caption, centre.x, centre.y + 1, style);
}

Result<void> DialogSheets(const Context& ctx) {
  auto font = OpenUiFont();
  if (!font) return Fail(font.error());
  const ButtonRecord& box = ml::kRecords[ml::kBox];
  const ButtonRecord& yes = ml::kRecords[ml::kYes];
  const ButtonRecord& no = ml::kRecords[ml::kNo];
  for (const ml::Question& q : ml::kQuestions) {
    Canvas c(ml::kSheetWidth, ml::kSheetHeight);
    // The box: a rounded panel in the top part, the wording in the middle, a space left for
    // the buttons (drawn by the screen) at their places relative to the box.
    const float bw = float(box.width), bh = float(ml::kBoxHeight);
    const Vec mid{bw / 2, bh / 2};
    const float pw = 300, ph = 150;  // half sizes of the panel
    c.Fill(
        {0, 0, box.width, ml::kBoxHeight}, [&](Vec p) { return SdRoundBox(p, mid, pw + 6, ph + 6, 24); },
        Hex(0x000000, 0.3f), 10);
    c.Fill(
        {0, 0, box.width, ml::kBoxHeight}, [&](Vec p) { return SdRoundBox(p, mid, pw, ph, 20); },
        Hex(0xD8DCF8, 0.97f), 1.5f);
    c.Fill(
        {0, 0, box.width, ml::kBoxHeight}, [&](Vec p) { return SdRoundBox(p, mid, pw - 3, ph - 3, 18); },
        [&](Vec p) { return Mix(Hex(0x2A2A5A, 0.95f), Hex(0x14183A, 0.97f), Clamp01((p.y - 60) / 300)); });
    c.Fill(
        {0, 0, box.width, ml::kBoxHeight},
        [&](Vec p) { return std::abs(SdRoundBox(p, mid, pw - 12, ph - 12, 10)) - 0.6f; },
        Hex(0xC8D0F0, 0.35f));
    TextStyle wording{.size = 30,
                      .fill = Hex(0xFFFFFF),
                      .outline = Hex(0x3A2A6A, 0.8f),
                      .outline_width = 2,
                      .letter_spacing = 1};
    DrawTextCentred(c, **font, q.wording, mid.x, mid.y - 40, wording);
    // The button rows below the box.
    const int rows[] = {ml::kRowNormal, ml::kRowHover, ml::kRowPressed};
    for (int state = 0; state < 3; ++state) {
      DialogButton(c, **font, "はい", float(yes.normal_x), float(rows[state]), float(yes.width), state);
      DialogButton(c, **font, "いいえ", float(no.normal_x), float(rows[state]), float(no.width), state);
    }
    if (auto r = ctx.Alpha(q.sheet, c); !r) return r;
  }
  return {};
}

// The maker's two start-up logos, 1280 x 720 on white: the brand mark and name, then the line
// that presents the game.
Result<void> Logos(const Context& ctx) {
  auto font = OpenUiFont();
  if (!font) return Fail(font.error());
  {
    Canvas c(1280, 720, Hex(0xFFFFFF));
    const Vec m{640, 300};
    c.Glow(m, 150, Hex(0xFFB8D8, 0.5f));
    c.Circle(m, 90, Hex(0x9A7FE0));
    c.Circle({m.x + 34, m.y - 22}, 78, Hex(0xFFFFFF));  // a crescent: the "nem" (sleep) moon
    for (Vec s : {Vec{m.x + 60, m.y + 40}, Vec{m.x + 96, m.y - 70}, Vec{m.x - 10, m.y - 100}}) {
      c.Line({s.x - 9, s.y}, {s.x + 9, s.y}, 2.5f, Hex(0xE87AAE));
      c.Line({s.x, s.y - 9}, {s.x, s.y + 9}, 2.5f, Hex(0xE87AAE));
    }
    TextStyle name{.size = 64, .fill = Hex(0x4A3A7A), .letter_spacing = 12};
    DrawTextCentred(c, **font, "nem works", 640, 480, name);
    if (auto r = ctx.Opaque("ld_logo", c, 0); !r) return r;
  }
  {
    Canvas c(1280, 720, Hex(0xFFFFFF));
    TextStyle line{.size = 40, .fill = Hex(0x5A4A8A), .letter_spacing = 6};
    DrawTextCentred(c, **font, "nem works presents", 640, 330, line);
    TextStyle small{.size = 24, .fill = Hex(0x9A8AC0), .letter_spacing = 4};
    DrawTextCentred(c, **font, "a demo of the nem runtime", 640, 400, small);
    if (auto r = ctx.Opaque("ld_logo2", c, 0); !r) return r;
  }
  return {};
}

}  // namespace

void AddDialogJobs(std::vector<Job>& jobs) {
  jobs.push_back({"dialog_yn", DialogSheets});
  jobs.push_back({"logos", Logos});
}

}  // namespace nem::gen
