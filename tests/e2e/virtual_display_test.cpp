// The test display itself: it must serve the next client as the same server, whatever the last
// one did, for the tests' connections and the program's to be accepted.
#include "virtual_display.hpp"

#include <gtest/gtest.h>

#include "x_connection.hpp"  // brings Xlib, whose None must come after GoogleTest's

namespace mirzu::e2e {
namespace {

// An X server resets when its last client leaves unless told not to; a reset drops whoever
// connected meanwhile, at random. Whether it happened shows for certain: a reset clears the root
// window's properties.
TEST(VirtualDisplay, KeepsItsStateWhenItsLastClientLeaves) {
  VirtualDisplay display(VirtualDisplay::WindowManager::Absent);
  Display* last = XOpenDisplay(display.name().c_str());
  ASSERT_NE(last, nullptr) << display.aboutServer();
  const long value = 7;
  XChangeProperty(last, DefaultRootWindow(last), XInternAtom(last, "MIRZU_TEST_MARK", False),
                  XInternAtom(last, "CARDINAL", False), 32, PropModeReplace,
                  reinterpret_cast<const unsigned char*>(&value), 1);
  XSync(last, False);
  XCloseDisplay(last);

  XConnection next(display.name(), [&] { return display.aboutServer(); });
  EXPECT_EQ(next.numbers(next.root(), "MIRZU_TEST_MARK"), std::vector<long>{7})
      << "the server reset once its last client had left";
}

}  // namespace
}  // namespace mirzu::e2e
