// Save-slot files of any bytes, and a real encoded save with the input written over part of it
// (so the fuzzer starts deep inside the sections): decoding must refuse cleanly or give a
// snapshot whose encoding decodes again to the same bytes.
#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "persist/save_slot.h"

namespace {

std::vector<uint8_t> SeedFile() {
  nem::SaveSnapshot s;
  s.memo = "memo";
  s.script_name = "main";
  s.section_label = "START";
  s.text_log = "text log\n";
  s.page_text = "page@P";
  s.music = {2, "bgm01"};
  s.current_window = 0;
  s.call_stack = {
      {"top", "", "", 0, ""}, {"gsb", "s", "L", 3, "^if1"}, {"jsb", "", "S", 4, ""}, {"wh", "", "", 5, ""}};
  s.variables.Add('$', "reg");
  s.variables.Add('%', "n").i = 3;
  s.variables.Add('!', "r").f = 0.5f;
  s.variables.Add('*', "q").table->Add('%', "que").i = 1;
  s.variables.Add('*', "empty");
  s.constants.Add('%', "ALL").i = -1;
  s.choices = {{1, 2, 3, 4, "a"}, {5, 6, 7, 8, "b"}};
  for (int i = 0; i < 2; ++i) {
    nem::SavedWindow& w = s.windows.emplace_back();
    w.frame = nem::SavedWindowPicture{"frame", 0, 0};
    w.page_prompt = nem::SavedPagePrompt{"fp", 1, 2, 3, -1};
    w.pause_prompt = nem::SavedPausePrompt{"pp", 1, 2, 3};
    w.buttons = {{"b1", "save", 1, 2, "", 0, 0}, {"b2", "load", 3, 4, "lbl", 5, 6}};
  }
  s.sprites.resize(3);
  s.sprites[0].name = "bg";
  s.looks.overlay_name = "ovl";
  s.buttons = {{"btn", 1, 2, "caption", 3, 4}, {}};
  s.gauges.resize(2);
  return nem::EncodeSlot(s);
}

void Check(std::span<const uint8_t> bytes) {
  auto snapshot = nem::DecodeSlot(bytes);
  if (!snapshot) return;
  const std::vector<uint8_t> encoded = nem::EncodeSlot(*snapshot);
  auto again = nem::DecodeSlot(encoded);
  if (!again || nem::EncodeSlot(*again) != encoded) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const std::vector<uint8_t> seed = SeedFile();
  Check(std::span(data, size));
  if (size < 4) return 0;
  // Bytes 0-1: where the rest of the input is written over the seed; bytes 2-3: a cut of that
  // many bytes from the end when the top bit is set.
  std::vector<uint8_t> file = seed;
  const size_t at = (data[0] | size_t{data[1]} << 8) % file.size();
  const size_t count = std::min(size - 4, file.size() - at);
  std::copy_n(data + 4, count, file.begin() + static_cast<std::ptrdiff_t>(at));
  const size_t cut = data[2] | size_t{data[3] & 0x7Fu} << 8;
  if ((data[3] & 0x80) && cut < file.size()) file.resize(file.size() - cut);
  Check(file);
  return 0;
}
