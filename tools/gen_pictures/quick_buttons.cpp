// The message window's quick-save and quick-load buttons, drawn like the other window buttons:
// 100 x 96, three 100 x 32 states stacked (normal, under the pointer, pressed), a pill with its
// caption.

#include "pictures.h"

namespace nem::gen {

namespace {

struct QuickButton {
  const char* name;
  const char* caption;
};
constexpr QuickButton kQuickButtons[] = {{"wbtn_qsave", "Ｑセーブ"}, {"wbtn_qload", "Ｑロード"}};

Result<void> QuickButtons(const Context& ctx) {
  auto font = OpenUiFont();
  if (!font) return Fail(font.error());
  for (const QuickButton& b : kQuickButtons) {
    if (auto r = ctx.Alpha(b.name, WindowButtonPicture(**font, b.caption)); !r) return r;
  }
  return {};
}

}  // namespace

void AddQuickButtonJobs(std::vector<Job>& jobs) {
  jobs.push_back({"wbtn_quick", QuickButtons});
}

}  // namespace nem::gen
