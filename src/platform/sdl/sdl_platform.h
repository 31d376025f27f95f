// The desktop platform on SDL2: one window (client 1280 x 720 plus the menu strip above it in
// window mode), the picture shown through an SDL renderer, keyboard and mouse, message boxes,
// real threads and files. The only code of the program that includes SDL.
#pragma once

#include <memory>
#include <string>

#include "platform/desktop_program.h"
#include "platform/platform.h"

namespace nem::platform::sdl {

// The key code of the engine's keyboard numbering for an SDL scan code; 0 when it has none.
uint8_t KeyCodeForScancode(int scancode);

class SdlPlatform : public Platform {
 public:
  // `program_path` is the full path of the program file (UTF-8); the game is its folder. While
  // `termination` (if given) reports a request, every look at the queue gives kQuit.
  explicit SdlPlatform(std::string program_path, const TerminationWatch* termination = nullptr);
  ~SdlPlatform() override;
  SdlPlatform(const SdlPlatform&) = delete;
  SdlPlatform& operator=(const SdlPlatform&) = delete;

  // false when SDL's video could not be started (the reason went to standard error).
  bool ok() const;

  Clock& clock() override;
  Threads& threads() override;
  Files& files() override;
  Display& display() override;
  Input& input() override;
  Dialogs& dialogs() override;
  EventLog& log() override;
  Audio& audio() override;
  bool PeekMessage(Message& out) override;
  void PostMessage(Message message) override;
  std::string ProgramPath() override;
  bool AcquireInstanceLock(std::string_view name) override;
  void ReleaseInstanceLock() override;
  bool OpenExternal(std::string_view target) override;

  struct Impl;

 private:
  std::unique_ptr<Impl> impl_;
};

}  // namespace nem::platform::sdl
