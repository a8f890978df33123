#pragma once

#include <condition_variable>
#include <cstddef>
#include <deque>
#include <mutex>
#include <thread>
#include <vector>

#include "shell/task.hpp"

namespace mirzu::shell {

// A fixed set of threads taking tasks from one queue: asset requests are decoded here, several at
// once, never on the thread that runs the window.
class WorkerPool {
 public:
  // Each worker's name, as the system records it.
  static constexpr const char* kThreadName = "mirzu-worker";

  explicit WorkerPool(std::size_t threads);
  ~WorkerPool();
  WorkerPool(const WorkerPool&) = delete;
  WorkerPool& operator=(const WorkerPool&) = delete;

  void submit(Task task);
  std::size_t size() const { return threads_.size(); }

  // The number of workers for this machine: enough for a page's burst of fonts, few enough to stay
  // out of the way.
  static std::size_t defaultSize();

 private:
  void work();

  std::mutex mutex_;
  std::condition_variable wake_;
  std::deque<Task> queue_;
  bool stopping_ = false;
  std::vector<std::thread> threads_;
};

}  // namespace mirzu::shell
