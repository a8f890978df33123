/*
 * Runs a caller's function on a new thread of a given stack size and blocks until it ends, turning
 * a failed start into an error number. Start carries the name and a pointer to the function
 * through the single argument threadMain gets.
 */
#include <process.h>
#include <windows.h>

#include <cerrno>

#include "start/named_thread.hpp"
#include "platform/thread_name.hpp"

namespace mirzu::start {
namespace {

struct Start {
  const char* name;
  const std::function<void()>* body;
};

unsigned __stdcall threadMain(void* argument) {
  const auto* start = static_cast<const Start*>(argument);
  platform::setCurrentThreadName(start->name);
  (*start->body)();
  return 0;
}

// Closes the thread's handle when done.
class ThreadHandle {
 public:
  explicit ThreadHandle(HANDLE handle) : handle_(handle) {}
  ~ThreadHandle() { CloseHandle(handle_); }
  ThreadHandle(const ThreadHandle&) = delete;
  ThreadHandle& operator=(const ThreadHandle&) = delete;
  HANDLE get() const { return handle_; }

 private:
  HANDLE handle_;
};

}  // namespace

std::optional<int> runOnThread(const ThreadOptions& options, const std::function<void()>& body) {
  // Stays on this stack frame while threadMain reads it by pointer, so the wait below must end
  // before this function returns.
  Start start{options.name, &body};
  // The C runtime's thread start (it sets errno on failure); the size reserves the whole stack.
  const std::uintptr_t handle =
      _beginthreadex(nullptr, static_cast<unsigned>(options.stackBytes), threadMain, &start,
                     STACK_SIZE_PARAM_IS_A_RESERVATION, nullptr);
  // EAGAIN replaces a zero errno, so a failure is never reported as error 0.
  if (handle == 0) return errno != 0 ? errno : EAGAIN;
  ThreadHandle thread(reinterpret_cast<HANDLE>(handle));
  WaitForSingleObject(thread.get(), INFINITE);
  return std::nullopt;
}

}  // namespace mirzu::start
