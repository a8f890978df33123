/*
 * Runs carryOut against a window that merely records which primitives were called, and compares
 * the record with the expected list. One test maps each operation to its primitive, the other
 * shows how the config flags affect the two ways of maximizing.
 */
#include "shell/window_control.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace mirzu::shell {
namespace {

using permissions::WindowOp;

class RecordingWindow : public WindowControl {
 public:
  explicit RecordingWindow(bool maximized) : maximized_(maximized) {}
  void minimize() override { calls.emplace_back("minimize"); }
  // Stays as constructed: maximize() and unmaximize() are recorded but do not change it, so a test
  // picks the starting state and sees the one decision made from it.
  bool isMaximized() const override { return maximized_; }
  void maximize() override { calls.emplace_back("maximize"); }
  void unmaximize() override { calls.emplace_back("unmaximize"); }
  void close() override { calls.emplace_back("close"); }
  void beginMoveDrag() override { calls.emplace_back("drag"); }
  std::vector<std::string> calls;

 private:
  bool maximized_;
};

TEST(CarryOut, EachOperationReachesItsPrimitive) {
  struct Case {
    WindowOp op;
    bool maximized;
    std::vector<std::string> calls;
  };
  const Case cases[] = {
      {WindowOp::Minimize, false, {"minimize"}},
      {WindowOp::ToggleMaximize, false, {"maximize"}},
      {WindowOp::ToggleMaximize, true, {"unmaximize"}},
      {WindowOp::Close, false, {"close"}},
      {WindowOp::BeginDrag, false, {"drag"}},
      {WindowOp::DoublePressMaximize, false, {"maximize"}},
      {WindowOp::DoublePressMaximize, true, {"unmaximize"}},
  };
  const config::WindowConfig config;
  for (const auto& c : cases) {
    RecordingWindow window(c.maximized);
    carryOut(c.op, window, config);
    // Compares the whole list, so an extra call fails as well as a missing one.
    EXPECT_EQ(window.calls, c.calls) << static_cast<int>(c.op) << " maximized=" << c.maximized;
  }
}

TEST(CarryOut, ToggleIgnoresFlagsButDoublePressFollowsThem) {
  config::WindowConfig fixed;
  fixed.resizable = false;
  config::WindowConfig noMaximize;
  noMaximize.maximizable = false;

  RecordingWindow a(false);
  carryOut(WindowOp::ToggleMaximize, a, fixed);
  EXPECT_EQ(a.calls, std::vector<std::string>{"maximize"});

  // Without resizable the double press does nothing, even on a window already maximized.
  RecordingWindow b(true);
  carryOut(WindowOp::DoublePressMaximize, b, fixed);
  EXPECT_TRUE(b.calls.empty());

  RecordingWindow c(false);
  carryOut(WindowOp::DoublePressMaximize, c, noMaximize);
  EXPECT_TRUE(c.calls.empty());

  // Without maximizable the double press cannot maximize, as c shows, but it still restores a
  // window that is maximized.
  RecordingWindow d(true);
  carryOut(WindowOp::DoublePressMaximize, d, noMaximize);
  EXPECT_EQ(d.calls, std::vector<std::string>{"unmaximize"});
}

}  // namespace
}  // namespace mirzu::shell
