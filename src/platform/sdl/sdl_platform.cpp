#include "platform/sdl/sdl_platform.h"

#include <SDL.h>

#include <algorithm>
#include <array>
#include <cstdio>
#include <cstring>
#include <deque>
#include <filesystem>
#include <mutex>
#include <optional>
#include <vector>

#include "platform/modal_box.h"
#include "platform/posix_files.h"
#include "platform/posix_system.h"
#include "platform/present_rect.h"
#include "platform/press_latch.h"
#include "platform/sdl/sdl_audio.h"
#include "platform/sjis.h"
#include "platform/std_threads.h"
#include "platform/ui_font.h"

namespace nem::platform::sdl {

namespace {
constexpr int32_t kWidth = 1280, kHeight = 720;
}

struct SdlPlatform::Impl {
  class ClockImpl : public Clock {
   public:
    uint32_t TickCount() override { return SDL_GetTicks(); }
    uint32_t TimeGetTime() override { return SDL_GetTicks(); }
    uint32_t TimerMinPeriod() override { return 1; }
    void BeginPeriod(uint32_t) override {}
    void EndPeriod(uint32_t) override {}
    void Sleep(uint32_t ms) override { SDL_Delay(ms); }
  };

  class DisplayImpl : public Display {
   public:
    explicit DisplayImpl(Impl& impl) : impl_(impl) {}
    bool CreateWindow(std::string_view caption, int32_t, int32_t) override {
      return impl_.CreateWindow(caption);
    }
    void ShowWindow(bool shown) override {
      if (!impl_.window) return;
      if (shown) {
        SDL_ShowWindow(impl_.window);
        impl_.Render(true);
      } else {
        SDL_HideWindow(impl_.window);
      }
    }
    void SetCaption(std::string_view caption) override {
      impl_.caption = SjisToUtf8(caption);
      if (impl_.window) SDL_SetWindowTitle(impl_.window, impl_.caption.c_str());
    }
    DesktopInfo Desktop() override { return impl_.Desktop(); }
    void SetDisplayMode(int mode) override { impl_.SetDisplayMode(mode); }
    void SetIntegerScaling(bool on) override {
      impl_.integer_scaling = on;
      impl_.Render(true);
    }
    int DisplayMode() override { return impl_.mode; }
    void SetMenuStrip(int32_t height) override {
      impl_.strip_height = std::max(height, 0);
      if (impl_.mode == 0 && impl_.window) impl_.ApplyWindowSize();
    }
    void PresentMenuStrip(const uint32_t* pixels, int32_t width, int32_t height, bool visible) override {
      impl_.PresentStrip(pixels, width, height, visible);
    }
    void Present(const uint32_t* pixels, int32_t stride, const Rect& dirty) override {
      impl_.Present(pixels, stride, dirty);
    }
    bool IsActive() override {
      return impl_.window && (SDL_GetWindowFlags(impl_.window) & SDL_WINDOW_INPUT_FOCUS) != 0;
    }
    bool WaitForInput(uint32_t ms) override {
      impl_.WaitForInput(ms);
      return true;
    }
    bool IsMinimized() override {
      return impl_.window && (SDL_GetWindowFlags(impl_.window) & SDL_WINDOW_MINIMIZED) != 0;
    }
    void Minimize() override {
      if (impl_.window) SDL_MinimizeWindow(impl_.window);
    }
    void Restore() override {
      if (impl_.window) SDL_RestoreWindow(impl_.window);
    }
    void BringToFront() override {
      if (impl_.window) SDL_RaiseWindow(impl_.window);
    }
    void InhibitScreenSaver(bool inhibit) override {
      if (inhibit) {
        SDL_DisableScreenSaver();
      } else {
        SDL_EnableScreenSaver();
      }
    }
    Point GetPointer() override { return impl_.Pointer(); }
    void WarpPointer(Point client) override { impl_.Warp(client); }
    void StartTextInput(const Rect& area) override {
      const Point at = impl_.FromEngine(Point{area.left, area.top});
      SDL_Rect r{at.x, at.y, area.Width(), area.Height()};
      SDL_SetTextInputRect(&r);
      SDL_StartTextInput();
    }
    void StopTextInput() override { SDL_StopTextInput(); }

   private:
    Impl& impl_;
  };

  class InputImpl : public Input {
   public:
    explicit InputImpl(Impl& impl) : impl_(impl) {}
    // The engine asks for the keyboard many times a pass. SDL's state is translated into the
    // engine's numbering only when it differs from the state translated last.
    void GetKeyboard(uint8_t keys[256]) override {
      int count = 0;
      const Uint8* state = SDL_GetKeyboardState(&count);
      count = std::clamp(count, 0, static_cast<int>(impl_.raw_keys.size()));
      if (!std::equal(state, state + count, impl_.raw_keys.begin())) {
        std::copy(state, state + count, impl_.raw_keys.begin());
        std::fill(std::begin(impl_.keys), std::end(impl_.keys), uint8_t{0});
        for (int sc = 0; sc < count; ++sc) {
          if (!state[sc]) continue;
          if (const uint8_t code = KeyCodeForScancode(sc)) impl_.keys[code] = 0x80;
        }
      }
      std::copy(std::begin(impl_.keys), std::end(impl_.keys), keys);
      impl_.latch.Read(keys);
    }
    MouseState GetMouse() override {
      MouseState m;
      const Uint32 buttons = SDL_GetMouseState(nullptr, nullptr);
      m.left = (buttons & SDL_BUTTON_LMASK) != 0;
      m.right = (buttons & SDL_BUTTON_RMASK) != 0;
      impl_.latch.Read(m);
      m.position = impl_.Pointer();
      return m;
    }

   private:
    Impl& impl_;
  };

  class DialogsImpl : public Dialogs {
   public:
    explicit DialogsImpl(Impl& impl) : impl_(impl) {}
    int MessageBox(std::string_view caption, std::string_view text, BoxButtons buttons,
                   BoxIcon icon) override {
      const std::string cap = SjisToUtf8(caption), body = SjisToUtf8(text);
      std::fprintf(stderr, "%s: %s\n", cap.c_str(), body.c_str());
      // In the game window when it is there to draw in; the system's box only before it is.
      if (impl_.CanDrawBox()) {
        if (const int answer = impl_.RunBox(cap, body, buttons, icon)) return answer;
      }
      return SystemBox(cap, body, buttons, icon);
    }

    // SDL's own box. It needs the desktop's help (X core fonts, a dialog program under Wayland)
    // and may fail: a box that could not be asked gets the negative answer, never the positive
    // one, so a failed question never quits the game or throws away its state.
    int SystemBox(const std::string& cap, const std::string& body, BoxButtons buttons, BoxIcon icon) {
      std::vector<SDL_MessageBoxButtonData> list;
      int negative = kIdOk;
      switch (buttons) {
        case BoxButtons::kOk:
          list.push_back({SDL_MESSAGEBOX_BUTTON_RETURNKEY_DEFAULT | SDL_MESSAGEBOX_BUTTON_ESCAPEKEY_DEFAULT,
                          kIdOk, "OK"});
          break;
        case BoxButtons::kOkCancel:
          negative = kIdCancel;
          list.push_back({SDL_MESSAGEBOX_BUTTON_RETURNKEY_DEFAULT, kIdOk, "OK"});
          list.push_back({SDL_MESSAGEBOX_BUTTON_ESCAPEKEY_DEFAULT, kIdCancel, "キャンセル"});
          break;
        case BoxButtons::kYesNo:
          negative = kIdNo;
          list.push_back({SDL_MESSAGEBOX_BUTTON_RETURNKEY_DEFAULT, kIdYes, "はい"});
          list.push_back({SDL_MESSAGEBOX_BUTTON_ESCAPEKEY_DEFAULT, kIdNo, "いいえ"});
          break;
      }
      Uint32 flags = SDL_MESSAGEBOX_INFORMATION;
      if (icon == BoxIcon::kWarning) flags = SDL_MESSAGEBOX_WARNING;
      if (icon == BoxIcon::kError) flags = SDL_MESSAGEBOX_ERROR;
      const SDL_MessageBoxData data{
          flags,       impl_.window, cap.c_str(), body.c_str(), static_cast<int>(list.size()),
          list.data(), nullptr};
      int pressed = -1;
      const int shown = SDL_ShowMessageBox(&data, &pressed);
      impl_.BoxClosed();
      if (shown != 0 || pressed < 0) return negative;
      return pressed;
    }

   private:
    Impl& impl_;
  };

  class NullLog : public EventLog {
   public:
    void Record(std::string_view, const std::vector<LogField>&) override {}
  };

  explicit Impl(std::string path)
      : program_path(std::move(path)),
        display(*this),
        input(*this),
        dialogs(*this),
        frame(kWidth * kHeight, 0) {
    // The program decides itself what a close means (it asks first).
    SDL_SetHint(SDL_HINT_QUIT_ON_LAST_WINDOW_CLOSE, "0");
    SDL_SetHint(SDL_HINT_VIDEO_MINIMIZE_ON_FOCUS_LOSS, "0");
    SDL_SetHint(SDL_HINT_IME_SHOW_UI, "1");
    // Termination signals are the program's (TerminationWatch): SDL would turn them into a
    // close request, and that asks the quit question.
    SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
    if (SDL_Init(SDL_INIT_VIDEO | SDL_INIT_TIMER | SDL_INIT_EVENTS) != 0) {
      std::fprintf(stderr, "nem: SDL cannot start: %s\n", SDL_GetError());
      return;
    }
    sdl_ok = true;
    main_thread = SDL_ThreadID();
  }

  ~Impl() {
    audio.Close();
    box_font.reset();
    if (strip_texture) SDL_DestroyTexture(strip_texture);
    if (texture) SDL_DestroyTexture(texture);
    if (renderer) SDL_DestroyRenderer(renderer);
    if (window) SDL_DestroyWindow(window);
    if (sdl_ok) SDL_Quit();
  }

  bool CreateWindow(std::string_view title) {
    if (!sdl_ok) return false;
    if (window) return true;
    caption = SjisToUtf8(title);
    window = SDL_CreateWindow(caption.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, kWidth,
                              kHeight + strip_height, SDL_WINDOW_HIDDEN | SDL_WINDOW_RESIZABLE);
    if (!window) {
      std::fprintf(stderr, "nem: cannot create the window: %s\n", SDL_GetError());
      return false;
    }
    SetIcon();
    SDL_SetWindowMinimumSize(window, kWidth / 4, kHeight / 4 + strip_height);
    // Without a graphics device the accelerated renderer would be OpenGL drawn by the processor,
    // which costs some 50 MB of memory for nothing the plain software renderer does not do as fast.
    // A driver the player names in SDL_RENDER_DRIVER is used as it is.
    const bool named = SDL_getenv("SDL_RENDER_DRIVER") != nullptr;
    if (!named && !HardwareRendering()) {
      // The software renderer's window surface would itself be a texture of an OpenGL renderer;
      // the system's own framebuffer (shared memory under X11) is what it should draw into.
      SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
      renderer = SDL_CreateRenderer(window, -1, SDL_RENDERER_SOFTWARE);
    }
    if (!renderer) renderer = SDL_CreateRenderer(window, -1, SDL_RENDERER_ACCELERATED);
    if (!renderer) renderer = SDL_CreateRenderer(window, -1, SDL_RENDERER_SOFTWARE);
    if (!renderer) {
      std::fprintf(stderr, "nem: cannot create the renderer: %s\n", SDL_GetError());
      return false;
    }
    texture =
        SDL_CreateTexture(renderer, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_STREAMING, kWidth, kHeight);
    if (!texture) {
      std::fprintf(stderr, "nem: cannot create the picture texture: %s\n", SDL_GetError());
      return false;
    }
    // One frame of the display's refresh between drawings (between 30 and 240 a second).
    const int refresh = Desktop().refresh;
    render_interval = static_cast<Uint32>(1000 / std::clamp(refresh > 0 ? refresh : 60, 30, 240));
    // Linear filtering for the scaled full screen; the 1:1 paths are unaffected by it.
    SDL_SetTextureScaleMode(texture, SDL_ScaleModeLinear);
    SDL_SetTextureBlendMode(texture, SDL_BLENDMODE_NONE);
    return true;
  }

  // Whether drawing can be accelerated at all: a graphics device is present and OpenGL is not
  // told to draw in software.
  static bool HardwareRendering() {
    const char* forced = SDL_getenv("LIBGL_ALWAYS_SOFTWARE");
    if (forced && *forced && std::strcmp(forced, "0") != 0) return false;
    std::error_code ec;
    for (const auto& entry : std::filesystem::directory_iterator("/dev/dri", ec)) {
      const std::string name = entry.path().filename().string();
      if (name.starts_with("card") || name.starts_with("renderD")) return true;
    }
    return false;
  }

  // The program's own icon for the window (and the task bar that shows it).
  void SetIcon() {
    icon = ProgramIcon(64);
    SDL_Surface* surface =
        SDL_CreateRGBSurfaceWithFormatFrom(icon.data(), 64, 64, 32, 64 * 4, SDL_PIXELFORMAT_ARGB8888);
    if (!surface) return;
    SDL_SetWindowIcon(window, surface);
    SDL_FreeSurface(surface);
  }

  DesktopInfo Desktop() {
    DesktopInfo info;
    SDL_DisplayMode dm;
    const int index = window ? std::max(SDL_GetWindowDisplayIndex(window), 0) : 0;
    if (sdl_ok && SDL_GetDesktopDisplayMode(index, &dm) == 0) {
      info.width = dm.w;
      info.height = dm.h;
      info.bits_per_pixel = static_cast<int32_t>(SDL_BITSPERPIXEL(dm.format));
      if (info.bits_per_pixel < 24) info.bits_per_pixel = 32;  // formats like RGB888 report 24
      info.refresh = dm.refresh_rate;
    }
    return info;
  }

  void ApplyWindowSize() {
    SDL_SetWindowSize(window, kWidth, kHeight + strip_height);
    SDL_SetWindowPosition(window, SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED);
  }

  void SetDisplayMode(int new_mode) {
    if (new_mode < 0 || new_mode > 2) return;
    mode = new_mode;
    if (!window) return;
    if (mode == 0) {
      SDL_SetWindowFullscreen(window, 0);
      ApplyWindowSize();
    } else {
      // The desktop keeps its resolution; the picture is scaled or centred on it.
      SDL_SetWindowFullscreen(window, SDL_WINDOW_FULLSCREEN_DESKTOP);
    }
    Render(true);
  }

  // The picture's place in the window for the current mode.
  SDL_Rect Destination() {
    int ow = kWidth, oh = kHeight;
    if (renderer) SDL_GetRendererOutputSize(renderer, &ow, &oh);
    if (mode == 1) {
      const PresentRect r = ScaledPresentRect(ow, oh);
      return SDL_Rect{r.left, r.top, r.width, r.height};
    }
    if (mode == 2) {
      const Point o = CentredPictureOffset(ow, oh);
      return SDL_Rect{o.x, o.y, kWidth, kHeight};
    }
    const PresentRect r = WindowPicture();
    return SDL_Rect{r.left, r.top + strip_height, r.width, r.height};
  }

  // The picture's place in the window's area below the strip: 1:1 at the window's own size,
  // fitted and letterboxed when the player has resized the window.
  PresentRect WindowPicture() {
    int ow = kWidth, oh = kHeight + strip_height;
    if (renderer) SDL_GetRendererOutputSize(renderer, &ow, &oh);
    return FitPicture(ow, oh - strip_height, integer_scaling);
  }

  // A window point (the strip's rows included) as the engine sees it. In full screen the engine
  // maps points itself; in the window the picture may be scaled, and the engine takes the
  // window's points as picture points, so they are mapped back here. The strip lies above the
  // picture at negative y and is never scaled.
  Point ToEngine(int32_t x, int32_t y) {
    if (mode != 0) return Point{x, y};
    if (y < strip_height) return Point{x, y - strip_height};
    return AreaToPicture(WindowPicture(), Point{x, y - strip_height});
  }

  Point FromEngine(Point p) {
    if (mode != 0) return p;
    if (p.y < 0) return Point{p.x, p.y + strip_height};
    const Point area = PictureToArea(WindowPicture(), p);
    return Point{area.x, area.y + strip_height};
  }

  Point Pointer() {
    if (!window) return {};
    int x = 0, y = 0;
    if (SDL_GetMouseFocus() == window) {
      // Over the window (or captured by a held button): the position its own motion events
      // keep. The desktop-wide position is not refreshed by every video driver, so it would
      // lag behind the pointer.
      SDL_GetMouseState(&x, &y);
    } else {
      int gx = 0, gy = 0, wx = 0, wy = 0;
      SDL_GetGlobalMouseState(&gx, &gy);
      SDL_GetWindowPosition(window, &wx, &wy);
      x = gx - wx;
      y = gy - wy;
    }
    return ToEngine(x, y);
  }

  // SDL's video calls belong to the thread that made the window: a warp asked for by another
  // thread (the pointer glide) is made by the main thread on its next pass.
  void Warp(Point client) {
    if (!window) return;
    if (!OnMainThread()) {
      std::lock_guard lock(warp_mutex);
      pending_warp = client;
      return;
    }
    {
      std::lock_guard lock(warp_mutex);
      pending_warp.reset();  // this warp is newer than a glide step still waiting
    }
    const Point to = FromEngine(client);
    SDL_WarpMouseInWindow(window, to.x, to.y);
  }

  void ApplyPendingWarp() {
    std::optional<Point> point;
    {
      std::lock_guard lock(warp_mutex);
      point.swap(pending_warp);
    }
    if (!point || !window) return;
    const Point to = FromEngine(*point);
    SDL_WarpMouseInWindow(window, to.x, to.y);
  }

  void Present(const uint32_t* pixels, int32_t stride, const Rect& dirty) {
    const int32_t left = std::max(dirty.left, 0), top = std::max(dirty.top, 0);
    const int32_t right = std::min(dirty.right, kWidth), bottom = std::min(dirty.bottom, kHeight);
    if (!pixels || right <= left || bottom <= top || stride < right) return;
    {
      std::lock_guard lock(frame_mutex);
      // The engine sends the whole picture only when something in it changed, which is often
      // a few rows (a prompt, a button): only rows that differ from what the window has are
      // uploaded.
      int32_t changed_top = bottom, changed_bottom = top;
      for (int32_t y = top; y < bottom; ++y) {
        const uint32_t* src = pixels + static_cast<size_t>(y) * stride + left;
        const auto dst = frame.begin() + static_cast<size_t>(y) * kWidth + left;
        if (std::equal(src, src + (right - left), dst)) continue;
        std::copy(src, src + (right - left), dst);
        changed_top = std::min(changed_top, y);
        changed_bottom = y + 1;
      }
      if (changed_top < changed_bottom) {
        const Rect changed{left, changed_top, right, changed_bottom};
        pending =
            pending.Empty()
                ? changed
                : Rect{std::min(pending.left, changed.left), std::min(pending.top, changed.top),
                       std::max(pending.right, changed.right), std::max(pending.bottom, changed.bottom)};
      }
    }
    // SDL renders on the thread that made the window; other threads' pictures (a playing clip)
    // wait for it, and wake it should it be waiting for input.
    if (OnMainThread()) {
      Render();
    } else if (sdl_ok) {
      WakeMainThread();
    }
  }

  // An event that translates to nothing: it only ends the main thread's wait for input.
  static void WakeMainThread() {
    SDL_Event wake{};
    wake.type = SDL_USEREVENT;
    SDL_PushEvent(&wake);
  }

  void PresentStrip(const uint32_t* pixels, int32_t width, int32_t height, bool visible) {
    const bool was_visible = strip_visible;
    strip_visible = visible && pixels && width > 0 && height > 0;
    if (strip_visible != was_visible) redraw = true;
    if (!renderer || !strip_visible) {
      if (OnMainThread()) Render();
      return;
    }
    if (!strip_texture || strip_w != width || strip_h != height) {
      if (strip_texture) SDL_DestroyTexture(strip_texture);
      strip_texture =
          SDL_CreateTexture(renderer, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_STREAMING, width, height);
      if (!strip_texture) return;
      SDL_SetTextureBlendMode(strip_texture, SDL_BLENDMODE_NONE);
      strip_w = width;
      strip_h = height;
    }
    SDL_UpdateTexture(strip_texture, nullptr, pixels, width * 4);
    redraw = true;
    Render();
  }

  // Sleeps until an event arrives (SDL wakes it for messages other threads post as well), a
  // message is posted, the next drawing of a presented picture is due, or `ms` have passed.
  // While a key or mouse button is held the engine looks at it on every pass (Ctrl skips, a held
  // click repeats), so then it sleeps one millisecond only.
  void WaitForInput(uint32_t ms) {
    if (!sdl_ok || !OnMainThread()) {
      SDL_Delay(1);
      return;
    }
    {
      std::lock_guard lock(post_mutex);
      if (!posted.empty()) return;
    }
    int keys = 0;
    const Uint8* state = SDL_GetKeyboardState(&keys);
    const bool held = SDL_GetMouseState(nullptr, nullptr) != 0 ||
                      std::any_of(state, state + keys, [](Uint8 k) { return k != 0; });
    bool drawing = redraw;
    if (!drawing) {
      std::lock_guard lock(frame_mutex);
      drawing = !pending.Empty();
    }
    if (drawing) {
      const Uint32 since = SDL_GetTicks() - last_render;
      ms = std::min<uint32_t>(ms, since < render_interval ? render_interval - since : 0);
    }
    if (held || ms <= 1) {
      SDL_Delay(1);
      return;
    }
    SDL_WaitEventTimeout(nullptr, static_cast<int>(ms));
  }

  // Uploads what changed and draws the window: black, the picture, the strip. Without `now` it
  // draws only when something changed, and at most once a refresh of the display: the loop
  // presents several hundred times a second, far more often than any screen can show.
  void Render(bool now = false) {
    if (!renderer || !OnMainThread()) return;
    if (!now) {
      bool changed = redraw;
      if (!changed) {
        std::lock_guard lock(frame_mutex);
        changed = !pending.Empty();
      }
      if (!changed || SDL_GetTicks() - last_render < render_interval) return;
    }
    redraw = false;
    last_render = SDL_GetTicks();
    {
      std::lock_guard lock(frame_mutex);
      if (!pending.Empty()) {
        const SDL_Rect r{pending.left, pending.top, pending.Width(), pending.Height()};
        SDL_UpdateTexture(texture, &r, frame.data() + static_cast<size_t>(r.y) * kWidth + r.x, kWidth * 4);
        pending = Rect{};
      }
    }
    SDL_SetRenderDrawColor(renderer, 0, 0, 0, 255);
    SDL_RenderClear(renderer);
    const SDL_Rect dst = Destination();
    const bool whole = dst.w % kWidth == 0 && dst.h % kHeight == 0;
    SDL_SetTextureScaleMode(texture, whole ? SDL_ScaleModeNearest : SDL_ScaleModeLinear);
    SDL_RenderCopy(renderer, texture, nullptr, &dst);
    if (strip_texture && strip_visible) {
      const SDL_Rect strip{0, 0, strip_w, strip_h};
      SDL_RenderCopy(renderer, strip_texture, nullptr, &strip);
      int ow = 0, oh = 0;
      SDL_GetRendererOutputSize(renderer, &ow, &oh);
      if (ow > strip_w) {
        // A window wider than the strip: its last column (plain strip) runs on to the edge.
        const SDL_Rect column{strip_w - 1, 0, 1, strip_h}, rest{strip_w, 0, ow - strip_w, strip_h};
        SDL_RenderCopy(renderer, strip_texture, &column, &rest);
      }
    }
    if (box_texture) {
      // The game dimmed under the box, as a sign that it waits for the answer.
      int ow = 0, oh = 0;
      SDL_GetRendererOutputSize(renderer, &ow, &oh);
      SDL_SetRenderDrawBlendMode(renderer, SDL_BLENDMODE_BLEND);
      SDL_SetRenderDrawColor(renderer, 0, 0, 0, 96);
      const SDL_Rect all{0, 0, ow, oh};
      SDL_RenderFillRect(renderer, &all);
      SDL_SetRenderDrawBlendMode(renderer, SDL_BLENDMODE_NONE);
      SDL_RenderCopy(renderer, box_texture, nullptr, &box_rect);
    }
    SDL_RenderPresent(renderer);
  }

  bool CanDrawBox() const {
    return window && renderer && OnMainThread() && !box_texture &&
           (SDL_GetWindowFlags(window) & SDL_WINDOW_SHOWN) != 0;
  }

  static bool BoxKeyFor(SDL_Scancode sc, BoxKey& key) {
    switch (sc) {
      case SDL_SCANCODE_RETURN:
      case SDL_SCANCODE_KP_ENTER:
        key = BoxKey::kEnter;
        return true;
      case SDL_SCANCODE_SPACE:
        key = BoxKey::kSpace;
        return true;
      case SDL_SCANCODE_ESCAPE:
        key = BoxKey::kEscape;
        return true;
      case SDL_SCANCODE_LEFT:
        key = BoxKey::kLeft;
        return true;
      case SDL_SCANCODE_RIGHT:
        key = BoxKey::kRight;
        return true;
      case SDL_SCANCODE_TAB:
        key = BoxKey::kTab;
        return true;
      default:
        return false;
    }
  }

  // The box drawn in the game window, modal: until it is answered this loop takes the window's
  // events (so the window manager sees a live window), keeps drawing the picture other threads
  // present, and gives the pointer and keys to the box. Closing the window, a termination
  // signal or a box that cannot be drawn answer the negative button. 0: not shown at all.
  int RunBox(const std::string& cap, const std::string& body, BoxButtons buttons, BoxIcon icon) {
    if (!box_font) box_font = std::make_unique<UiFont>(16);
    std::vector<uint32_t> icon_pixels;
    if (icon == BoxIcon::kProgram) icon_pixels = ProgramIcon(48);
    ModalBox box(cap, body, buttons, *box_font, icon_pixels.empty() ? nullptr : &icon_pixels, 48);
    box_texture = SDL_CreateTexture(renderer, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_STREAMING,
                                    box.width(), box.height());
    if (!box_texture) return 0;
    SDL_SetTextureBlendMode(box_texture, SDL_BLENDMODE_NONE);
    if (SDL_GetWindowFlags(window) & SDL_WINDOW_MINIMIZED) SDL_RestoreWindow(window);
    SDL_RaiseWindow(window);

    std::vector<SDL_Event> kept;  // for the game once the box is gone (focus, minimise, ...)
    int answer = 0;
    bool draw = true;
    while (answer == 0) {
      if (TerminationRequested()) {
        answer = box.Negative();
        break;
      }
      int ow = 0, oh = 0;
      SDL_GetRendererOutputSize(renderer, &ow, &oh);
      box_rect = SDL_Rect{(ow - box.width()) / 2, (oh - box.height()) / 2, box.width(), box.height()};
      if (box.dirty() || draw) {
        const std::vector<uint32_t>& px = box.Pixels();
        SDL_UpdateTexture(box_texture, nullptr, px.data(), box.width() * 4);
        redraw = true;
      }
      Render(draw);
      draw = false;
      SDL_Event e;
      // Waits for the next event, but wakes in time to draw what other threads present.
      if (!SDL_WaitEventTimeout(&e, static_cast<int>(render_interval))) continue;
      do {
        const int32_t bx = box_rect.x, by = box_rect.y;
        switch (e.type) {
          case SDL_QUIT:
            answer = box.Negative();
            break;
          case SDL_WINDOWEVENT:
            if (e.window.event == SDL_WINDOWEVENT_CLOSE) {
              answer = box.Negative();
            } else if (e.window.event == SDL_WINDOWEVENT_EXPOSED ||
                       e.window.event == SDL_WINDOWEVENT_SIZE_CHANGED ||
                       e.window.event == SDL_WINDOWEVENT_RESIZED) {
              draw = true;
            } else {
              kept.push_back(e);
            }
            break;
          case SDL_MOUSEMOTION:
            answer = box.PointerMove(e.motion.x - bx, e.motion.y - by);
            break;
          case SDL_MOUSEBUTTONDOWN:
            if (e.button.button == SDL_BUTTON_LEFT)
              answer = box.PointerDown(e.button.x - bx, e.button.y - by);
            break;
          case SDL_MOUSEBUTTONUP:
            if (e.button.button == SDL_BUTTON_LEFT) answer = box.PointerUp(e.button.x - bx, e.button.y - by);
            break;
          case SDL_KEYDOWN:
          case SDL_KEYUP: {
            BoxKey key;
            if (!BoxKeyFor(e.key.keysym.scancode, key)) break;
            if (e.type == SDL_KEYUP) {
              answer = box.KeyUp(key);
            } else if (e.key.repeat == 0) {
              answer = box.KeyDown(key);
            }
            break;
          }
          default:
            break;  // text input, wheel: not the box's, and not the game's while it waits
        }
      } while (answer == 0 && SDL_PollEvent(&e));
    }
    SDL_DestroyTexture(box_texture);
    box_texture = nullptr;
    for (SDL_Event& e : kept) SDL_PushEvent(&e);
    Render(true);
    return answer;
  }

  // One SDL event as a window message; false for events the program does not see.
  bool Translate(const SDL_Event& e, Message& m) {
    m = Message{};
    switch (e.type) {
      case SDL_QUIT:
        m.type = MsgType::kClose;
        return true;
      case SDL_WINDOWEVENT:
        switch (e.window.event) {
          case SDL_WINDOWEVENT_CLOSE:
            m.type = MsgType::kClose;
            return true;
          case SDL_WINDOWEVENT_FOCUS_GAINED:
            if (focus_loss_held) {
              focus_loss_held = false;  // back from the program's own box: nothing changed
              return false;
            }
            m.type = MsgType::kActivate;
            return true;
          case SDL_WINDOWEVENT_FOCUS_LOST:
            if (!SDL_TICKS_PASSED(SDL_GetTicks(), box_closed_at + kBoxFocusGraceMs)) {
              focus_loss_held = true;
              return false;
            }
            m.type = MsgType::kDeactivate;
            return true;
          case SDL_WINDOWEVENT_MINIMIZED:
            m.type = MsgType::kMinimized;
            return true;
          case SDL_WINDOWEVENT_RESTORED:
            m.type = MsgType::kRestored;
            return true;
          case SDL_WINDOWEVENT_MAXIMIZED:
            // Maximising means the full screen; the window itself keeps its size.
            SDL_RestoreWindow(window);
            m.type = MsgType::kMaximize;
            return true;
          case SDL_WINDOWEVENT_RESIZED:
          case SDL_WINDOWEVENT_SIZE_CHANGED:
            // The picture follows the window's new size (fitted and letterboxed).
            redraw = true;
            Render(true);
            return false;
          case SDL_WINDOWEVENT_EXPOSED:
            Render(true);
            m.type = MsgType::kPaint;
            return true;
          default:
            return false;
        }
      case SDL_KEYDOWN:
      case SDL_KEYUP: {
        const uint8_t code = KeyCodeForScancode(e.key.keysym.scancode);
        if (code == 0) return false;
        m.type = e.type == SDL_KEYDOWN ? MsgType::kKeyDown : MsgType::kKeyUp;
        m.code = code;
        if (e.type == SDL_KEYDOWN) {
          latch.Press(code);
          m.value = e.key.repeat != 0 ? 1 : 0;  // 1: the key is held and repeats its press
        }
        return true;
      }
      case SDL_MOUSEMOTION:
        m.type = MsgType::kMouseMove;
        {
          const Point p = ToEngine(e.motion.x, e.motion.y);
          m.x = p.x;
          m.y = p.y;
        }
        return true;
      case SDL_MOUSEBUTTONDOWN:
      case SDL_MOUSEBUTTONUP:
        if (e.button.button != SDL_BUTTON_LEFT && e.button.button != SDL_BUTTON_RIGHT) return false;
        m.type = e.type == SDL_MOUSEBUTTONDOWN ? MsgType::kMouseDown : MsgType::kMouseUp;
        m.code = e.button.button == SDL_BUTTON_LEFT ? 0 : 1;
        if (e.type == SDL_MOUSEBUTTONDOWN) latch.Press(m.code == 0 ? PressLatch::kLeft : PressLatch::kRight);
        {
          const Point p = ToEngine(e.button.x, e.button.y);
          m.x = p.x;
          m.y = p.y;
        }
        return true;
      case SDL_MOUSEWHEEL: {
        const int notches = e.wheel.direction == SDL_MOUSEWHEEL_FLIPPED ? -e.wheel.y : e.wheel.y;
        if (notches == 0) return false;
        m.type = MsgType::kMouseWheel;
        m.value = notches * 120;
        Point p = Pointer();
        m.x = p.x;
        m.y = p.y;
        return true;
      }
      case SDL_TEXTINPUT:
        m.type = MsgType::kTextInput;
        m.text = e.text.text;
        return true;
      case SDL_TEXTEDITING:
        m.type = MsgType::kTextEditing;
        m.text = e.edit.text;
        m.value = e.edit.start;
        return true;
      default:
        return false;
    }
  }

  // A message box is a window of its own: while it is up the game's window has lost the focus,
  // and it gets it back when the box closes. For the game that is no change of the active
  // program (a full-screen game would drop to a minimised window after every question), so
  // the loss is held back for a moment and forgotten when the focus returns.
  void BoxClosed() {
    box_closed_at = SDL_GetTicks();
    if (window) SDL_RaiseWindow(window);
  }

  bool TerminationRequested() const { return termination && termination->requested(); }

  bool Peek(Message& out) {
    if (TerminationRequested()) {
      // Handed out on every look, so that every loop, nested or not, ends without a question.
      out = Message{};
      out.type = MsgType::kQuit;
      return true;
    }
    if (focus_loss_held && SDL_TICKS_PASSED(SDL_GetTicks(), box_closed_at + kBoxFocusGraceMs)) {
      focus_loss_held = false;  // the focus went elsewhere after all
      out = Message{};
      out.type = MsgType::kDeactivate;
      return true;
    }
    ApplyPendingWarp();
    Render();  // pictures other threads presented since the last pass
    {
      std::lock_guard lock(post_mutex);
      if (!posted.empty()) {
        out = std::move(posted.front());
        posted.pop_front();
        return true;
      }
    }
    if (!sdl_ok) return false;
    latch.TakingEvents();
    // Every look gathers what the system has sent since the last one. SDL_PollEvent would not:
    // after it has handed out one event it waits until its queue is empty before it gathers
    // again, so a loop that drains the queue (the close requests made while the quit question
    // was up) could stop before events that had already arrived.
    SDL_PumpEvents();
    SDL_Event e;
    while (SDL_PeepEvents(&e, 1, SDL_GETEVENT, SDL_FIRSTEVENT, SDL_LASTEVENT) > 0) {
      if (Translate(e, out)) return true;
    }
    return false;
  }

  std::string program_path;
  const TerminationWatch* termination = nullptr;
  bool sdl_ok = false;
  SDL_threadID main_thread = 0;
  // The thread's own identifier without a system call: this is asked several times a pass.
  bool OnMainThread() const { return SDL_ThreadID() == main_thread; }
  ClockImpl clock;
  StdThreads threads;
  PosixFiles files;
  DisplayImpl display;
  InputImpl input;
  DialogsImpl dialogs;
  NullLog log;
  InstanceLock instance;
  SdlAudio audio;

  SDL_Window* window = nullptr;
  SDL_Renderer* renderer = nullptr;
  SDL_Texture* texture = nullptr;
  SDL_Texture* strip_texture = nullptr;
  SDL_Texture* box_texture = nullptr;  // while a box is up
  SDL_Rect box_rect{};
  std::unique_ptr<UiFont> box_font;
  int32_t strip_w = 0, strip_h = 0;
  bool strip_visible = false;
  int32_t strip_height = 0;
  int mode = 0;
  bool integer_scaling = false;
  std::string caption;
  std::vector<uint32_t> icon;  // ProgramIcon(64), also drawn in the version box

  std::mutex frame_mutex;  // the picture and its changed rectangle
  std::vector<uint32_t> frame;
  Rect pending{0, 0, kWidth, kHeight};  // the texture starts undefined: all of it is uploaded first
  bool redraw = false;                  // the strip changed (main thread)
  Uint32 last_render = 0, render_interval = 16;

  std::mutex warp_mutex;  // a warp another thread asked for
  std::optional<Point> pending_warp;

  static constexpr Uint32 kBoxFocusGraceMs = 300;
  Uint32 box_closed_at = 0;
  bool focus_loss_held = false;  // a focus loss seen right after a message box closed

  std::mutex post_mutex;
  PressLatch latch;                                 // read and written on the main thread only
  std::array<Uint8, SDL_NUM_SCANCODES> raw_keys{};  // SDL's key state last translated
  uint8_t keys[256] = {};                           // ... and in the engine's numbering
  std::deque<Message> posted;
};

SdlPlatform::SdlPlatform(std::string program_path, const TerminationWatch* termination)
    : impl_(std::make_unique<Impl>(std::move(program_path))) {
  impl_->termination = termination;
}
SdlPlatform::~SdlPlatform() = default;

bool SdlPlatform::ok() const {
  return impl_->sdl_ok;
}
Clock& SdlPlatform::clock() {
  return impl_->clock;
}
Threads& SdlPlatform::threads() {
  return impl_->threads;
}
Files& SdlPlatform::files() {
  return impl_->files;
}
Display& SdlPlatform::display() {
  return impl_->display;
}
Input& SdlPlatform::input() {
  return impl_->input;
}
Dialogs& SdlPlatform::dialogs() {
  return impl_->dialogs;
}
EventLog& SdlPlatform::log() {
  return impl_->log;
}
Audio& SdlPlatform::audio() {
  return impl_->audio;
}
bool SdlPlatform::PeekMessage(Message& out) {
  return impl_->Peek(out);
}

void SdlPlatform::PostMessage(Message message) {
  {
    std::lock_guard lock(impl_->post_mutex);
    impl_->posted.push_back(std::move(message));
  }
  // A message from another thread (a sound that ended) wakes the main thread's wait for input.
  if (impl_->sdl_ok && !impl_->OnMainThread()) Impl::WakeMainThread();
}

std::string SdlPlatform::ProgramPath() {
  return impl_->program_path;
}
bool SdlPlatform::AcquireInstanceLock(std::string_view name) {
  return impl_->instance.Acquire(name);
}
void SdlPlatform::ReleaseInstanceLock() {
  impl_->instance.Release();
}
bool SdlPlatform::OpenExternal(std::string_view target) {
  return OpenWithDesktop(SjisToUtf8(target));
}

}  // namespace nem::platform::sdl
