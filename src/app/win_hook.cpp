/*
 * Runs window messages through an ordered hook list that hooks may change while a message is under
 * way. depth_ counts the dispatches in progress: above zero, removal only blanks entries so
 * indices stay valid, and the outermost Dispatch closes the gaps.
 */
#include "app/win_hook.h"

#include <algorithm>

namespace nem {

class CWinHookList::Guard {
 public:
  explicit Guard(const CWinHookList& list) : lock_(list.lock_.get()) {
    if (lock_) lock_->Enter();
  }
  ~Guard() {
    if (lock_) lock_->Leave();
  }
  Guard(const Guard&) = delete;
  Guard& operator=(const Guard&) = delete;

 private:
  platform::Lock* lock_;
};

void CWinHookList::Add(IWinHook* hook) {
  if (!hook) return;
  Guard guard(*this);
  hooks_.push_back(hook);
}

void CWinHookList::Remove(IWinHook* hook) {
  Guard guard(*this);
  // Dispatch holds the lock throughout, so with a lock a positive depth_ means the caller is a
  // hook on this same thread.
  if (depth_ > 0) {
    for (IWinHook*& entry : hooks_) {
      if (entry == hook) {
        entry = nullptr;
        holes_ = true;
      }
    }
  } else {
    std::erase(hooks_, hook);
  }
}

void CWinHookList::Clear() {
  Guard guard(*this);
  if (depth_ > 0) {
    std::fill(hooks_.begin(), hooks_.end(), nullptr);
    holes_ = true;
  } else {
    hooks_.clear();
  }
}

void CWinHookList::Compact() {
  // A nested dispatch ends with depth_ still 1; erasing then would shift entries under the outer
  // loop's index and skip hooks.
  if (depth_ == 0 && holes_) {
    std::erase(hooks_, nullptr);
    holes_ = false;
  }
}

intptr_t CWinHookList::Dispatch(const platform::Message& message) {
  Guard guard(*this);
  ++depth_;
  intptr_t result = 0;
  // Indexing (not iterators) because a hook may append to the list while it runs.
  for (size_t i = 0; i < hooks_.size(); ++i) {
    IWinHook* hook = hooks_[i];
    if (!hook) continue;
    result = hook->OnMessage(message);
    if (result != 0) break;
  }
  --depth_;
  Compact();
  return result;
}

std::vector<IWinHook*> CWinHookList::Hooks() const {
  Guard guard(*this);
  std::vector<IWinHook*> out;
  for (IWinHook* hook : hooks_) {
    if (hook) out.push_back(hook);
  }
  return out;
}

}  // namespace nem
