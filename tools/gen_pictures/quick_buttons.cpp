// The message window's quick-save and quick-load buttons, drawn like the other window buttons:
// 100 x 96, three 100 x 32 states stacked (normal, under the pointer, pressed), a pill with its
// caption.

#include "pictures.h"

namespace nem::gen {

namespace {

constexpr int kQuickButtonW = 100, kQuickButtonH = 32;

struct QuickButton {
  const char* name;
  const char* caption;
};
constexpr QuickButton kQuickButtons[] = {{"wbtn_qsave", "Ｑセーブ"}, {"wbtn_qload", "Ｑロード"}};

Result<void> QuickButtons(const Context& ctx) {
  auto font = OpenUiFont();
  if (!font) return Fail(font.error());
  for (const QuickButton& b : kQuickButtons) {
    Canvas c(kQuickButtonW, kQuickButtonH * 3);
    for (int state = 0; state < 3; ++state) {
      const float top = float(state * kQuickButtonH);
      const Vec centre{kQuickButtonW / 2.0f, top + kQuickButtonH / 2.0f};
      const Rgba border = state == 0 ? Hex(0xC8D0F0, 0.7f) : Hex(0xE87AAE);
      const Rgba fill = state == 0   ? Hex(0x1C2248, 0.7f)
                        : state == 1 ? Hex(0x3A3C78, 0.9f)
                                     : Hex(0xE87AAE, 0.9f);
      const Box area{0, int(top), kQuickButtonW, int(top) + kQuickButtonH};
      c.Fill(
          area, [&](Vec p) { return SdRoundBox(p, centre, kQuickButtonW / 2.0f - 3, 12, 12); }, border);
      c.Fill(
          area, [&](Vec p) { return SdRoundBox(p, centre, kQuickButtonW / 2.0f - 4.5f, 10.5f, 10.5f); },
          fill);
      TextStyle style{.size = 16, .fill = Hex(0xFFFFFF), .outline = Hex(0x10142E, 0.6f), .outline_width = 1};
      DrawTextCentred(c, **font, b.caption, centre.x, centre.y + 1, style);
    }
    if (auto r = ctx.Alpha(b.name, c); !r) return r;
  }
  return {};
}

}  // namespace

void AddQuickButtonJobs(std::vector<Job>& jobs) {
  jobs.push_back({"wbtn_quick", QuickButtons});
}

}  // namespace nem::gen
