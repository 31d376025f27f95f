#include "app/engine_data.h"

#include "app/app_base.h"
#include "app/nem_base.h"
#include "core/persist.h"
#include "core/sound.h"
#include "core/text.h"
#include "graphics/image_loader.h"
#include "graphics/screens.h"
#include "persist/persistence.h"
#include "persist/settings.h"
#include "platform/sjis.h"
#include "resource/resources.h"
#include "screens/config_mode.h"
#include "script/script_engine.h"

namespace nem {

bool SystemStartup(CNemBase& nem) {
  platform::Platform& platform = nem.platform();
  const platform::DesktopInfo desktop = platform.display().Desktop();

  // The title text is the caption and is shown by the version dialog; at most 28 bytes.
  nem.title = Sjis(NEM_TITLE).substr(0, 28);

  if (desktop.bits_per_pixel == 8) {
    nem.messages().Show(Caption::kAbort, Sjis("65536色以上のカラーモードでお楽しみ下さい。"),
                        platform::BoxButtons::kOk, platform::BoxIcon::kError);
    return false;
  }

  nem.persist.LoadSystemFile();
  nem.persist.LoadGlobalFile();
  nem.persist.LoadReadText();

  // A desktop exactly as wide as the game starts in full screen.
  nem.initial_display_mode = CAppBase::InitialDisplayMode(nem.persist.display_mode, desktop);

  nem.text.BuildFontList();
  nem.persist.BuildSlotList();
  nem.frame_toggle = 0;
  return true;
}

void EngineDataStartup(CNemBase& nem) {
  nem.resources.OpenArchives();
  // The settings of the system file read at start-up (the defaults without a settings record).
  const Settings* record = nem.persist.SettingsRecord();
  const Settings& settings = record ? *record : Settings::Defaults();
  nem.sound.ApplySettings(SoundLevelsOf(settings));
  nem.sound.Startup();
  nem.script.play_mode = 0;

  nem.screens.Create();
  nem.text.StartFontRenderer();
  // The player's text speed, auto-mode waits, skip and voice-cut choices and message face (on a
  // first start the defaults: text at once).
  nem.text.ApplyTextSettings(TextSettingsOf(settings));
  if (!settings.face.empty()) nem.text.ApplyMessageFont(settings.face, nem.persist.window_opacity);
  if (nem.initial_display_mode != 0) nem.app().StartInDisplayMode(nem.initial_display_mode);
  nem.screens.ClearAll();

  nem.images.AllocateBuffers();

  nem.SetSaveLoadAllowed(0);
  nem.script.LoadStart();
  nem.step_routine = CNemBase::StepRoutine::kReset;
}

void EngineDataShutdown(CNemBase& nem) {
  nem.sound.Shutdown();
  nem.persist.SaveReadText();
  nem.persist.SaveSystemFile();
  nem.images.FreeBuffers();
  nem.screens.Release();
  nem.resources.CloseArchives();
}

}  // namespace nem
