// The graphics subsystem as one object: the screens, the picture loader, the scene, the screen
// looks and the script buttons, with the parts of the engine they use. Each graphics class holds
// a reference to this object and reaches its siblings and the engine's parts through it; nothing
// here sees the engine core.
#pragma once

#include "core/engine_flags.h"
#include "core/engine_loop.h"
#include "core/messages.h"
#include "core/persist.h"
#include "core/sound.h"
#include "core/text.h"
#include "graphics/image_loader.h"
#include "graphics/scene.h"
#include "graphics/screen_looks.h"
#include "graphics/screens.h"
#include "graphics/script_buttons.h"
#include "platform/platform.h"

namespace nem {

class Resources;
class ScriptEngine;

class Graphics {
 public:
  Graphics(platform::Platform& platform, EngineFlags& flags, Messages& messages, IEngineLoop& loop,
           Resources& resources, ScriptEngine& script, ITextSystem& text, ISoundSystem& sound,
           IPersistence& persist)
      : platform(platform),
        flags(flags),
        messages(messages),
        loop(loop),
        resources(resources),
        script(script),
        text(text),
        sound(sound),
        persist(persist),
        screens(*this),
        images(*this),
        scene(*this),
        looks(*this),
        buttons(*this) {
    looks.effects_off = &scene.screen_effects_off;
  }
  Graphics(const Graphics&) = delete;
  Graphics& operator=(const Graphics&) = delete;

  // ---- the engine's parts the graphics use ----
  platform::Platform& platform;
  EngineFlags& flags;
  Messages& messages;
  IEngineLoop& loop;
  Resources& resources;
  ScriptEngine& script;  // the result register and the globals of the button and pattern commands
  ITextSystem& text;
  ISoundSystem& sound;
  IPersistence& persist;

  // ---- the graphics classes, made in this order ----
  Screens screens;
  ImageLoader images;
  Scene scene;
  ScreenLooks looks;
  ScriptButtons buttons;
};

}  // namespace nem
