// A system screen on an engine started on the headless platform, for the screens' benchmarks.
#pragma once

#include <memory>
#include <optional>
#include <string>
#include <utility>

#include "app/app_base.h"
#include "app/mode_parts.h"
#include "app/nem_base.h"
#include "platform/headless/headless_platform.h"

// The screen `Mode` over the game whose program file is `program_path`, the engine made of
// `parts` with the screens added; `mode` stays empty when the engine does not start.
template <typename Mode>
struct HeadlessScreen {
  HeadlessScreen(const std::string& program_path, nem::EngineParts parts) {
    nem::platform::headless::HeadlessOptions options;
    options.program_path = program_path;
    platform = std::make_unique<nem::platform::headless::HeadlessPlatform>(options);
    nem::AddModeParts(parts);
    app = std::make_unique<nem::CAppBase>(*platform, std::move(parts));
    if (!app->Startup()) return;
    nem::CNemBase& n = app->nem();
    context.emplace(
        nem::ModeContext{*platform, n, n.messages(), n, n, n.ModeGraphics(), n.ModeSound(), n.ModePersist()});
    mode = std::make_unique<Mode>(*context);
  }

  std::unique_ptr<nem::platform::headless::HeadlessPlatform> platform;
  std::unique_ptr<nem::CAppBase> app;
  std::optional<nem::ModeContext> context;
  std::unique_ptr<Mode> mode;
};
