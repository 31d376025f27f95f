// A small in-memory platform for the window and input tests: a virtual clock that moves only on
// Sleep (running timed callbacks as it passes them), keyboard and mouse state set by the test,
// a recording display, scripted message-box answers and a recorded log.
#pragma once

#include <atomic>
#include <deque>
#include <functional>
#include <map>
#include <mutex>
#include <string>
#include <vector>

#include "platform/platform.h"
#include "platform/std_threads.h"

namespace nem::test {

class FakeClock : public platform::Clock {
 public:
  uint32_t TickCount() override { return now; }
  uint32_t TimeGetTime() override { return now; }
  uint32_t TimerMinPeriod() override { return 1; }
  void BeginPeriod(uint32_t) override {}
  void EndPeriod(uint32_t) override {}
  // Due callbacks run in time order, each seeing the clock at its own time. With timers at 100 and
  // 300 and the clock at 0, Sleep(200) runs the first at 100, stops at 200 and leaves the second
  // waiting.
  void Sleep(uint32_t ms) override {
    const uint32_t target = now + ms;
    while (!timers.empty() && timers.begin()->first <= target) {
      auto it = timers.begin();
      // A timer set for a time already past runs at the current time, so the clock does not step
      // back for it.
      now = std::max<uint32_t>(now, it->first);
      auto action = std::move(it->second);
      // The entry is erased before its action runs, so the action can add timers or sleep without
      // meeting itself again. The loop looks up the first timer afresh each round for the same
      // reason.
      timers.erase(it);
      action();
    }
    now = target;
  }
  // Runs `action` when the clock passes `at`.
  void At(uint32_t at, std::function<void()> action) { timers.emplace(at, std::move(action)); }
  std::atomic<uint32_t> now{0};
  // A multimap, so several callbacks can share one time; they then run in the order they were
  // added.
  std::multimap<uint32_t, std::function<void()>> timers;
};

class FakeDisplay : public platform::Display {
 public:
  bool CreateWindow(std::string_view, int32_t, int32_t) override { return true; }
  void ShowWindow(bool) override {}
  void SetCaption(std::string_view c) override { caption = c; }
  platform::DesktopInfo Desktop() override { return desktop; }
  void SetDisplayMode(int m) override {
    mode = m;
    // Repeated and intermediate modes are kept too, which lets a test check the path of a switch
    // and not just where it ended.
    modes.push_back(m);
  }
  int DisplayMode() override { return mode; }
  void SetIntegerScaling(bool on) override { integer_scaling = on; }
  void SetMenuStrip(int32_t h) override { strip_height = h; }
  void PresentMenuStrip(const uint32_t* px, int32_t w, int32_t h, bool visible) override {
    // Copies w * h pixels, so px must hold that many and the strip stays readable after the
    // caller's buffer is gone. Widening w first makes the product a size_t.
    strip.assign(px, px + static_cast<size_t>(w) * h);
    strip_width = w;
    strip_visible = visible;
  }
  void Present(const uint32_t*, int32_t, const platform::Rect&) override {}
  bool IsActive() override { return active; }
  bool IsMinimized() override { return minimized; }
  void Minimize() override { minimized = true; }
  void Restore() override { minimized = false; }
  void BringToFront() override {}
  void InhibitScreenSaver(bool on) override { screen_saver_held = on; }
  // The pointer must be set before this or WarpPointer is called. FakePlatform does so in its
  // constructor; a display built alone starts with null.
  platform::Point GetPointer() override { return *pointer; }
  void WarpPointer(platform::Point p) override {
    // Keeps the position and the list of warps in step when several threads warp the pointer.
    std::lock_guard lock(mutex);
    *pointer = p;
    warps.push_back(p);
  }
  void StartTextInput(const platform::Rect&) override { text_input = true; }
  void StopTextInput() override { text_input = false; }

  platform::DesktopInfo desktop;
  int mode = 0;
  std::vector<int> modes;
  int32_t strip_height = 0;
  std::vector<uint32_t> strip;
  int32_t strip_width = 0;
  bool integer_scaling = false;
  bool strip_visible = false;
  bool active = true, minimized = false, screen_saver_held = false, text_input = false;
  platform::Point* pointer = nullptr;
  std::mutex mutex;
  std::vector<platform::Point> warps;
  std::string caption;
};

class FakeInput : public platform::Input {
 public:
  void GetKeyboard(uint8_t out[256]) override {
    for (int i = 0; i < 256; ++i) out[i] = keys[i];
  }
  platform::MouseState GetMouse() override { return mouse; }
  // A held key is marked by the high bit, 0x80, as in a Windows key-state array. The code indexes
  // the array directly, so it must be from 0 to 255.
  void Key(int code, bool down) { keys[code] = down ? 0x80 : 0; }
  uint8_t keys[256] = {};
  platform::MouseState mouse;
};

struct BoxRecord {
  std::string caption, text;  // Shift-JIS
  platform::BoxButtons buttons;
};

class FakeDialogs : public platform::Dialogs {
 public:
  // The box is recorded before while_shown runs, so that callback can already inspect it. A box
  // with only an OK button returns without using up a scripted answer: with one answer queued, an
  // OK box followed by a question leaves the answer for the question. Once the queue is empty,
  // questions get kIdOk as well.
  int MessageBox(std::string_view caption, std::string_view text, platform::BoxButtons buttons,
                 platform::BoxIcon) override {
    boxes.push_back({std::string(caption), std::string(text), buttons});
    if (while_shown) while_shown();
    if (buttons == platform::BoxButtons::kOk) return platform::kIdOk;
    if (answers.empty()) return platform::kIdOk;
    const int answer = answers.front();
    answers.pop_front();
    return answer;
  }
  std::vector<BoxRecord> boxes;
  std::deque<int> answers;
  std::function<void()> while_shown;  // runs while a box is up (a modal box's own pump)
};

class FakeLog : public platform::EventLog {
 public:
  // Keeps the event name alone; the fields are dropped, so tests on this log can check which
  // events came and in what order, but not their values.
  void Record(std::string_view event, const std::vector<platform::LogField>&) override {
    events.emplace_back(event);
  }
  std::vector<std::string> events;
};

// An empty file system: nothing opens, exists or is listed. CreateDirectory reports success but
// leaves no trace, so Exists still returns false afterwards.
class FakeFiles : public platform::Files {
 public:
  std::unique_ptr<platform::File> Open(std::string_view, platform::OpenMode) override { return nullptr; }
  bool Exists(std::string_view) override { return false; }
  bool IsDirectory(std::string_view) override { return false; }
  bool CreateDirectory(std::string_view) override { return true; }
  bool Rename(std::string_view, std::string_view) override { return false; }
  bool Remove(std::string_view) override { return false; }
  std::vector<platform::DirEntry> List(std::string_view) override { return {}; }
  std::string Resolve(std::string_view p) override { return std::string(p); }
};

class FakePlatform : public platform::Platform {
 public:
  // The display moves the very position that the input reports, so a warp shows up in the next
  // GetMouse without any copying between the two.
  FakePlatform() { display_.pointer = &input_.mouse.position; }
  platform::Clock& clock() override { return clock_; }
  platform::Threads& threads() override { return threads_; }
  platform::Files& files() override { return files_; }
  platform::Display& display() override { return display_; }
  platform::Input& input() override { return input_; }
  platform::Dialogs& dialogs() override { return dialogs_; }
  platform::EventLog& log() override { return log_; }
  // Takes the message off the queue as well as returning it. On an empty queue it returns false
  // and leaves out untouched.
  bool PeekMessage(platform::Message& out) override {
    std::lock_guard lock(mutex_);
    if (queue.empty()) return false;
    out = std::move(queue.front());
    queue.pop_front();
    return true;
  }
  void PostMessage(platform::Message m) override {
    // Posting and peeking share this lock, so messages may be posted from another thread.
    std::lock_guard lock(mutex_);
    queue.push_back(std::move(m));
  }
  std::string ProgramPath() override { return "/game/nem"; }
  bool AcquireInstanceLock(std::string_view) override { return true; }
  void ReleaseInstanceLock() override {}
  bool OpenExternal(std::string_view target) override {
    opened.emplace_back(target);
    return true;
  }

  FakeClock clock_;
  platform::StdThreads threads_;
  FakeFiles files_;
  FakeDisplay display_;
  FakeInput input_;
  FakeDialogs dialogs_;
  FakeLog log_;
  // Public so that tests can look inside; direct access does not go through mutex_, so no other
  // thread may be posting or peeking meanwhile.
  std::deque<platform::Message> queue;
  std::vector<std::string> opened;

 private:
  std::mutex mutex_;
};

// Builds a message for tests to dispatch or post; fields not named here keep the defaults of
// platform::Message.
inline platform::Message Msg(platform::MsgType type, uint32_t code = 0, int32_t x = 0, int32_t y = 0) {
  platform::Message m;
  m.type = type;
  m.code = code;
  m.x = x;
  m.y = y;
  return m;
}

}  // namespace nem::test
