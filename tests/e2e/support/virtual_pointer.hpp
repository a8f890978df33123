#pragma once

#include <optional>
#include <string>

#include "x_connection.hpp"

struct wl_display;
struct wl_registry;
struct zwlr_virtual_pointer_manager_v1;
struct zwlr_virtual_pointer_v1;

namespace mirzu::e2e {

// A pointer device of the test's own on a wlroots compositor (the virtual pointer protocol):
// absolute moves over the output layout, buttons and wheel notches. Each call returns once the
// compositor has handled it.
class VirtualPointer {
 public:
  // `socket`: the compositor's socket, as an absolute path.
  explicit VirtualPointer(const std::string& socket);
  ~VirtualPointer();
  VirtualPointer(const VirtualPointer&) = delete;
  VirtualPointer& operator=(const VirtualPointer&) = delete;

  // `to` within `layout`, the output layout's box in logical pixels.
  void moveTo(Point to, const Geometry& layout);
  // `code`: a Linux input event code (BTN_LEFT ...).
  void button(unsigned code, bool down);
  // Vertical wheel notches; negative is up.
  void wheel(int notches);

 private:
  void finish();
  wl_display* display_ = nullptr;
  wl_registry* registry_ = nullptr;
  zwlr_virtual_pointer_manager_v1* manager_ = nullptr;
  zwlr_virtual_pointer_v1* pointer_ = nullptr;
  std::optional<Point> at_;  // where this pointer put the cursor last
};

}  // namespace mirzu::e2e
