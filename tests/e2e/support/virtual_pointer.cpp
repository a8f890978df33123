#include "virtual_pointer.hpp"

#include <wayland-client.h>

#include <chrono>
#include <cstring>
#include <stdexcept>

#include "wlr-virtual-pointer-unstable-v1-client-protocol.h"

namespace mirzu::e2e {

namespace {

std::uint32_t milliseconds() {
  using namespace std::chrono;
  return static_cast<std::uint32_t>(
      duration_cast<std::chrono::milliseconds>(steady_clock::now().time_since_epoch()).count());
}

void onGlobal(void* data, wl_registry* registry, std::uint32_t name, const char* interface,
              std::uint32_t version) {
  auto** manager = static_cast<zwlr_virtual_pointer_manager_v1**>(data);
  if (std::strcmp(interface, zwlr_virtual_pointer_manager_v1_interface.name) != 0) return;
  // Version 2 adds nothing this client needs; 1 is what every compositor offers.
  (void)version;
  *manager = static_cast<zwlr_virtual_pointer_manager_v1*>(
      wl_registry_bind(registry, name, &zwlr_virtual_pointer_manager_v1_interface, 1));
}

void onGlobalRemove(void*, wl_registry*, std::uint32_t) {}

const wl_registry_listener kRegistryListener{onGlobal, onGlobalRemove};

// The wheel's step in the units of wl_pointer.axis: what one notch of a mouse wheel gives.
constexpr int kNotch = 10;
constexpr std::uint32_t kVerticalScroll = 0;  // wl_pointer axis vertical_scroll

}  // namespace

VirtualPointer::VirtualPointer(const std::string& socket)
    : display_(wl_display_connect(socket.c_str())) {
  if (display_ == nullptr)
    throw std::runtime_error("cannot connect to the compositor at " + socket);
  registry_ = wl_display_get_registry(display_);
  wl_registry_add_listener(registry_, &kRegistryListener, &manager_);
  wl_display_roundtrip(display_);
  if (manager_ == nullptr) {
    wl_registry_destroy(registry_);
    wl_display_disconnect(display_);
    throw std::runtime_error("the compositor offers no virtual pointer");
  }
  pointer_ = zwlr_virtual_pointer_manager_v1_create_virtual_pointer(manager_, nullptr);
  wl_display_roundtrip(display_);
}

VirtualPointer::~VirtualPointer() {
  zwlr_virtual_pointer_v1_destroy(pointer_);
  zwlr_virtual_pointer_manager_v1_destroy(manager_);
  wl_registry_destroy(registry_);
  wl_display_flush(display_);
  wl_display_disconnect(display_);
}

void VirtualPointer::finish() {
  zwlr_virtual_pointer_v1_frame(pointer_);
  if (wl_display_roundtrip(display_) < 0)
    throw std::runtime_error("the compositor's connection broke");
}

void VirtualPointer::moveTo(Point to, const Geometry& layout) {
  const Point target{std::max(layout.x, std::min(to.x, layout.x + layout.width - 1)),
                     std::max(layout.y, std::min(to.y, layout.y + layout.height - 1))};
  // An absolute position is a fraction of the layout, which the compositor multiplies out again
  // and may land a hair below the pixel (sway truncates window positions derived from it). So the
  // pointer is placed absolutely once, at the layout's origin, where the product is exact, and
  // moved by whole pixels from there.
  if (!at_) {
    zwlr_virtual_pointer_v1_motion_absolute(pointer_, milliseconds(), 0, 0,
                                            static_cast<std::uint32_t>(layout.width),
                                            static_cast<std::uint32_t>(layout.height));
    at_ = Point{layout.x, layout.y};
  }
  zwlr_virtual_pointer_v1_motion(pointer_, milliseconds(), wl_fixed_from_int(target.x - at_->x),
                                 wl_fixed_from_int(target.y - at_->y));
  at_ = target;
  finish();
}

void VirtualPointer::button(unsigned code, bool down) {
  zwlr_virtual_pointer_v1_button(
      pointer_, milliseconds(), code,
      down ? WL_POINTER_BUTTON_STATE_PRESSED : WL_POINTER_BUTTON_STATE_RELEASED);
  finish();
}

void VirtualPointer::wheel(int notches) {
  zwlr_virtual_pointer_v1_axis(pointer_, milliseconds(), kVerticalScroll,
                               wl_fixed_from_int(notches * kNotch));
  finish();
}

}  // namespace mirzu::e2e
