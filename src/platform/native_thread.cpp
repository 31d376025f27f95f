/*
 * Runs a function on a pthread with a chosen stack size. Start hands the new object's raw address
 * to Entry, which takes the body out of it, so the object must outlive the thread; the destructor
 * ensures this by joining.
 */
#include "platform/native_thread.h"

#include <sys/syscall.h>
#include <unistd.h>

#include <cstdio>
#include <exception>

namespace nem::platform {

std::unique_ptr<NativeThread> NativeThread::Start(std::function<void()> body, size_t stack_bytes) {
  std::unique_ptr<NativeThread> thread(new NativeThread);
  thread->body_ = std::move(body);
  pthread_attr_t attr;
  if (pthread_attr_init(&attr) != 0) return nullptr;
  if (stack_bytes != 0 && pthread_attr_setstacksize(&attr, stack_bytes) != 0) {
    pthread_attr_destroy(&attr);
    return nullptr;
  }
  const int rc = pthread_create(&thread->handle_, &attr, &NativeThread::Entry, thread.get());
  pthread_attr_destroy(&attr);
  // joinable_ is still false here, so destroying the object does not join a handle that was never
  // created.
  if (rc != 0) return nullptr;
  thread->joinable_ = true;
  return thread;
}

NativeThread::~NativeThread() {
  Join();
}

void NativeThread::Join() {
  // Makes a second call harmless, such as the destructor's after an explicit Join; joining a
  // pthread twice is undefined.
  if (!joinable_) return;
  pthread_join(handle_, nullptr);
  joinable_ = false;
}

void* NativeThread::Entry(void* self) {
  auto* thread = static_cast<NativeThread*>(self);
  // The body and what it captured go away when the thread ends, not when it is joined.
  std::function<void()> body = std::move(thread->body_);
  // An exception escaping a thread's entry function would terminate the whole process.
  try {
    body();
  } catch (const std::exception& e) {
    std::fprintf(stderr, "nem: a thread ended with an exception: %s\n", e.what());
  } catch (...) {
    std::fprintf(stderr, "nem: a thread ended with an exception\n");
  }
  return nullptr;
}

uint64_t NativeThreadId() {
  return static_cast<uint64_t>(syscall(SYS_gettid));
}

}  // namespace nem::platform
