// The system screens the engine runs: each screen object lives as long as the engine and is
// entered through Run, which also does the engine's part of entering and leaving a screen.
#pragma once

#include <memory>
#include <optional>

#include "core/mode_host.h"
#include "core/modes.h"
#include "screens/bgm_mode.h"
#include "screens/config_mode.h"
#include "screens/end_mode.h"
#include "screens/cg_mode.h"
#include "screens/h_mode.h"
#include "screens/logo_mode.h"
#include "screens/movie_mode.h"
#include "screens/msg_mode.h"
#include "screens/prog_mode.h"
#include "screens/save_mode.h"
#include "screens/stigma_mode.h"

namespace nem {

class Modes final : public IModes {
 public:
  Modes(platform::Platform& platform, EngineFlags& flags, Messages& messages, IEngineLoop& loop,
        IModeHost& host)
      : platform_(platform), flags_(flags), messages_(messages), loop_(loop), host_(host) {}
  ~Modes() override;

  using IModes::Run;
  int Run(ModeId id, int arg) override;
  bool Exists(ModeId id) const override;
  int QuickSave() override;
  int QuickLoad() override;
  void DisplayModeChanged(int mode) override;
  int PlayMovie(const std::string& name, int x, int y) override;
  int StartClip(const std::string& name) override;
  bool ClipPlaying() override;
  void StopClip() override;
  bool ClipFinished() override;
  void ResetForTitle() override;

 private:
  // The screens are made on first use: the engine's graphics exist only after its parts.
  void MakeScreens();
  // Whether list file 0 of the gallery or the recollection exists (loose or in the script archive).
  bool ListExists(const char* name) const;
  // The movie screen owns the one movie player; made when the first movie plays.
  CMovieMode& Movie();
  bool clip_started_ = false;
  int display_mode_ = 0;
  template <class F>
  int Enter(IProgMode& mode, const char* name, F&& execute);

  platform::Platform& platform_;
  EngineFlags& flags_;
  Messages& messages_;
  IEngineLoop& loop_;
  IModeHost& host_;
  std::optional<ModeContext> context_;
  std::unique_ptr<CMsgMode> msg_;
  std::unique_ptr<CBlandLogo> logo_;
  std::unique_ptr<CMovieMode> movie_;
  std::unique_ptr<CSaveMode> save_;
  // The settings screen and the yes/no box it asks from inside itself.
  std::unique_ptr<CConfigMode> config_;
  int AskInside(int kind, IProgMode& outer);
  std::unique_ptr<CStigmaMode> stigma_;
  std::unique_ptr<CBGMMode> bgm_;
  std::unique_ptr<CEndMode> end_;
  std::unique_ptr<CCGMode> cg_;
  std::unique_ptr<CHMode> h_;
};

}  // namespace nem
