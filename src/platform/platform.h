// The services the engine asks of the operating system. The engine core never includes SDL or
// any OS header: it talks only to these interfaces. Two implementations exist: sdl/ (the real
// desktop program) and headless/ (virtual clock, scripted input, pictures kept in memory).
//
// Texts crossing this interface (captions, message-box texts, names) are Shift-JIS unless a
// comment says otherwise; the implementation converts them for the OS.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/audio.h"

namespace nem::platform {

inline constexpr uint32_t kInfinite = 0xFFFFFFFFu;

struct Rect {
  int32_t left = 0, top = 0, right = 0, bottom = 0;
  int32_t Width() const { return right - left; }
  int32_t Height() const { return bottom - top; }
  bool Empty() const { return right <= left || bottom <= top; }
};

struct Point {
  int32_t x = 0, y = 0;
};

// ---------------------------------------------------------------------------------------------
// Clock. Differences of readings are unsigned 32-bit. Headless: virtual, starts at 0, and moves
// only while the program sleeps.
class Clock {
 public:
  virtual ~Clock() = default;
  virtual uint32_t TickCount() = 0;       // the coarse clock
  virtual uint32_t TimeGetTime() = 0;     // the fine (multimedia timer) clock
  virtual uint32_t TimerMinPeriod() = 0;  // smallest period the fine clock can do, in ms
  virtual void BeginPeriod(uint32_t ms) = 0;
  virtual void EndPeriod(uint32_t ms) = 0;
  virtual void Sleep(uint32_t ms) = 0;  // 0 gives up the time slice only
};

// ---------------------------------------------------------------------------------------------
// Threads, events and locks. Every wait of every thread goes through these, so the headless
// implementation can run the program's threads one at a time on the virtual clock.
class Event {
 public:
  virtual ~Event() = default;
  virtual void Set() = 0;
  virtual void Reset() = 0;
  // true when signalled, false on time-out. kInfinite waits forever.
  virtual bool Wait(uint32_t timeout_ms) = 0;
};

class Lock {
 public:
  virtual ~Lock() = default;
  virtual void Enter() = 0;  // recursive
  virtual void Leave() = 0;
};

class Thread {
 public:
  virtual ~Thread() = default;
  virtual void Join() = 0;
};

class Threads {
 public:
  virtual ~Threads() = default;
  virtual std::unique_ptr<Event> CreateEvent(bool manual_reset, bool initially_set) = 0;
  virtual std::unique_ptr<Lock> CreateLock() = 0;
  // Starts `body` on a new thread with the given stack size; nullptr on failure.
  virtual std::unique_ptr<Thread> StartThread(std::function<void()> body, size_t stack_bytes) = 0;
  virtual uint64_t CurrentThreadId() = 0;
  // Sleep of a thread other than the main one (the main thread uses Clock::Sleep).
  virtual void SleepThread(uint32_t ms) = 0;
};

// ---------------------------------------------------------------------------------------------
// Files. Paths are absolute; both '\\' and '/' separate folders; every folder and file name
// resolves without regard to case of ASCII letters; Shift-JIS names are converted for the OS
// (each path component that is not valid UTF-8 is taken as Shift-JIS, so the UTF-8 program path
// and Shift-JIS names from the game can share one path). Byte-range locks belong to the open
// file: two handles exclude each other even in one process.
enum class OpenMode {
  kRead,          // existing file, read only, others may read
  kReadWrite,     // existing file, read and write
  kCreateNew,     // a new file; fails when it exists
  kCreateAlways,  // create or truncate
  kOpenAlways,    // open read/write, create when missing
};

class File {
 public:
  virtual ~File() = default;
  virtual int64_t Read(void* buffer, size_t bytes) = 0;  // bytes read, -1 on error
  virtual int64_t Write(const void* buffer, size_t bytes) = 0;
  virtual bool Seek(uint64_t position) = 0;  // from the start
  virtual uint64_t Tell() = 0;
  virtual uint64_t Size() = 0;
  virtual bool Flush() = 0;  // to disk
  virtual bool Truncate(uint64_t size) = 0;
  virtual bool LockRange(uint64_t offset, uint64_t length) = 0;
  virtual bool UnlockRange(uint64_t offset, uint64_t length) = 0;
};

struct DirEntry {
  std::string name;  // as stored on disk, in Shift-JIS (the OS bytes when it has no such form)
  bool is_directory = false;
  uint64_t size = 0;
  int64_t mtime = 0;  // seconds since the epoch
};

class Files {
 public:
  virtual ~Files() = default;
  virtual std::unique_ptr<File> Open(std::string_view path, OpenMode mode) = 0;
  virtual bool Exists(std::string_view path) = 0;
  virtual bool IsDirectory(std::string_view path) = 0;
  virtual bool CreateDirectory(std::string_view path) = 0;              // true also when it exists already
  virtual bool Rename(std::string_view from, std::string_view to) = 0;  // replaces `to`
  virtual bool Remove(std::string_view path) = 0;
  virtual std::vector<DirEntry> List(std::string_view directory) = 0;
  // The case-resolved OS path of `path` (missing trailing parts kept as given).
  virtual std::string Resolve(std::string_view path) = 0;
  // The allocation unit in bytes of the file system that holds `folder`; 0 when unknown (a
  // service without real files answers 0).
  virtual uint32_t BlockSize(std::string_view folder) { return 0; }
};

// ---------------------------------------------------------------------------------------------
// Window messages. One is taken per frame-loop pass; Post is safe from any thread.
enum class MsgType : uint32_t {
  kNone = 0,
  kClose,       // the close box or a posted close request
  kDestroy,     // the window went away
  kQuit,        // the loop should end: the engine leaves its loop (and any modal loop) at once,
                // without asking anything. The headless runner hands it out on every
                // PeekMessage once its time limit is reached.
  kActivate,    // the window became active
  kDeactivate,  // the window lost the focus
  kMinimized,
  kRestored,
  kMaximize,  // maximise box or caption double click
  kPaint,     // the window needs to be drawn again
  kKeyDown,   // code = key code of the input table (DirectInput numbering)
  kKeyUp,
  kMouseMove,  // x, y in client coordinates
  kMouseDown,  // code 0 left, 1 right
  kMouseUp,
  kMouseWheel,   // value = wheel delta (positive away from the player; 120 a notch on the
                 // desktop, the script's N as given headless)
  kTextInput,    // text = UTF-8 committed by the input method
  kTextEditing,  // text = UTF-8 composition, value = cursor
  kMenuCommand,  // code = menu command number
  kUser,         // code = WM_USER offset (1: a sound ended, value = channel)
};

struct Message {
  MsgType type = MsgType::kNone;
  uint32_t code = 0;
  int32_t value = 0;
  int32_t x = 0, y = 0;
  std::string text;
};

// ---------------------------------------------------------------------------------------------
// Display: the window, its picture and the desktop.
struct DesktopInfo {
  int32_t width = 1920, height = 1080, bits_per_pixel = 32, refresh = 60;
};

class Display {
 public:
  virtual ~Display() = default;
  virtual bool CreateWindow(std::string_view caption, int32_t client_width, int32_t client_height) = 0;
  virtual void ShowWindow(bool shown) = 0;
  virtual void SetCaption(std::string_view caption) = 0;
  virtual DesktopInfo Desktop() = 0;
  // 0 window 1:1, 1 full screen scaled and letterboxed (linear filtering), 2 full screen
  // centred 1:1 with black bars. The desktop resolution itself is never changed.
  virtual void SetDisplayMode(int mode) = 0;
  virtual int DisplayMode() = 0;
  // In a window the player has resized, the picture is fitted to it and letterboxed; with
  // integer scaling at the largest whole multiple that fits. Mode 0 only; the platform then
  // maps the pointer back to the 1280 x 720 picture itself.
  virtual void SetIntegerScaling(bool) {}
  // Height of the strip drawn above the picture in window mode (0: none), and its pixels
  // (BGRA, width x height). In full screen the strip is laid over the top while visible.
  virtual void SetMenuStrip(int32_t height) = 0;
  virtual void PresentMenuStrip(const uint32_t* pixels, int32_t width, int32_t height, bool visible) = 0;
  // Shows the rectangle `dirty` of the 1280 x 720 BGRA picture (stride in pixels).
  virtual void Present(const uint32_t* pixels, int32_t stride, const Rect& dirty) = 0;
  virtual bool IsActive() = 0;
  // Waits until input or a message arrives, or `ms` milliseconds have passed, and returns true;
  // false at once when the platform does not wait like this (the caller then paces itself as
  // usual). The headless platform, whose clock moves only when the program sleeps, does not.
  virtual bool WaitForInput(uint32_t ms) {
    (void)ms;
    return false;
  }
  virtual bool IsMinimized() = 0;
  virtual void Minimize() = 0;
  virtual void Restore() = 0;
  virtual void BringToFront() = 0;
  virtual void InhibitScreenSaver(bool inhibit) = 0;
  // Pointer in window client coordinates (the menu strip excluded).
  virtual Point GetPointer() = 0;
  virtual void WarpPointer(Point client) = 0;
  virtual void StartTextInput(const Rect& area) = 0;
  virtual void StopTextInput() = 0;
};

// Keyboard and mouse state read on demand, as the engine's input manager polls it.
struct MouseState {
  bool left = false, right = false;
  Point position;  // client coordinates
};

class Input {
 public:
  virtual ~Input() = default;
  // 256 bytes, one per key code of the input table; bit 7 set while the key is down. A key or
  // button pressed and released since events were last taken still reads as down once
  // (PressLatch), so quick taps between two frames are not lost.
  virtual void GetKeyboard(uint8_t keys[256]) = 0;
  virtual MouseState GetMouse() = 0;
};

// ---------------------------------------------------------------------------------------------
// Message boxes.
enum class BoxButtons { kOk, kOkCancel, kYesNo };
// kProgram: the program's own icon (the version box).
enum class BoxIcon { kNone, kInformation, kWarning, kError, kQuestion, kProgram };
enum BoxResult : int { kIdOk = 1, kIdCancel = 2, kIdYes = 6, kIdNo = 7 };

// A box that cannot be shown answers its negative button (Cancel, No, or the only OK).
class Dialogs {
 public:
  virtual ~Dialogs() = default;
  virtual int MessageBox(std::string_view caption, std::string_view text, BoxButtons buttons,
                         BoxIcon icon) = 0;
};

// ---------------------------------------------------------------------------------------------
// What the headless runner writes into its log; the desktop program ignores it. Texts are
// Shift-JIS and converted to UTF-8 by the log.
struct LogField {
  std::string key;
  bool is_number = false;
  int64_t number = 0;
  std::string text;
  bool is_list = false;            // a list of texts (`items`)
  bool is_flag = false;            // true or false (`number` 1 or 0)
  std::vector<std::string> items;  // Shift-JIS
  static LogField Num(std::string k, int64_t v) { return {std::move(k), true, v, {}, false, false, {}}; }
  static LogField Text(std::string k, std::string v) {
    return {std::move(k), false, 0, std::move(v), false, false, {}};
  }
  static LogField List(std::string k, std::vector<std::string> v) {
    return {std::move(k), false, 0, {}, true, false, std::move(v)};
  }
  static LogField Flag(std::string k, bool v) {
    return {std::move(k), false, v ? 1 : 0, {}, false, true, {}};
  }
};

class EventLog {
 public:
  virtual ~EventLog() = default;
  virtual void Record(std::string_view event, const std::vector<LogField>& fields) = 0;
};

// ---------------------------------------------------------------------------------------------
class Platform {
 public:
  virtual ~Platform() = default;
  virtual Clock& clock() = 0;
  virtual Threads& threads() = 0;
  virtual Files& files() = 0;
  virtual Display& display() = 0;
  virtual Input& input() = 0;
  virtual Dialogs& dialogs() = 0;
  virtual EventLog& log() = 0;
  // The sound device; a platform without one keeps the default, whose Open fails.
  virtual Audio& audio() { return no_audio_; }

  // One message of the window's queue, removed; false when none waits.
  virtual bool PeekMessage(Message& out) = 0;
  virtual void PostMessage(Message message) = 0;  // any thread

  // Full path (UTF-8) of the program file; the game directory is its folder.
  virtual std::string ProgramPath() = 0;
  // The single-instance lock named `name`; false when another copy holds it.
  virtual bool AcquireInstanceLock(std::string_view name) = 0;
  virtual void ReleaseInstanceLock() = 0;
  // Opens an address or file with the desktop's default handler (argument vector, no shell; a
  // target starting with '-' is refused). Headless: logged as {"ev":"open","target":...}.
  virtual bool OpenExternal(std::string_view target) = 0;

 private:
  NoAudio no_audio_;
};

}  // namespace nem::platform
