// A POSIX thread with a chosen stack size (std::thread cannot set one).
#pragma once

#include <pthread.h>

#include <cstddef>
#include <functional>
#include <memory>

namespace nem::platform {

class NativeThread {
 public:
  // Starts `body`; nullptr when the thread cannot be created. A stack size of 0 takes the default.
  static std::unique_ptr<NativeThread> Start(std::function<void()> body, size_t stack_bytes);
  // Joins when the owner forgot to.
  ~NativeThread();
  NativeThread(const NativeThread&) = delete;
  NativeThread& operator=(const NativeThread&) = delete;

  void Join();

 private:
  NativeThread() = default;
  static void* Entry(void* self);

  std::function<void()> body_;
  pthread_t handle_{};
  bool joinable_ = false;
};

// An identifier of the calling OS thread, unique among the threads alive at the same time.
uint64_t NativeThreadId();

}  // namespace nem::platform
