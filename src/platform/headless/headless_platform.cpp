/*
 * Runs the program without a window or a user, on a clock that moves as its threads sleep. The
 * small interface classes inside Impl work on Impl's shared state: display calls change the stored
 * picture and mode, input calls and PeekMessage first apply the script events due by now, and
 * boxes are answered at once. When the clock moves, OnAdvance writes the due shots and then
 * applies input. What the program says goes through Record to the log. Impl's mutex guards the
 * shared state and is released before a helper that takes it is called.
 */
#include "platform/headless/headless_platform.h"

#include <algorithm>
#include <cstdio>
#include <deque>
#include <mutex>
#include <nlohmann/json.hpp>

#include "platform/headless/headless_audio.h"
#include "platform/headless/png_writer.h"
#include "platform/headless/virtual_threads.h"
#include "platform/posix_files.h"
#include "platform/present_rect.h"
#include "platform/press_latch.h"
#include "platform/sjis.h"

namespace nem::platform::headless {

namespace {
constexpr int32_t kWidth = 1280, kHeight = 720;
}

struct HeadlessPlatform::Impl {
  class ClockImpl : public Clock {
   public:
    explicit ClockImpl(Impl& impl) : impl_(impl) {}
    // Cut to 32 bits, so it wraps to 0 after 4294967295 ms, about 49.7 days.
    uint32_t TickCount() override { return static_cast<uint32_t>(impl_.threads.now()); }
    uint32_t TimeGetTime() override { return static_cast<uint32_t>(impl_.threads.now()); }
    uint32_t TimerMinPeriod() override { return 1; }
    void BeginPeriod(uint32_t) override {}
    void EndPeriod(uint32_t) override {}
    void Sleep(uint32_t ms) override {
      impl_.threads.Sleep(ms);
      // Checked after the clock has moved: a main loop that ignores kQuit but keeps sleeping is
      // caught here.
      impl_.CheckOverrun();
    }

   private:
    Impl& impl_;
  };

  class DisplayImpl : public Display {
   public:
    explicit DisplayImpl(Impl& impl) : impl_(impl) {}
    bool CreateWindow(std::string_view caption, int32_t, int32_t) override {
      SetCaption(caption);
      return true;
    }
    void ShowWindow(bool shown) override {}
    void SetCaption(std::string_view caption) override {
      {
        // The lock ends with this block because Record takes the same mutex. have_caption lets a
        // first caption through even when it is empty and so equals the initial value.
        std::lock_guard lock(impl_.mutex);
        if (impl_.have_caption && impl_.caption == caption) return;
        impl_.caption = std::string(caption);
        impl_.have_caption = true;
      }
      impl_.Record("caption", {LogField::Text("text", std::string(caption))});
    }
    DesktopInfo Desktop() override { return impl_.options.desktop; }
    void SetDisplayMode(int mode) override {
      {
        std::lock_guard lock(impl_.mutex);
        if (mode == impl_.display_mode) return;
        impl_.display_mode = mode;
      }
      impl_.Record("display", {LogField::Num("mode", mode)});
    }
    int DisplayMode() override {
      std::lock_guard lock(impl_.mutex);
      return impl_.display_mode;
    }
    void SetMenuStrip(int32_t) override {}
    void PresentMenuStrip(const uint32_t*, int32_t, int32_t, bool) override {}
    void Present(const uint32_t* pixels, int32_t stride, const Rect& dirty) override {
      // The rectangle is clipped to the picture: left -10 becomes 0, right 1300 becomes 1280. The
      // same coordinates index source and picture, and stride counts pixels, not bytes. An empty
      // rectangle, or rows too short to reach its right edge, leave the picture as it was.
      const int32_t left = std::max(dirty.left, 0), top = std::max(dirty.top, 0);
      const int32_t right = std::min(dirty.right, kWidth), bottom = std::min(dirty.bottom, kHeight);
      if (!pixels || right <= left || bottom <= top || stride < right) return;
      std::lock_guard lock(impl_.mutex);
      for (int32_t y = top; y < bottom; ++y) {
        std::copy(pixels + static_cast<size_t>(y) * stride + left,
                  pixels + static_cast<size_t>(y) * stride + right,
                  impl_.picture.begin() + static_cast<size_t>(y) * kWidth + left);
      }
    }
    bool IsActive() override { return true; }
    bool IsMinimized() override {
      std::lock_guard lock(impl_.mutex);
      return impl_.minimized;
    }
    void Minimize() override {
      std::lock_guard lock(impl_.mutex);
      impl_.minimized = true;
    }
    void Restore() override {
      std::lock_guard lock(impl_.mutex);
      impl_.minimized = false;
    }
    void BringToFront() override {}
    void InhibitScreenSaver(bool) override {}
    Point GetPointer() override {
      impl_.ApplyDueInput();
      std::lock_guard lock(impl_.mutex);
      return impl_.mouse.position;
    }
    void WarpPointer(Point client) override {
      std::lock_guard lock(impl_.mutex);
      impl_.mouse.position = client;
    }
    void StartTextInput(const Rect&) override {}
    void StopTextInput() override {}

   private:
    Impl& impl_;
  };

  class InputImpl : public Input {
   public:
    explicit InputImpl(Impl& impl) : impl_(impl) {}
    void GetKeyboard(uint8_t keys[256]) override {
      impl_.ApplyDueInput();
      std::lock_guard lock(impl_.mutex);
      std::copy(impl_.keys, impl_.keys + 256, keys);
      impl_.latch.Read(keys);
    }
    MouseState GetMouse() override {
      impl_.ApplyDueInput();
      std::lock_guard lock(impl_.mutex);
      MouseState m = impl_.mouse;
      impl_.latch.Read(m);
      return m;
    }

   private:
    Impl& impl_;
  };

  class DialogsImpl : public Dialogs {
   public:
    explicit DialogsImpl(Impl& impl) : impl_(impl) {}
    // A one-button box uses up no answer. For the others the next answer is positive when it is
    // "ok" or "yes" and negative otherwise, whatever the pair of buttons: "yes" to an OK/Cancel
    // box returns kIdOk and is logged as "ok". When the list is used up the answer stays positive.
    int MessageBox(std::string_view caption, std::string_view text, BoxButtons buttons, BoxIcon) override {
      std::string wanted = "ok";
      if (buttons != BoxButtons::kOk) {
        std::lock_guard lock(impl_.mutex);
        if (impl_.next_answer < impl_.options.answers.size())
          wanted = impl_.options.answers[impl_.next_answer++];
      }
      const bool positive = wanted == "ok" || wanted == "yes";
      int result = kIdOk;
      std::string answer = "ok";
      if (buttons == BoxButtons::kOkCancel) {
        result = positive ? kIdOk : kIdCancel;
        answer = positive ? "ok" : "cancel";
      } else if (buttons == BoxButtons::kYesNo) {
        result = positive ? kIdYes : kIdNo;
        answer = positive ? "yes" : "no";
      }
      impl_.Record("msgbox",
                   {LogField::Text("caption", std::string(caption)),
                    LogField::Text("text", std::string(text)), LogField::Text("answer", Utf8ToSjis(answer))});
      // Counted after the record is written, so that the last box is in the log if the flood
      // callback ends the run.
      impl_.CountBox();
      return result;
    }

   private:
    Impl& impl_;
  };

  class LogImpl : public EventLog {
   public:
    explicit LogImpl(Impl& impl) : impl_(impl) {}
    void Record(std::string_view event, const std::vector<LogField>& fields) override {
      impl_.Record(event, fields);
    }

   private:
    Impl& impl_;
  };

  explicit Impl(HeadlessOptions opts)
      : options(std::move(opts)),
        threads([this](uint64_t time) { OnAdvance(time); }),
        clock(*this),
        display(*this),
        input(*this),
        dialogs(*this),
        log(*this),
        audio(threads),
        picture(static_cast<size_t>(kWidth) * kHeight, 0) {
    // OnAdvance walks the shots with one index, which needs them in time order. Shots of equal
    // time keep the order given.
    std::stable_sort(options.shots.begin(), options.shots.end(),
                     [](const Shot& a, const Shot& b) { return a.time < b.time; });
    if (options.log_path == "-") {
      log_file = stdout;
    } else if (!options.log_path.empty()) {
      log_file = std::fopen(options.log_path.c_str(), "w");
      if (!log_file) failures.push_back("cannot create the log " + options.log_path);
    }
    audio.KeepSamples(options.keep_audio);
    if (!options.audio_path.empty()) {
      if (auto started = audio.StartWav(options.audio_path); !started) failures.push_back(started.error());
    }
  }

  ~Impl() {
    if (log_file && log_file != stdout) std::fclose(log_file);
  }

  // Counts first, so the numbers hold even when no line is kept or written, and returns before the
  // JSON work if there is no use for it. The line is built without the mutex, which is taken again
  // only to write and store it.
  void Record(std::string_view event, const std::vector<LogField>& fields) {
    {
      std::lock_guard lock(mutex);
      ++record_count;
      if (event == "msgbox") ++box_count;
      if (!log_file && !options.keep_records) return;
    }
    nlohmann::ordered_json record;
    record["t"] = static_cast<uint32_t>(threads.now());
    record["ev"] = std::string(event);
    for (const LogField& field : fields) {
      if (field.is_number) {
        record[field.key] = field.number;
      } else if (field.is_flag) {
        record[field.key] = field.number != 0;
      } else if (field.is_list) {
        nlohmann::ordered_json list = nlohmann::ordered_json::array();
        for (const std::string& item : field.items) list.push_back(SjisToUtf8(item));
        record[field.key] = std::move(list);
      } else {
        record[field.key] = SjisToUtf8(field.text);
      }
    }
    // Bytes that are not valid UTF-8 become replacement characters; by default dump would throw.
    // No indent keeps the record on one line.
    std::string line = record.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
    std::lock_guard lock(mutex);
    if (log_file) {
      std::fwrite(line.data(), 1, line.size(), log_file);
      std::fputc('\n', log_file);
      std::fflush(log_file);
    }
    if (options.keep_records) lines.push_back(std::move(line));
  }

  // Game coordinates of the script to the window's client coordinates of the display mode.
  Point ToClient(int32_t x, int32_t y) {
    // The caller holds the mutex, as display_mode is read here. Mode 1 scales: with r.width 1920
    // and r.left 0, x = 1 gives (1920 + 1279) / 1280 = 2, and 2 * 1280 / 1920 rounds down to 1
    // again. Rounded down here it would be 1, which leads back to 0.
    if (display_mode == 1) {
      const PresentRect r = ScaledPresentRect(options.desktop.width, options.desktop.height);
      // Rounded up: the engine's way back (rounding down) then finds the very game point again.
      return Point{static_cast<int32_t>((int64_t{r.width} * x + kWidth - 1) / kWidth + r.left),
                   static_cast<int32_t>((int64_t{r.height} * y + kHeight - 1) / kHeight + r.top)};
    }
    if (display_mode == 2) {
      const Point offset = CentredPictureOffset(options.desktop.width, options.desktop.height);
      return Point{x + offset.x, y + offset.y};
    }
    return Point{x, y};
  }

  // Applies the script's events up to the current time: state first, then the message it causes.
  void ApplyDueInput() {
    const uint64_t now = threads.now();
    std::lock_guard lock(mutex);
    // Each event is applied once, in list order. The list is not sorted here: an event placed
    // behind a later one waits until that one is due.
    while (next_input < options.input.size() && options.input[next_input].time <= now) {
      const InputEvent& e = options.input[next_input++];
      Message m;
      // Buttons, keys and the other kinds carry the pointer position of that moment; a move
      // replaces it below with the new one.
      m.x = mouse.position.x;
      m.y = mouse.position.y;
      switch (e.kind) {
        case InputEvent::Kind::kMove:
          mouse.position = ToClient(e.x, e.y);
          m.type = MsgType::kMouseMove;
          m.x = mouse.position.x;
          m.y = mouse.position.y;
          break;
        case InputEvent::Kind::kButtonDown:
        case InputEvent::Kind::kButtonUp: {
          const bool down = e.kind == InputEvent::Kind::kButtonDown;
          (e.button == 0 ? mouse.left : mouse.right) = down;
          // When down and up fall due in one pass, the stored state ends as up and alone would not
          // show the press, so the latch is told of it separately.
          if (down) latch.Press(e.button == 0 ? PressLatch::kLeft : PressLatch::kRight);
          m.type = down ? MsgType::kMouseDown : MsgType::kMouseUp;
          m.code = static_cast<uint32_t>(e.button);
          break;
        }
        case InputEvent::Kind::kKeyDown:
        case InputEvent::Kind::kKeyUp: {
          const bool down = e.kind == InputEvent::Kind::kKeyDown;
          keys[e.key] = down ? 0x80 : 0;
          if (down) latch.Press(e.key);
          m.type = down ? MsgType::kKeyDown : MsgType::kKeyUp;
          m.code = e.key;
          break;
        }
        case InputEvent::Kind::kWheel:
          m.type = MsgType::kMouseWheel;
          m.value = e.wheel;
          break;
        case InputEvent::Kind::kClose:
          m.type = MsgType::kClose;
          break;
        case InputEvent::Kind::kText:
          m.type = MsgType::kTextInput;
          m.text = e.text;
          break;
      }
      queue.push_back(std::move(m));
    }
  }

  // The clock moved to `time`: shots due by then show the picture presented before the move.
  void OnAdvance(uint64_t time) {
    // Several shots can fall due in one move: if the clock goes from 40 to 60 at once, shots at 45
    // and 60 both get the same copy. The picture is copied under the mutex, but the slow PNG
    // writing happens without it.
    std::vector<Shot> due;
    std::vector<uint32_t> copy;
    {
      std::lock_guard lock(mutex);
      while (next_shot < options.shots.size() && options.shots[next_shot].time <= time) {
        due.push_back(options.shots[next_shot++]);
      }
      if (!due.empty()) copy = picture;
    }
    for (const Shot& shot : due) {
      auto written = WritePng(shot.path, copy.data(), kWidth, kHeight, kWidth, false);
      if (!written) {
        std::lock_guard lock(mutex);
        failures.push_back(written.error());
      }
    }
    ApplyDueInput();
  }

  // A box takes no virtual time, so a loop that shows one box after another never reaches the
  // time limit: it is noticed by the number of boxes shown at one time.
  void CountBox() {
    // The count starts anew whenever the clock has moved. Comparing with == makes the callback run
    // on the very box that reaches the limit: with a limit of 3, on the third but not on the
    // fourth. It runs after the mutex is released, so it may use the platform's accessors.
    bool flood = false;
    {
      std::lock_guard lock(mutex);
      const uint64_t now = threads.now();
      if (now != box_time) {
        box_time = now;
        boxes_at_time = 0;
      }
      flood = ++boxes_at_time == options.box_flood_limit;
    }
    if (flood && options.on_box_flood) options.on_box_flood();
  }

  bool LimitReached() { return options.until_ms && threads.now() >= *options.until_ms; }

  void CheckOverrun() {
    if (!options.until_ms || !options.on_overrun || !threads.OnMainThread()) return;
    // The sum is taken in 64 bits so that it cannot wrap. With until_ms 5000 and a grace of 2000,
    // a sleep that ends at 7000 is still allowed and one that ends at 7001 is not.
    if (threads.now() > uint64_t{*options.until_ms} + options.overrun_grace_ms) options.on_overrun();
  }

  // The order of declaration matters: threads is built before audio, which keeps a reference to
  // it, and is destroyed after it, so that audio can still join its thread.
  HeadlessOptions options;
  VirtualThreads threads;
  ClockImpl clock;
  PosixFiles files;
  DisplayImpl display;
  InputImpl input;
  DialogsImpl dialogs;
  LogImpl log;
  HeadlessAudio audio;

  // Not recursive: code that holds it must not call Record, ApplyDueInput, OnAdvance or CountBox,
  // which lock it themselves.
  mutable std::mutex mutex;  // guards what follows
  std::vector<uint32_t> picture;
  std::deque<Message> queue;
  uint8_t keys[256] = {};
  MouseState mouse;
  PressLatch latch;
  size_t next_input = 0;
  size_t next_shot = 0;
  size_t next_answer = 0;
  uint64_t box_time = 0;
  uint32_t boxes_at_time = 0;
  int display_mode = 0;
  bool minimized = false;
  std::string caption;
  bool have_caption = false;
  FILE* log_file = nullptr;
  std::vector<std::string> lines;
  size_t record_count = 0;
  size_t box_count = 0;
  std::vector<std::string> failures;
};

HeadlessPlatform::HeadlessPlatform(HeadlessOptions options)
    : impl_(std::make_unique<Impl>(std::move(options))) {}

// Defined here, where Impl is complete, since unique_ptr must be able to delete it.
HeadlessPlatform::~HeadlessPlatform() = default;

Clock& HeadlessPlatform::clock() {
  return impl_->clock;
}
Threads& HeadlessPlatform::threads() {
  return impl_->threads;
}
Files& HeadlessPlatform::files() {
  return impl_->files;
}
Display& HeadlessPlatform::display() {
  return impl_->display;
}
Input& HeadlessPlatform::input() {
  return impl_->input;
}
Dialogs& HeadlessPlatform::dialogs() {
  return impl_->dialogs;
}
EventLog& HeadlessPlatform::log() {
  return impl_->log;
}
Audio& HeadlessPlatform::audio() {
  return impl_->audio;
}

bool HeadlessPlatform::PeekMessage(Message& out) {
  {
    // The latch is told before new input is applied, so presses that this call brings in come
    // after that mark. The lock ends here because ApplyDueInput takes the mutex itself.
    std::lock_guard lock(impl_->mutex);
    impl_->latch.TakingEvents();
  }
  impl_->ApplyDueInput();
  // The time limit goes before the queue: once it is reached, messages still queued are left
  // undelivered.
  if (impl_->LimitReached()) {
    out = Message{};
    out.type = MsgType::kQuit;
    return true;
  }
  std::lock_guard lock(impl_->mutex);
  if (impl_->queue.empty()) return false;
  out = std::move(impl_->queue.front());
  impl_->queue.pop_front();
  return true;
}

void HeadlessPlatform::PostMessage(Message message) {
  std::lock_guard lock(impl_->mutex);
  impl_->queue.push_back(std::move(message));
}

std::string HeadlessPlatform::ProgramPath() {
  return impl_->options.program_path;
}
bool HeadlessPlatform::AcquireInstanceLock(std::string_view) {
  return true;
}
void HeadlessPlatform::ReleaseInstanceLock() {}

bool HeadlessPlatform::OpenExternal(std::string_view target) {
  impl_->Record("open", {LogField::Text("target", std::string(target))});
  return true;
}

uint64_t HeadlessPlatform::now() const {
  return impl_->threads.now();
}

std::vector<std::string> HeadlessPlatform::records() const {
  std::lock_guard lock(impl_->mutex);
  return impl_->lines;
}

size_t HeadlessPlatform::record_count() const {
  std::lock_guard lock(impl_->mutex);
  return impl_->record_count;
}

size_t HeadlessPlatform::box_count() const {
  std::lock_guard lock(impl_->mutex);
  return impl_->box_count;
}

std::vector<uint32_t> HeadlessPlatform::picture() const {
  std::lock_guard lock(impl_->mutex);
  return impl_->picture;
}

std::vector<std::string> HeadlessPlatform::failures() const {
  std::lock_guard lock(impl_->mutex);
  return impl_->failures;
}

// The shots are in time order, so those from next_shot on are the ones whose time has not come.
std::vector<Shot> HeadlessPlatform::pending_shots() const {
  std::lock_guard lock(impl_->mutex);
  return {impl_->options.shots.begin() + static_cast<ptrdiff_t>(impl_->next_shot),
          impl_->options.shots.end()};
}

std::vector<int16_t> HeadlessPlatform::audio_samples() const {
  return impl_->audio.samples();
}

// The sound is completed before the mutex is taken, since that may wait for the device lock and
// call the source. A repeated call adds no second failure, as the audio then reports success. The
// log stays open until Impl is destroyed.
void HeadlessPlatform::Finish() {
  std::string error;
  if (!impl_->audio.Finish(error)) {
    std::lock_guard lock(impl_->mutex);
    impl_->failures.push_back(error);
  }
  std::lock_guard lock(impl_->mutex);
  if (impl_->log_file) std::fflush(impl_->log_file);
}

}  // namespace nem::platform::headless
