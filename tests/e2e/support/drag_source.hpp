#pragma once

#include <filesystem>
#include <string>

#include "child_process.hpp"
#include "desktop.hpp"
#include "temp_dir.hpp"

namespace mirzu::e2e {

// Another program's window at the screen's top-left corner, from which the test's pointer drags
// one address (a link or a file's) as a person would drag it from a file manager or a browser.
class DragSource {
 public:
  // Starts the source program on `desktop`, in the session's `environment` (its display server
  // named), and waits for its window.
  DragSource(Desktop& desktop, Environment environment, const std::string& address);

  // Presses on the source's window, moves onto `target` (screen coordinates) and lets go there,
  // then waits until the source has seen the drag end, however the target took it.
  void dropAt(Point target);
  // Whether the target declined the drop (no action was agreed).
  bool declined() const;
  std::string output() const;

 private:
  Desktop& desktop_;
  TempDir folder_;
  std::filesystem::path log_;
  ChildProcess process_;
  WindowId window_ = 0;
};

}  // namespace mirzu::e2e
