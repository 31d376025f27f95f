// gen_pictures OUTDIR [NAME...]: draws the demo game's pictures into OUTDIR as PNG files plus the
// description files of the animated ones. With names, only those jobs run.

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <mutex>
#include <thread>

#include "pictures.h"

namespace nem::gen {

Result<std::unique_ptr<Font>> OpenUiFont() {
  return Font::Open(kUiFamily);
}

namespace {

int Run(int argc, char** argv) {
  if (argc < 2) {
    std::fprintf(stderr, "usage: gen_pictures OUTDIR [NAME...]\n");
    return 2;
  }
  Context ctx{argv[1]};
  std::error_code ec;
  std::filesystem::create_directories(ctx.dir, ec);
  if (ec) {
    std::fprintf(stderr, "gen_pictures: cannot create %s: %s\n", argv[1], ec.message().c_str());
    return 1;
  }

  std::vector<Job> all;
  // The slowest jobs first, so the threads finish together.
  AddFigureJobs(all);
  AddEffectJobs(all);
  AddSceneJobs(all);
  AddObjectJobs(all);
  AddInterfaceJobs(all);
  AddDialogJobs(all);
  AddSaveLoadJobs(all);
  AddConfigJobs(all);
  AddStatusJobs(all);
  AddRoomJobs(all);
  AddGalleryJobs(all);
  AddQuickButtonJobs(all);
  std::vector<Job> jobs;
  if (argc > 2) {
    for (int i = 2; i < argc; ++i) {
      auto it = std::find_if(all.begin(), all.end(), [&](const Job& j) { return j.name == argv[i]; });
      if (it == all.end()) {
        std::fprintf(stderr, "gen_pictures: no picture named %s\n", argv[i]);
        return 2;
      }
      jobs.push_back(*it);
    }
  } else {
    jobs = std::move(all);
  }

  // Jobs are independent, so their order across threads does not change any output byte.
  std::atomic<size_t> next{0};
  std::mutex lock;
  std::vector<std::string> errors;
  auto worker = [&] {
    for (size_t i; (i = next.fetch_add(1)) < jobs.size();) {
      auto r = jobs[i].run(ctx);
      if (!r) {
        std::lock_guard guard(lock);
        errors.push_back(jobs[i].name + ": " + r.error());
      }
    }
  };
  unsigned n = std::clamp(std::thread::hardware_concurrency(), 1u, 8u);
  std::vector<std::thread> threads;
  for (unsigned i = 0; i < n; ++i) threads.emplace_back(worker);
  for (auto& t : threads) t.join();
  std::sort(errors.begin(), errors.end());
  for (const auto& e : errors) std::fprintf(stderr, "gen_pictures: %s\n", e.c_str());
  return errors.empty() ? 0 : 1;
}

}  // namespace
}  // namespace nem::gen

int main(int argc, char** argv) {
  return nem::gen::Run(argc, argv);
}
