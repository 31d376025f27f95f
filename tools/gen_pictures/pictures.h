// The demo game's pictures. Each job draws one picture (or the frames and parts of one animated
// picture) and writes its files into the output folder; jobs share nothing, so they may run in
// parallel and still give the same bytes every run.
#pragma once

#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "canvas.h"
#include "output.h"
#include "text.h"

namespace nem::gen {

// The face every caption and title is drawn with.
inline constexpr const char* kUiFamily = "IPAGothic";

struct Context {
  std::filesystem::path dir;

  Result<void> Opaque(const std::string& name, const Canvas& c, uint32_t seed) const {
    return WritePng(dir / (name + ".png"), c, PngFormat::kRgb, seed);
  }
  Result<void> Alpha(const std::string& name, const Canvas& c) const {
    return WritePng(dir / (name + ".png"), c, PngFormat::kRgba);
  }
  Result<void> Grey(const std::string& name, const Canvas& c) const {
    return WritePng(dir / (name + ".png"), c, PngFormat::kGrey);
  }
};

struct Job {
  std::string name;
  std::function<Result<void>(const Context&)> run;
};

void AddSceneJobs(std::vector<Job>& jobs);      // backgrounds, event picture, title background
void AddFigureJobs(std::vector<Job>& jobs);     // the two characters
void AddInterfaceJobs(std::vector<Job>& jobs);  // buttons, gauge, message window, prompts, choices
void AddEffectJobs(std::vector<Job>& jobs);     // rule images and overlays
void AddObjectJobs(std::vector<Job>& jobs);     // small objects in kinds 1 and 0xF8
void AddDialogJobs(std::vector<Job>& jobs);     // the yes/no box sheets, the logos
void AddSaveLoadJobs(std::vector<Job>& jobs);   // the save and load screen's pictures
void AddConfigJobs(std::vector<Job>& jobs);     // the settings screen
void AddStatusJobs(std::vector<Job>& jobs);     // the status screen and its window button
void AddRoomJobs(std::vector<Job>& jobs);       // the music room and the ending list
void AddGalleryJobs(std::vector<Job>& jobs);    // the gallery's and the recollection's pictures

// The message window's quick-save and quick-load buttons.
void AddQuickButtonJobs(std::vector<Job>& jobs);

// A message-window button, 100 x 96: three 100 x 32 states stacked (normal, under the pointer,
// pressed or lit), a small pill with `caption` in the middle.
Canvas WindowButtonPicture(Font& font, std::string_view caption);

// Opens the interface face or gives the reason it is missing.
Result<std::unique_ptr<Font>> OpenUiFont();

}  // namespace nem::gen
