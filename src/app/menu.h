// The system menu, drawn by the program itself as a strip above the picture (window mode) or laid
// over its top (full screen). A title opens its menu; the open menu's entries are listed in the
// strip beside the titles, and clicking an entry gives its command.
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace nem {

inline constexpr int32_t kMenuBarHeight = 24;
inline constexpr int32_t kMenuBarWidth = 1280;  // in window mode; in full screen the screen's width
inline constexpr int32_t kMinimumMenuBarWidth = 320;

// Menu commands.
inline constexpr uint32_t kCmdVersion = 111, kCmdBackToTitle = 112, kCmdQuit = 113, kCmdMakerPage = 33001,
                          kCmdContentSwitch = 33003;
// The desktop program's own: whole-multiple scaling of the picture in a resized window.
inline constexpr uint32_t kCmdIntegerScaling = 33101;

namespace platform {
class UiFont;
}

class CMenu {
 public:
  CMenu();
  ~CMenu();
  CMenu(const CMenu&) = delete;
  CMenu& operator=(const CMenu&) = delete;

  // The strip's width: kMenuBarWidth above the window's picture, the screen's width in full
  // screen (at least kMinimumMenuBarWidth).
  void SetWidth(int32_t width);
  int32_t width() const { return width_; }

  // Strip coordinates: x 0 .. width() - 1, y 0 .. kMenuBarHeight - 1.
  // A click: opens or closes a title's menu, or closes the menu and gives the command of an
  // enabled entry. 0 when no command results.
  uint32_t Click(int32_t x, int32_t y);
  // The pointer over the strip (or off it with x < 0); true when the picture changed.
  bool Hover(int32_t x, int32_t y);
  void Close();
  bool is_open() const { return open_ >= 0; }

  void SetEnabled(uint32_t command, bool enabled);
  bool IsEnabled(uint32_t command) const;
  void SetChecked(uint32_t command, bool checked);
  bool IsChecked(uint32_t command) const;

  // The strip's BGRA pixels, width() x kMenuBarHeight, drawn again only after a change.
  const std::vector<uint32_t>& Pixels();
  // Whether the pixels changed since the last call of Pixels().
  bool dirty() const { return dirty_; }

  // Where the strip shows a title or an entry, for tests and hit testing.
  struct Span {
    int32_t left = 0, right = 0;  // [left, right)
    uint32_t command = 0;         // 0 for a title
    int index = 0;                // title index, or entry index in the open menu
  };
  const std::vector<Span>& TitleSpans();
  const std::vector<Span>& EntrySpans();

 private:
  struct Entry {
    uint32_t command;
    std::string label;  // UTF-8
    bool enabled = true, checked = false;
  };
  struct Title {
    std::string label;
    std::vector<Entry> entries;
  };

  void Layout();
  Entry* FindEntry(uint32_t command);
  const Entry* FindEntry(uint32_t command) const;
  int32_t TextWidth(const std::string& utf8);
  void Render();

  std::vector<Title> titles_;
  int open_ = -1;
  int hover_title_ = -1, hover_entry_ = -1;
  bool layout_valid_ = false;
  bool dirty_ = true;
  bool rendered_ = false;
  std::vector<Span> title_spans_, entry_spans_;
  std::vector<uint32_t> pixels_;
  // Check marks by command, also for commands no menu offers (the content switch).
  std::map<uint32_t, bool> checked_;
  int32_t width_ = kMenuBarWidth;
  std::unique_ptr<platform::UiFont> font_;
};

}  // namespace nem
