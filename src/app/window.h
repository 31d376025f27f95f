// The main window: its hook list and the display-mode switches.
#pragma once

#include <string_view>
#include <vector>

#include "app/win_hook.h"
#include "platform/platform.h"

namespace nem {

class CWindow {
 public:
  explicit CWindow(platform::Platform& platform) : platform_(platform) {}
  bool Create(std::string_view caption) { return platform_.display().CreateWindow(caption, 1280, 720); }
  void AddHook(IWinHook* hook) { hooks_.push_back(hook); }
  void RemoveHook(IWinHook* hook) { std::erase(hooks_, hook); }
  // Passes the message down the hook list; the first non-zero result ends it.
  intptr_t Dispatch(const platform::Message& message) {
    for (size_t i = 0; i < hooks_.size(); ++i) {
      if (intptr_t r = hooks_[i]->OnMessage(message)) return r;
    }
    return 0;
  }

 private:
  platform::Platform& platform_;
  std::vector<IWinHook*> hooks_;
};

}  // namespace nem
