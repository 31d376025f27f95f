// Entering and leaving the system screens.
#include "screens/modes.h"

#include "graphics/graphics.h"
#include "resource/resources.h"

namespace nem {

// Owns the system screens and is the engine's way into them. MakeScreens builds the shared context
// and the screens once; Run picks a screen by id and gives its Execute to Enter, which logs the
// visit, puts the host's enter and leave calls around it and passes a close request on to the
// host. The yes/no box can also open within the settings screen through AskInside, which leaves
// the host calls out. Full-screen movies and clips share one CMovieMode, made when first needed.
Modes::~Modes() = default;

// Does its work once, as the filled context_ marks it done. It has to run before a screen pointer
// is used, which is why Run, QuickSave, QuickLoad and Movie call it first.
void Modes::MakeScreens() {
  if (context_) return;
  // Comes before the screens because each of them is constructed with a reference to this context.
  context_.emplace(ModeContext{platform_, flags_, messages_, loop_, host_, host_.ModeGraphics(),
                               host_.ModeSound(), host_.ModePersist()});
  context_->text = host_.ModeText();
  msg_ = std::make_unique<CMsgMode>(*context_);
  logo_ = std::make_unique<CBlandLogo>(*context_);
  save_ = std::make_unique<CSaveMode>(*context_);
  // A display mode reported before the screens existed was kept in display_mode_ and reaches the
  // save screen here.
  save_->DisplayModeChanged(display_mode_);
  // The callback reads config_ only when it is called, by which time the assignment is complete.
  config_ = std::make_unique<CConfigMode>(*context_, [this] { return AskInside(3, *config_); });
  config_->movie_volume = [this](int attenuation, bool on) {
    // With no movie screen yet there is nothing to set: its constructor takes volume and switch
    // from the settings record.
    if (!movie_ || !movie_->has_player()) return;
    movie_->player().SetVolume(attenuation);
    movie_->player().SetMusicSwitch(on);
  };
  stigma_ = std::make_unique<CStigmaMode>(*context_);
  bgm_ = std::make_unique<CBGMMode>(*context_);
  end_ = std::make_unique<CEndMode>(*context_);
  cg_ = std::make_unique<CCGMode>(*context_);
  h_ = std::make_unique<CHMode>(*context_);
}

// Looks for a loose file first and asks the archive only when there is none. A size of 0 still
// counts as present; only a negative one means missing.
bool Modes::ListExists(const char* name) const {
  Resources& res = host_.ModeGraphics().resources;
  const auto path = res.SafeJoin(res.game_folder(), name);
  return (path && platform_.files().Exists(*path)) || res.archive(kArcScr).GetSize(name) >= 0;
}

void Modes::ResetForTitle() {
  if (h_) h_->StartFresh();
}

bool Modes::Exists(ModeId id) const {
  switch (id) {
    case ModeId::kMsg:
    case ModeId::kSave:
    case ModeId::kLoad:
    case ModeId::kConfig:
    case ModeId::kBGM:
    case ModeId::kEnd:
      return true;
    case ModeId::kLogo: {
      // A game without the first logo picture has no logo screen (nothing to show or log).
      Resources& res = host_.ModeGraphics().resources;
      const auto path = res.SafeJoin(res.game_folder() + "grp", "ld_logo.bmp");
      return (path && platform_.files().Exists(*path)) || res.ReadMember(kArcGrp, "ld_logo.bmp").has_value();
    }
    case ModeId::kStigma:
      return true;
    case ModeId::kCG:
      return ListExists("cglist00.dat");
    case ModeId::kH:
      return ListExists("hmlist00.dat");
    default:
      return false;
  }
}

// Brackets a screen's Execute with the log records and the host's enter and leave calls. It is a
// template so that Run and PlayMovie can pass lambdas carrying each screen's own arguments.
template <class F>
int Modes::Enter(IProgMode& mode, const char* name, F&& execute) {
  platform::EventLog& log = platform_.log();
  log.Record("mode", {platform::LogField::Text("name", name), platform::LogField::Text("op", "enter")});
  host_.EnterSystemScreen();
  const int result = execute();
  // The request is read and cleared before the host hears of it. Left at 1, it would make the
  // screen's next Execute return -1 at once, as the screens test it on entry.
  const bool close_seen = mode.close_seen == 1;
  mode.close_seen = 0;
  host_.LeaveSystemScreen(close_seen);
  log.Record("mode", {platform::LogField::Text("name", name), platform::LogField::Text("op", "leave"),
                      platform::LogField::Num("result", result)});
  return result;
}

int Modes::Run(ModeId id, int arg) {
  MakeScreens();
  switch (id) {
    case ModeId::kMsg:
      // One question at a time: a second one while a box is up is answered No.
      if (flags_.msgbox_guard) return 2;
      // Cleared only after Enter has returned, so the guard covers the whole visit and falls
      // whatever the result, -1 included.
      flags_.msgbox_guard = 1;
      {
        // The movie pointer is null until a movie or clip was first asked for; CMsgMode tests it
        // before use.
        const int result = Enter(*msg_, "CMsgMode", [&] { return msg_->Execute(arg, movie_.get()); });
        flags_.msgbox_guard = 0;
        return result;
      }
    case ModeId::kLogo:
      return Enter(*logo_, "CBlandLogo", [&] { return logo_->Execute(); });
    case ModeId::kSave:
    case ModeId::kLoad: {
      // Only while the script allows it; otherwise nothing is shown.
      const bool load = id == ModeId::kLoad;
      if ((load ? flags_.load_allowed : flags_.save_allowed) == 0) return 0;
      return Enter(*save_, "CSaveMode",
                   [&] { return save_->Execute(load ? CSaveMode::kLoad : CSaveMode::kSave); });
    }
    case ModeId::kConfig:
      return Enter(*config_, "CConfigMode", [&] { return config_->Execute(); });
    case ModeId::kStigma:
      return Enter(*stigma_, "CStigmaMode", [&] { return stigma_->Execute(arg); });
    case ModeId::kBGM:
      return Enter(*bgm_, "CBGMMode", [&] { return bgm_->Execute(); });
    case ModeId::kEnd:
      return Enter(*end_, "CEndMode", [&] { return end_->Execute(); });
    case ModeId::kCG:
      return Enter(*cg_, "CCGMode", [&] { return cg_->Execute(); });
    case ModeId::kH:
      return Enter(*h_, "CHMode", [&] { return h_->Execute(); });
    default:
      return -1;
  }
}

// Goes straight to the save screen object without Enter, so no host enter or leave call and no
// "mode" record is made here.
int Modes::QuickSave() {
  MakeScreens();
  return save_->QuickSave();
}

int Modes::QuickLoad() {
  MakeScreens();
  return save_->QuickLoad();
}

void Modes::DisplayModeChanged(int mode) {
  // Remembered even when no screens exist yet, for MakeScreens to pass on.
  display_mode_ = mode;
  if (save_) save_->DisplayModeChanged(mode);
}

int Modes::AskInside(int kind, IProgMode& outer) {
  // The box runs inside a screen that is already entered: the engine's side stays as it is.
  if (flags_.msgbox_guard) return 2;
  flags_.msgbox_guard = 1;
  platform::EventLog& log = platform_.log();
  log.Record("mode", {platform::LogField::Text("name", "CMsgMode"), platform::LogField::Text("op", "enter")});
  // No movie is passed, so the box pauses none. msg_ is set by now, because MakeScreens makes it
  // before the settings screen that calls here.
  const int result = msg_->Execute(kind, nullptr);
  flags_.msgbox_guard = 0;
  if (msg_->close_seen == 1) {
    // The outer screen saw the request too and ends; the engine asks it again afterwards.
    msg_->close_seen = 0;
    outer.close_seen = 1;
  }
  log.Record("mode", {platform::LogField::Text("name", "CMsgMode"), platform::LogField::Text("op", "leave"),
                      platform::LogField::Num("result", result)});
  return result;
}

CMovieMode& Modes::Movie() {
  MakeScreens();
  // Constructing the movie screen starts the player's thread, so this waits until a movie or clip
  // is wanted.
  if (!movie_) movie_ = std::make_unique<CMovieMode>(*context_);
  return *movie_;
}

int Modes::PlayMovie(const std::string& name, int x, int y) {
  Resources& res = host_.ModeGraphics().resources;
  std::string file = name;
  // A name without a dot gets the default type: "op" becomes "op.mpg", while "op.avi" stays as it
  // is.
  if (file.find('.') == std::string::npos) file += ".mpg";
  // The name comes from the script; it may not leave the movie folder.
  const auto path = res.SafeJoin(res.game_folder() + "movie", file);
  if (!path) {
    messages_.Show(Caption::kFileOpenError, path.error());
    return 0;
  }
  CMovieMode& movie = Movie();
  // The joined path opens the file; the shorter "movie\" name serves the log records.
  return Enter(movie, "CMovieMode", [&] { return movie.Execute(*path, "movie\\" + file, x, y); });
}

int Modes::StartClip(const std::string& name) {
  Resources& res = host_.ModeGraphics().resources;
  // Clips lie in the game folder itself, not in its movie folder, and the type is added here:
  // "intro" becomes "intro.avi".
  const auto path = res.SafeJoin(res.game_folder(), name + ".avi");
  if (!path) {
    messages_.Show(Caption::kFileOpenError, path.error());
    return -1;
  }
  const int started = Movie().StartClip(*path, name + ".avi");
  // Success is 0, so only a clip that really started can later be reported by ClipFinished.
  clip_started_ = started == 0;
  return started;
}

bool Modes::ClipPlaying() {
  return movie_ && movie_->ClipPlaying();
}

void Modes::StopClip() {
  if (movie_) movie_->StopClip();
}

// Meant for polling: it answers true once for a clip that ran out, closing the player and dropping
// the flag, and false again until another clip starts.
bool Modes::ClipFinished() {
  if (!clip_started_ || ClipPlaying()) return false;
  StopClip();
  clip_started_ = false;
  return true;
}

}  // namespace nem
