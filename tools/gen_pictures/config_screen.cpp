// The settings screen's pictures: the two page backgrounds (cfm_bk0, cfm_bk1) with the captions
// of every setting, the sliders' tracks and the current page's tab; the chip sheet (cfm_cp) with
// every button in every state; and the message window picture the opacity sample is cut from
// (msgwnd1). Places come from the layout table the runtime reads.

#include <array>
#include <string>

#include "pictures.h"
#include "screens/config_layout.h"

namespace nem::gen {

namespace {

namespace cl = config_layout;

// Shared palette: kInk for captions, kAccent for hovered edges and chosen marks, kLavender for
// edges at rest.
const Rgba kInk = Hex(0x4A3A7A);
const Rgba kAccent = Hex(0xE87AAE);
const Rgba kLavender = Hex(0x8A7AC0);

// Text whose left edge is at x, centred on cy.
void DrawLeft(Canvas& c, Font& font, const std::string& text, float x, float cy, const TextStyle& style) {
  // Rendered once just to learn the width, then drawn centred half of it further right: text 100
  // wide at x = 40 is centred on 90. Size and letter spacing must match the style used for
  // drawing, or the left edge shifts.
  const Mask m = font.Render(text, style.size, 0, style.letter_spacing);
  DrawTextCentred(c, font, text, x + float(m.w) / 2, cy, style);
}

// The element number is the index into the layout table and is not range-checked, so pass only the
// layout's own element constants.
const ButtonRecord& R(int element) {
  return cl::kRecords[static_cast<size_t>(element)];
}

// A rounded button face in one of three states (normal, hover, pressed) with its caption.
void ButtonFace(Canvas& c, Font& font, const char* caption, float x, float y, float w, float h, int state) {
  // Pressing moves the face and caption down by 1.5 pixels while the box stays put. The shapes are
  // inset from the box so that the shifted face still fits inside it.
  const Vec centre{x + w / 2, y + h / 2 + (state == 2 ? 1.5f : 0.0f)};
  const Box box{int(x), int(y), int(x + w), int(y + h)};
  // The hover halo goes down first, under the rim, with a 6 pixel soft edge. The box cuts it off,
  // so it cannot spill into the neighbouring button on the sheet.
  if (state == 1) {
    c.Fill(
        box, [&](Vec p) { return SdRoundBox(p, centre, w / 2 - 2, h / 2 - 4, 20); }, Hex(0xFFB8D8, 0.6f), 6);
  }
  c.Fill(
      box, [&](Vec p) { return SdRoundBox(p, centre, w / 2 - 6, h / 2 - 8, 18); },
      state == 1 ? kAccent : kLavender, 1.2f);
  const Rgba top = state == 0 ? Hex(0xFFFFFF) : state == 1 ? Hex(0xFFF0F6) : Hex(0xB8A8E8);
  const Rgba bottom = state == 0 ? Hex(0xE6E0F6) : state == 1 ? Hex(0xFFD8EA) : Hex(0x9A88D8);
  // The face is 2.5 pixels smaller than the rim on each side, which leaves the rim showing as an
  // outline. The gradient runs from 10 pixels below the top to 10 above the bottom, so h must be
  // more than 20.
  c.Fill(
      box, [&](Vec p) { return SdRoundBox(p, centre, w / 2 - 8.5f, h / 2 - 10.5f, 15.5f); },
      [&](Vec p) { return Mix(top, bottom, Clamp01((p.y - y - 10) / (h - 20))); }, 1.2f);
  // A pressed button has white text on a darker face, so its white outline is turned off through
  // alpha 0.
  TextStyle style{.size = 24,
                  .fill = state == 2 ? Hex(0xFFFFFF) : kInk,
                  .outline = Hex(0xFFFFFF, state == 2 ? 0.0f : 0.6f),
                  .outline_width = 1.5f,
                  .letter_spacing = 2};
  DrawTextCentred(c, font, caption, centre.x, centre.y + 1, style);
}

// A page tab: a wide label with a ribbon under it; `current` is the look the background gives it.
void Tab(Canvas& c, Font& font, const char* caption, float x, float y, int state, bool current) {
  const float w = 232, h = 64;
  const Vec centre{x + w / 2, y + h / 2};
  const Box box{int(x), int(y), int(x + w), int(y + h)};
  // `current` wins over state: the current tab looks the same whichever state is passed.
  const Rgba fill = current      ? Hex(0xE87AAE, 0.95f)
                    : state == 1 ? Hex(0xFFE0EE, 0.95f)
                    : state == 2 ? Hex(0xD0C4F0, 0.95f)
                                 : Hex(0xFFFFFF, 0.85f);
  c.Fill(
      box, [&](Vec p) { return SdRoundBox(p, centre, w / 2 - 4, h / 2 - 6, 22); }, fill, 1.2f);
  c.Fill(
      box, [&](Vec p) { return std::abs(SdRoundBox(p, centre, w / 2 - 6, h / 2 - 8, 20)) - 0.8f; },
      current ? Hex(0xFFFFFF, 0.8f) : Hex(0x8A7AC0, 0.8f));
  TextStyle style{.size = 26, .fill = current ? Hex(0xFFFFFF) : kInk, .letter_spacing = 3};
  DrawTextCentred(c, font, caption, centre.x, centre.y + 1, style);
}

constexpr const char* kTabCaptions[2] = {"画面・文字", "サウンド"};

// The captions beside the elements: text, element it belongs to, where (right of it, or above).
struct Caption {
  int element;
  const char* text;
  bool above;
  int size = 22;  // the voice groups' buttons stand close together: their captions are smaller
};
// The entries kSpeed0 + 1 to kSpeed0 + 3 rely on the four speed elements being numbered in a row
// in the layout.
constexpr Caption kCaptions[] = {
    {cl::kWindowMode, "画面モード", true},
    {cl::kWindowMode, "ウィンドウ", false},
    {cl::kFullScreen, "フルスクリーン", false},
    {cl::kEffectsOn, "画面効果", true},
    {cl::kEffectsOn, "あり", false},
    {cl::kEffectsOff, "なし", false},
    {cl::kPointerOn, "マウスの自動移動", true},
    {cl::kPointerOn, "する", false},
    {cl::kPointerOff, "しない", false},
    {cl::kSpeed0, "文字の速さ", true},
    {cl::kSpeed0, "遅い", false},
    {cl::kSpeed0 + 1, "普通", false},
    {cl::kSpeed0 + 2, "速い", false},
    {cl::kSpeed0 + 3, "瞬間", false},
    {cl::kAutoSlider, "オートモードの速さ", true},
    {cl::kFontPrev, "文字のフォント", true},
    {cl::kSkipAll, "スキップ", true},
    {cl::kSkipAll, "すべて", false},
    {cl::kSkipRead, "既読のみ", false},
    {cl::kVoiceStop, "ページを進めたとき", true},
    {cl::kVoiceStop, "声を止める", false},
    {cl::kVoiceKeep, "止めない", false},
    {cl::kSample, "ウィンドウの濃さ", true},
    {cl::kMusicToggle, "音楽", true},
    {cl::kVoiceToggle, "声", true},
    {cl::kEffectToggle, "効果音", true},
    {cl::kDuckOn, "声の間は音楽を下げる", true},
    {cl::kDuckOn, "する", false},
    {cl::kDuckOff, "しない", false},
    {cl::kGroup1On, "第一グループの声", true},
    {cl::kGroup1On, "オン", false, 17},
    {cl::kGroup1Off, "オフ", false, 17},
    {cl::kGroup2On, "第二グループの声", true},
    {cl::kGroup2On, "オン", false, 17},
    {cl::kGroup2Off, "オフ", false, 17},
    {cl::kCharAToggle, "葵の声", true},
    {cl::kCharBToggle, "蓮の声", true},
    {cl::kCharCToggle, "ほかの人の声", true},
};

// Paints each page from back to front: wash, panel, title, tab, captions, slider tracks. Stops at
// the first picture that cannot be stored, so a failure on page 1 means page 2 is not drawn.
Result<void> Backgrounds(const Context& ctx) {
  auto font = OpenUiFont();
  if (!font) return Fail(font.error());
  for (int page = 1; page <= 2; ++page) {
    Canvas c(1280, 720);
    // Paint passes pixel centres as floats; taking them as int drops the half and leaves the
    // pixel's own column and row.
    c.Paint([&](int x, int y) {
      const float t = float(y) / 720;
      Rgba col = Mix(Hex(page == 1 ? 0xF4EEFF : 0xEEF4FF), Hex(page == 1 ? 0xE2D6F6 : 0xD6E2F6), t);
      // Noise cells are 240 pixels wide, and each page has its own seed, so the cloud patterns
      // differ. At most a quarter of white is mixed in.
      const float n = Fbm(float(x) / 240, float(y) / 240, 7u + uint32_t(page), 3);
      return Mix(col, Hex(0xFFFFFF), 0.25f * n);
    });
    // The panel behind the settings.
    c.RoundRect(24, 104, 1232, 528, 28, Hex(0xFFFFFF, 0.55f), 2);
    c.Fill(
        c.Bounds(),
        [&](Vec p) {
          return std::abs(SdRoundBox(p, {640, 368}, 612, 260, 26)) - 0.8f;
        },
        Hex(0x8A7AC0, 0.5f));
    TextStyle title{
        .size = 34, .fill = kInk, .outline = Hex(0xFFFFFF, 0.8f), .outline_width = 2, .letter_spacing = 8};
    DrawTextCentred(c, **font, "設定", 640, 59, title);
    // The current page's tab belongs to the background.
    const ButtonRecord& tab = R(page == 1 ? cl::kTab1 : cl::kTab2);
    Tab(c, **font, kTabCaptions[page - 1], float(tab.x), float(tab.y), 0, true);

    TextStyle label{.size = 22, .fill = kInk, .letter_spacing = 1};
    TextStyle head{.size = 22,
                   .fill = Hex(0x7A5AB0),
                   .outline = Hex(0xFFFFFF, 0.7f),
                   .outline_width = 1.5f,
                   .letter_spacing = 2};
    for (const Caption& cap : kCaptions) {
      if (cl::kElements[static_cast<size_t>(cap.element)].page != page) continue;
      const ButtonRecord& r = R(cap.element);
      if (cap.above) {
        DrawLeft(c, **font, cap.text, float(r.x), float(r.y) - 16, head);
      } else {
        TextStyle style = label;
        style.size = cap.size;
        // Smaller captions sit 2 pixels from their element instead of 8, because little room is
        // left before the next button.
        DrawLeft(c, **font, cap.text, float(r.x + r.width + (cap.size < 22 ? 2 : 8)),
                 float(r.y + r.height / 2), style);
      }
    }
    // The sliders' tracks: a groove over the knob's path, the loud / fast end marked.
    for (int i = 0; i < cl::kElementCount; ++i) {
      const cl::ElementInfo& e = cl::kElements[static_cast<size_t>(i)];
      if (e.kind != cl::Kind::kSlider || e.page != page) continue;
      const ButtonRecord& r = R(i);
      const float y = float(r.y) + float(r.height) / 2;
      // The track joins the knob's centre at both ends of its travel: it starts half a knob width
      // in from the record's x and runs for fourth_x pixels. A knob 16 wide at x = 100 with
      // fourth_x = 200 gives a track from 108 to 308.
      const float x0 = float(r.x) + float(r.width) / 2, x1 = x0 + float(r.fourth_x);
      c.Line({x0, y}, {x1, y}, 10, Hex(0x2A2440, 0.25f));
      c.Line({x0, y}, {x1, y}, 6, Hex(0xFFFFFF, 0.9f));
      // Eleven ticks mark the ends and the nine tenths between them.
      for (int k = 0; k <= 10; ++k) {
        const float tx = x0 + float(r.fourth_x) * float(k) / 10;
        c.Line({tx, y + 10}, {tx, y + 15}, 1.2f, Hex(0x8A7AC0, 0.7f));
      }
      TextStyle end{.size = 16, .fill = Hex(0x7A6AA0)};
      // The end captions follow the slider's meaning: slow and fast for auto mode, thin and dense
      // for opacity, small and large for the others.
      const bool slow_fast = i == cl::kAutoSlider;
      const bool opacity = i == cl::kOpacitySlider;
      DrawTextCentred(c, **font, slow_fast ? "遅" : opacity ? "薄" : "小", x0, y + 30, end);
      DrawTextCentred(c, **font, slow_fast ? "速" : opacity ? "濃" : "大", x1, y + 30, end);
    }
    if (page == 1) {
      // The font name box and the frame of the opacity sample.
      const ButtonRecord& box = R(cl::kFontBox);
      c.RoundRect(float(box.x) - 4, float(box.y) - 2, float(box.width) + 8, float(box.height) + 4, 10,
                  Hex(0x2A2450, 0.9f), 1.5f);
      const ButtonRecord& sample = R(cl::kSample);
      c.RoundRect(float(sample.x) - 4, float(sample.y) - 4, float(sample.width) + 8, float(sample.height) + 8,
                  6, Hex(0x8A7AC0, 0.8f), 1.5f);
    }
    if (auto r = ctx.Opaque(page == 1 ? "cfm_bk0" : "cfm_bk1", c, 60 + uint32_t(page)); !r) return r;
  }
  return {};
}

// Option: a ring (normal), a glowing ring (hover), a filled ring (pressed, the selected look).
void OptionChip(Canvas& c, float x, float y, int state) {
  const Vec m{x + 24, y + 24};
  if (state == 1) c.Glow(m, 22, Hex(0xFFB8D8, 0.7f));
  c.Circle(m, 15, state == 1 ? kAccent : kLavender);
  c.Circle(m, 12, Hex(0xFFFFFF));
  if (state == 2) c.Circle(m, 8, kAccent);
}

// Toggle: an empty box; under the pointer; ticked (a cross: the setting is off).
void ToggleChip(Canvas& c, float x, float y, int state) {
  if (state == 1) c.Glow({x + 24, y + 24}, 22, Hex(0xFFB8D8, 0.7f));
  // A 24 pixel white square over a 30 pixel one leaves a 3 pixel border, matching the option's
  // ring.
  c.RoundRect(x + 9, y + 9, 30, 30, 6, state == 1 ? kAccent : kLavender, 1.2f);
  c.RoundRect(x + 12, y + 12, 24, 24, 4, Hex(0xFFFFFF), 1.2f);
  if (state == 2) {
    c.Line({x + 16, y + 16}, {x + 32, y + 32}, 4, kAccent);
    c.Line({x + 32, y + 16}, {x + 16, y + 32}, 4, kAccent);
  }
}

// Fills a 16 x 40 area less a small gap: 1 pixel at the sides and 2 above and below.
void KnobChip(Canvas& c, float x, float y, int state) {
  const Rgba fill = state == 0 ? Hex(0xFFFFFF) : state == 1 ? Hex(0xFFE0EE) : Hex(0xE87AAE);
  c.RoundRect(x + 1, y + 2, 14, 36, 6, state == 1 ? kAccent : kLavender, 1.2f);
  c.RoundRect(x + 3, y + 4, 10, 32, 4, fill, 1.2f);
}

void ArrowChip(Canvas& c, float x, float y, bool next, int state) {
  const Vec m{x + 20, y + 20};
  if (state == 1) c.Glow(m, 19, Hex(0xFFB8D8, 0.7f));
  c.Circle(m, 16, state == 2 ? kAccent : kLavender);
  c.Circle(m, 13.5f, state == 2 ? Hex(0xE87AAE) : Hex(0xFFFFFF));
  // Mirrors the triangle around the middle, tip 7 pixels to the right for next and to the left for
  // previous. This reverses the order of the points, which the polygon fill accepts.
  const float d = next ? 1.0f : -1.0f;
  std::array<Vec, 3> tri{{{m.x + 7 * d, m.y}, {m.x - 5 * d, m.y - 8}, {m.x - 5 * d, m.y + 8}}};
  c.Polygon(tri, state == 2 ? Hex(0xFFFFFF) : kInk);
}

// Tabs and wide buttons stack their three states downwards in 64 pixel rows, tabs from y = 0 and
// buttons from y = 192; the small chips set theirs side by side. The canvas starts out
// transparent, so only the drawn shapes cover what lies beneath.
Result<void> ChipSheet(const Context& ctx) {
  auto font = OpenUiFont();
  if (!font) return Fail(font.error());
  Canvas c(cl::kSheetWidth, cl::kSheetHeight);
  for (int state = 0; state < 3; ++state) {
    const float row = float(64 * state);
    Tab(c, **font, kTabCaptions[0], 0, row, state, false);
    Tab(c, **font, kTabCaptions[1], 232, row, state, false);
    ButtonFace(c, **font, "初期化", 0, 192 + row, 216, 64, state);
    ButtonFace(c, **font, "戻る", 216, 192 + row, 128, 64, state);
    OptionChip(c, float(cl::kOptionX + cl::kChipStep * state), float(cl::kOptionY), state);
    ToggleChip(c, float(cl::kOptionX + cl::kChipStep * state), float(cl::kToggleY), state);
    KnobChip(c, float(cl::kKnobX + cl::kKnobWidth * state), float(cl::kKnobY), state);
    ArrowChip(c, float(cl::kArrowX + cl::kArrowSize * state), float(cl::kPrevY), false, state);
    ArrowChip(c, float(cl::kArrowX + cl::kArrowSize * state), float(cl::kNextY), true, state);
  }
  return ctx.Alpha("cfm_cp", c);
}

// The message window as one 1280 x 288 picture: the frame of the game's window, at the place
// the opacity sample cuts from.
Result<void> WindowPicture(const Context& ctx) {
  const float w = cl::kWindowWidth, h = cl::kWindowHeight;
  Canvas c{int(w), int(h)};
  const Vec centre{w / 2, h / 2};
  // The window is built from stacked shapes: a pale plate inset by 42 pixels, a dark face inset by
  // 44.5 that leaves a 2.5 pixel rim, then a faint line inset by 52. Their order matters, since
  // each one covers the last.
  c.Fill(
      c.Bounds(), [&](Vec p) { return SdRoundBox(p, centre, w / 2 - 42, h / 2 - 42, 18); },
      Hex(0xD8DCF8, 0.95f), 1.5f);
  // The face lies over the pale plate, so the alphas combine: 0.92 over 0.95 gives 0.92 + 0.95 x
  // 0.08 = 0.996, and a trace of the plate's colour shows through.
  c.Fill(
      c.Bounds(), [&](Vec p) { return SdRoundBox(p, centre, w / 2 - 44.5f, h / 2 - 44.5f, 16); },
      [&](Vec p) { return Mix(Hex(0x1C2248, 0.9f), Hex(0x10142E, 0.95f), p.y / h); });
  c.Fill(
      c.Bounds(), [&](Vec p) { return std::abs(SdRoundBox(p, centre, w / 2 - 52, h / 2 - 52, 10)) - 0.6f; },
      Hex(0xC8D0F0, 0.35f));
  auto font = OpenUiFont();
  if (!font) return Fail(font.error());
  TextStyle text{.size = 24, .fill = Hex(0xFFFFFF), .letter_spacing = 1};
  // Placed relative to the corner where the opacity sample is cut, so the text starts 24 pixels in
  // and is centred 40 pixels down within the sample.
  DrawLeft(c, **font, "ウィンドウの見え方の例です。", float(cl::kSampleWindowX) + 24,
           float(cl::kSampleWindowY) + 40, text);
  return ctx.Alpha("msgwnd1", c);
}

}  // namespace

// Adds three jobs that store four pictures, as the backgrounds job makes both pages. The jobs
// share no canvas, and each that draws text opens the font for itself.
void AddConfigJobs(std::vector<Job>& jobs) {
  jobs.push_back({"config_backgrounds", Backgrounds});
  jobs.push_back({"cfm_cp", ChipSheet});
  jobs.push_back({"msgwnd1", WindowPicture});
}

}  // namespace nem::gen
