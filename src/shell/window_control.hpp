#pragma once

#include "config/context.hpp"
#include "permissions/grant_table.hpp"

namespace mirzu::shell {

// The primitive operations of one native window, carried out on the main thread.
class WindowControl {
 public:
  virtual ~WindowControl() = default;
  virtual void minimize() = 0;
  virtual bool isMaximized() const = 0;
  virtual void maximize() = 0;
  virtual void unmaximize() = 0;
  // As a close from the system: the window is destroyed and, with it the last, the loop ends.
  virtual void close() = 0;
  // Moves the window with the pointer from the last press in its web view; nothing when that
  // press is over already.
  virtual void beginMoveDrag() = 0;
};

// Carries out one allowed operation with the shell's rules for it.
void carryOut(permissions::WindowOp op, WindowControl& window, const config::WindowConfig& config);

}  // namespace mirzu::shell
