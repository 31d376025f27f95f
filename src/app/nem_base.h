// The engine core: owns every subsystem's state, the engine flags and the blend tables, and runs
// the frame loop. Exactly one exists per running game; tests may create several in turn.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <span>
#include <string>
#include <string_view>

#include "app/win_hook.h"
#include "core/engine_flags.h"
#include "core/engine_loop.h"
#include "core/messages.h"
#include "core/mode_host.h"
#include "platform/platform.h"

namespace nem {

class CAppBase;
class CKeyManager;
class Graphics;
class ImageLoader;
class IModes;
class IPersistence;
class ISoundSystem;
class ITextSystem;
class Resources;
class Scene;
class ScreenLooks;
class Screens;
class ScriptButtons;
class ScriptEngine;

// What a subsystem behind an interface gets when the program makes it. The engine keeps this
// object for its whole life, so a part may keep a reference to it. `graphics` (the screens, the
// scene, the picture loader) is made after the parts: it is null while a factory runs and set
// before the engine's Init, so a part reaches it from Init on, never in its constructor.
struct EngineServices {
  platform::Platform& platform;
  EngineFlags& flags;
  Messages& messages;
  Resources& resources;
  IEngineLoop& loop;
  Graphics* graphics = nullptr;
  // What the system screens ask of the running program.
  IModeHost* mode_host = nullptr;
};

struct EngineParts {
  std::function<std::unique_ptr<ITextSystem>(const EngineServices&)> text;
  std::function<std::unique_ptr<ISoundSystem>(const EngineServices&)> sound;
  std::function<std::unique_ptr<IPersistence>(const EngineServices&)> persist;
  std::function<std::unique_ptr<IModes>(const EngineServices&)> modes;
};

// 256 x 256 multiply table and 256 x 256 x 256 saturating blend table shared by the screens' fades.
struct BlendTables {
  uint8_t multiply[256][256];    // [a][v] = v * (a + 1) / 256
  uint8_t blend[256][256][256];  // [a][s][d] = min(255, mul[a][s] + mul[255 - a][d])
  uint8_t product[256][256];     // [i][j] = i * j / 255, used by the transitions
  void Fill();
};

// The owner and composition root: makes every subsystem in order, hands each the narrow parts it
// needs, and runs the frame loop. The engine flags are its base, so command handlers read them as
// `nem.wait_state`; the subsystems get them as EngineFlags&.
class CNemBase : public IWinHook, public EngineFlags, public IEngineLoop, public IModeHost {
  // Made first, in this order (and destroyed backwards): what the subsystems are handed.
  CAppBase& app_;
  platform::Platform& platform_;
  Messages messages_;
  std::unique_ptr<Resources> resources_;
  EngineServices services_;
  std::unique_ptr<ITextSystem> text_;
  std::unique_ptr<ISoundSystem> sound_;
  std::unique_ptr<IPersistence> persist_;
  std::unique_ptr<IModes> modes_;
  std::unique_ptr<ScriptEngine> script_;
  std::unique_ptr<Graphics> graphics_;
  CKeyManager* input_ = nullptr;
  std::unique_ptr<BlendTables> tables_;
  int esc_guard_ = 0;
  int command_guard_ = 0;

  // Close requests that queued up while the quit question was up are dropped.
  void DiscardCloseRequests();
  void Dispatch(bool nested);
  void RunStepRoutine();

 public:
  explicit CNemBase(CAppBase& app, const EngineParts& parts = {});
  ~CNemBase() override;
  CNemBase(const CNemBase&) = delete;
  CNemBase& operator=(const CNemBase&) = delete;

  bool Init(CKeyManager& input);
  void Run();
  bool PumpMessage() override;
  // Whether the loop may wait for input until the next periodic update (see PumpMessage).
  bool AtRest() const;
  void DispatchInput();
  bool WaitRelease(uint32_t mask, bool dispatch);
  void FrameStep();
  void Shutdown();

  // The reset step (after start-up, the return to the title and `backtitle`) and the load reset.
  void ResetStep();
  void LoadReset();
  // Step routine: the reset step until it has run once, then the script step.
  enum class StepRoutine { kReset, kScript };
  StepRoutine step_routine = StepRoutine::kReset;

  intptr_t OnMessage(const platform::Message& message) override;

  // The loop services the subsystems wait with.
  uint32_t Ticks() override;
  void ClientToGame(platform::Point& point) const override;
  bool PlayerInterrupts() override;
  bool ControlHeld() override;
  const int& VectorFlag() const override;

  // ---- what the system screens ask of the program (src/app/mode_host.cpp) ----
  bool Held(ModeInput input) override;
  platform::Point Cursor() override;
  void WarpPointer(int32_t x, int32_t y) override;
  void GlidePointer(int32_t x, int32_t y) override;
  void AddHook(IWinHook& hook) override;
  void RemoveHook(IWinHook& hook) override;
  const uint8_t* MixPlanes() override;
  const uint8_t* ScaleRows() override;
  bool NoFade() const override;
  void FollowMenuBar() override;
  void EnterSystemScreen() override;
  void LeaveSystemScreen(bool close_seen) override;
  Graphics& ModeGraphics() override;
  ISoundSystem& ModeSound() override;
  IPersistence& ModePersist() override;
  ITextSystem* ModeText() override;
  platform::Point LiveCursor() override;
  int DisplayMode() const override;
  void SetDisplayMode(int mode) override;

  // ---- window hooks, menu commands and input dispatch (src/app/nem_hooks.cpp, dispatch_input.cpp)
  // The quit question of a close request; the request is always consumed.
  intptr_t AskQuit();
  // The system yes/no box of the given kind (1 quit, 2 back to the title); when it cannot run,
  // the platform's OK/Cancel box with `fallback_utf8`, caption "確認". true on yes / OK.
  bool AskYesNo(int kind, std::string_view fallback_utf8);
  void RunMenuCommand(uint32_t command);
  void BackToTitle();
  void ShowVersion();
  // The content switch (0 or 1): system setting, check mark and the global `Mode01`.
  void ApplyContentSwitch(int value) override;
  // Saved games (src/app/save_game.cpp).
  int SaveGame(int slot, std::span<const uint32_t> thumbnail, std::string_view comment) override;
  int LoadGame(int slot, int confirm) override;
  void MovePointer(int32_t x, int32_t y) override;
  int quit_asking = 0;  // 1 while the quit question is up

  platform::Platform& platform() { return platform_; }
  CAppBase& app() { return app_; }
  CKeyManager& input() { return *input_; }
  // The one way to show a message box.
  Messages& messages() { return messages_; }

  // ---- the subsystems, for the command handlers and the app ----------------------------------
  Resources& resources;
  ITextSystem& text;
  ISoundSystem& sound;
  IPersistence& persist;
  IModes& modes;
  ScriptEngine& script;
  Screens& screens;
  ImageLoader& images;
  Scene& scene;
  ScreenLooks& looks;
  ScriptButtons& buttons;

  // The blend tables, made on first use.
  BlendTables& blend_tables();
};

}  // namespace nem
