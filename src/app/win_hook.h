// Every message of the main window passes through an ordered list of hooks; the first hook that
// returns non-zero ends the dispatch.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "core/win_hook.h"
#include "platform/platform.h"

namespace nem {

// The ordered hook list. Hooks may add and remove themselves (and others) while a dispatch is
// running: a removed hook is never called again, even by the dispatch in progress, and a hook
// added during a dispatch already sees the rest of that message. Every operation holds the
// list's lock (recursive, so hooks may call back into the list).
class CWinHookList {
 public:
  // Without a lock the list is for one thread only (tests, tools).
  explicit CWinHookList(std::unique_ptr<platform::Lock> lock = nullptr) : lock_(std::move(lock)) {}
  CWinHookList(const CWinHookList&) = delete;
  CWinHookList& operator=(const CWinHookList&) = delete;

  void Add(IWinHook* hook);     // appended at the end
  void Remove(IWinHook* hook);  // every entry of it
  void Clear();
  // Calls the hooks in list order; the first result other than 0, else 0.
  intptr_t Dispatch(const platform::Message& message);
  // The hooks now in the list, in order.
  std::vector<IWinHook*> Hooks() const;

 private:
  class Guard;
  void Compact();

  std::unique_ptr<platform::Lock> lock_;
  // Removed entries become null while a dispatch runs and are dropped when the last one ends.
  std::vector<IWinHook*> hooks_;
  int depth_ = 0;
  bool holes_ = false;
};

}  // namespace nem
