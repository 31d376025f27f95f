// Saving and loading a slot of a full scene: 20 sprites, 4 windows, 500 variables and a full
// page, with a 160 x 90 thumbnail. Budgets: encode and write with the flushes under 30 ms
// (under 5 ms without them); decode well under 50 ms.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "persist/file_store.h"
#include "persist/save_slot.h"
#include "platform/posix_files.h"

namespace {

// Each call builds the same snapshot from constants and loop indices, so the encode, save, decode
// and read benchmarks all work on equal data and their times can be compared.
nem::SaveSnapshot Scene() {
  nem::SaveSnapshot s;
  s.memo = "chapter one";
  s.script_name = "main";
  s.section_label = "DAY1";
  const std::string line = "\x82\xa0\x82\xa2\x82\xa4\x82\xa6\x82\xa8\x82\xa9\x82\xab\x82\xad\x82\xaf\x82\xb1";
  // One copy of the line is 10 two-byte characters, 20 bytes, so each pass adds 20 + 20 + 1 = 41
  // bytes and the log ends at 164.
  for (int i = 0; i < 4; ++i) s.text_log += line + line + "\n";
  s.page_text = s.text_log + "@P";
  s.music = {2, "bgm03"};
  s.current_window = 0;
  s.call_stack = {{"top", "", "", 0, ""}, {"gsb", "start", "MAIN", 55, ""}, {"jsb", "", "SUB", 77, ""}};
  s.variables.Add('$', "reg");
  s.variables.Add('%', "dbg");
  s.variables.Add('$', "bgm");
  // With the three variables above, 497 more make the 500. Indices divisible by 4, from 0 to 496,
  // give 125 texts; the other 372 are integers, so both kinds of value get encoded.
  for (int i = 0; i < 497; ++i) {
    const std::string name = "flag_" + std::to_string(i);
    if (i % 4 == 0) {
      s.variables.Add('$', name).s = "value " + std::to_string(i);
    } else {
      s.variables.Add('%', name).i = i;
    }
  }
  for (int i = 0; i < 4; ++i) {
    // The reference stays valid for the whole pass because the windows vector grows only at the
    // top of the next one.
    nem::SavedWindow& w = s.windows.emplace_back();
    w.width = 1200;
    w.frame = nem::SavedWindowPicture{"frame", 0, 0};
    w.page_prompt = nem::SavedPagePrompt{"prompt", 1100, 160, 3, -1};
    w.pause_prompt = nem::SavedPausePrompt{"pause", 0, 0, 3};
    for (const char* command : {"save", "load", "automode", "skip", "backlog"})
      w.buttons.push_back({std::string("btn_") + command, command, 900, 10, "", 0, 0});
  }
  for (int i = 0; i < 20; ++i) s.sprites.push_back({"ch" + std::to_string(i), i * 60, 30, 2, 1, 0, 0, 0, 0});
  s.buttons.resize(10);
  s.gauges.resize(4);
  return s;
}

// Files whose writes are never flushed to disk, to measure the save without the flushes.
class UnflushedFile : public nem::platform::File {
 public:
  explicit UnflushedFile(std::unique_ptr<nem::platform::File> file) : file_(std::move(file)) {}
  int64_t Read(void* b, size_t n) override { return file_->Read(b, n); }
  int64_t Write(const void* b, size_t n) override { return file_->Write(b, n); }
  bool Seek(uint64_t p) override { return file_->Seek(p); }
  uint64_t Tell() override { return file_->Tell(); }
  uint64_t Size() override { return file_->Size(); }
  // Reporting success without forwarding lets the save carry on as if the data had reached the
  // disk; the other calls go to the wrapped file.
  bool Flush() override { return true; }
  bool Truncate(uint64_t s) override { return file_->Truncate(s); }
  bool LockRange(uint64_t o, uint64_t l) override { return file_->LockRange(o, l); }
  bool UnlockRange(uint64_t o, uint64_t l) override { return file_->UnlockRange(o, l); }

 private:
  std::unique_ptr<nem::platform::File> file_;
};

class UnflushedFiles : public nem::platform::PosixFiles {
 public:
  std::unique_ptr<nem::platform::File> Open(std::string_view path, nem::platform::OpenMode mode) override {
    auto file = PosixFiles::Open(path, mode);
    // A failed open stays null instead of becoming a wrapper around nothing, so the caller can
    // still see the failure.
    return file ? std::make_unique<UnflushedFile>(std::move(file)) : nullptr;
  }
  // Renames the resolved paths directly instead of calling the base class, so this step costs the
  // bare rename and nothing more.
  bool Rename(std::string_view from, std::string_view to) override {
    return std::rename(Resolve(from).c_str(), Resolve(to).c_str()) == 0;
  }
};

struct Folder {
  Folder() {
    std::string templ = (std::filesystem::temp_directory_path() / "nem-save-bench-XXXXXX").string();
    // mkdtemp replaces the six X characters in place, which is why it gets the string's own
    // writable buffer; the resulting name is copied to path before that buffer goes away.
    path = ::mkdtemp(templ.data());
  }
  ~Folder() { std::filesystem::remove_all(path); }
  std::string path;
};

void BM_EncodeSlot(benchmark::State& state) {
  const nem::SaveSnapshot scene = Scene();
  size_t bytes = 0;
  for (auto _ : state) {
    std::vector<uint8_t> file = nem::EncodeSlot(scene);
    bytes = file.size();
    benchmark::DoNotOptimize(file.data());
  }
  state.counters["file_bytes"] = static_cast<double>(bytes);
}
BENCHMARK(BM_EncodeSlot)->Unit(benchmark::kMicrosecond);

// FilesT picks the file layer, and everything else is identical, so the gap between the two
// registered runs is the cost of the flushes. The folder is declared before the files object and
// is therefore removed after it is destroyed.
template <class FilesT>
void BM_SaveSlot(benchmark::State& state) {
  const nem::SaveSnapshot scene = Scene();
  const std::vector<uint32_t> thumbnail(160 * 90, 0xFF336699);
  Folder folder;
  FilesT files;
  for (auto _ : state) {
    // Slot 0 is written every time, so after the first iteration each save replaces an existing
    // one.
    if (!nem::WriteSlot(files, folder.path, 0, scene, thumbnail)) state.SkipWithError("write failed");
  }
}
BENCHMARK(BM_SaveSlot<nem::platform::PosixFiles>)->Name("BM_SaveSlotFlushed")->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SaveSlot<UnflushedFiles>)->Name("BM_SaveSlotUnflushed")->Unit(benchmark::kMillisecond);

void BM_DecodeSlot(benchmark::State& state) {
  // Encoding happens once, before the loop, and is not part of the measured time.
  const std::vector<uint8_t> file = nem::EncodeSlot(Scene());
  for (auto _ : state) {
    auto snapshot = nem::DecodeSlot(file);
    if (!snapshot) state.SkipWithError("decode failed");
    benchmark::DoNotOptimize(snapshot);
  }
}
BENCHMARK(BM_DecodeSlot)->Unit(benchmark::kMicrosecond);

void BM_ReadSlot(benchmark::State& state) {
  Folder folder;
  nem::platform::PosixFiles files;
  // The flushed write is also outside the timing. The loop must read the same slot number, 0, and
  // since the file was just written, its reads normally come from the system's cache and not the
  // disk.
  nem::WriteSlot(files, folder.path, 0, Scene());
  for (auto _ : state) {
    auto snapshot = nem::ReadSlot(files, folder.path, 0);
    if (!snapshot) state.SkipWithError("read failed");
    benchmark::DoNotOptimize(snapshot);
  }
}
BENCHMARK(BM_ReadSlot)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
