#include <pthread.h>

#include "start/named_thread.hpp"

namespace mirzu::start {
namespace {

struct Start {
  const char* name;
  const std::function<void()>* body;
};

void* threadMain(void* argument) {
  const auto* start = static_cast<const Start*>(argument);
  // A name longer than the system allows is left unset rather than cut: the body still runs.
  pthread_setname_np(pthread_self(), start->name);
  (*start->body)();
  return nullptr;
}

// Owns the attribute object for the life of the call.
class ThreadAttributes {
 public:
  ThreadAttributes() { status_ = pthread_attr_init(&attributes_); }
  ~ThreadAttributes() {
    if (status_ == 0) pthread_attr_destroy(&attributes_);
  }
  ThreadAttributes(const ThreadAttributes&) = delete;
  ThreadAttributes& operator=(const ThreadAttributes&) = delete;

  int status() const { return status_; }
  pthread_attr_t* get() { return &attributes_; }

 private:
  pthread_attr_t attributes_{};
  int status_ = 0;
};

}  // namespace

std::optional<int> runOnThread(const ThreadOptions& options, const std::function<void()>& body) {
  ThreadAttributes attributes;
  if (attributes.status() != 0) return attributes.status();
  if (int error = pthread_attr_setstacksize(attributes.get(), options.stackBytes); error != 0)
    return error;
  Start start{options.name, &body};
  pthread_t thread;
  if (int error = pthread_create(&thread, attributes.get(), threadMain, &start); error != 0)
    return error;
  pthread_join(thread, nullptr);
  return std::nullopt;
}

}  // namespace mirzu::start
