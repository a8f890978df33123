/*
 * Runs a helper program and plays the hand that drags from its window. The constructor sends the
 * program's output to a log file and waits for its window; dropAt then drives the pointer through
 * press, travel and release. How the drag ended is read back from that log as plain text.
 */
#include "drag_source.hpp"

#include <stdexcept>

#include "file_text.hpp"
#include "wait.hpp"

namespace mirzu::e2e {

namespace {

// Multiplies before dividing, so the last step lands exactly on `to`: over 100 pixels in 12 steps,
// step 1 gives 8 and step 12 gives 100.
Point along(Point from, Point to, int step, int steps) {
  return {from.x + (to.x - from.x) * step / steps, from.y + (to.y - from.y) * step / steps};
}

}  // namespace

DragSource::DragSource(Desktop& desktop, Environment environment, const std::string& address)
    : desktop_(desktop),
      log_(folder_.path() / "drag-source.log"),
      process_(SpawnRequest{.argv = {MIRZU_E2E_DRAG_SOURCE, address},
                            .environment = std::move(environment),
                            .outputFile = log_}) {
  // An early exit also ends the wait, so `shown` alone does not mean a window: window_ decides,
  // and `shown` picks the message.
  const bool shown = waitUntil(
      [&] {
        window_ = desktop_.findWindow("drag source", process_.pid()).value_or(0);
        return window_ != 0 || !process_.running();
      },
      30s);
  if (window_ == 0)
    throw std::runtime_error(std::string("the drag source ") +
                             (shown ? "ended before showing its window" : "showed no window") +
                             ":\n" + output());
}

void DragSource::dropAt(Point target) {
  const auto at = desktop_.geometry(window_);
  if (!at) throw std::runtime_error("the drag source's window is gone");
  const Point from{at->x + at->width / 2, at->y + at->height / 2};
  // Pacing only, as a hand moves: the press, a drag past the source's threshold, the way across
  // and a rest on the target so that its answer to the last position is in before the release.
  desktop_.movePointer(from);
  pause(200ms);
  desktop_.button(1, true);
  pause(200ms);
  constexpr int kSteps = 12;
  for (int step = 1; step <= kSteps; ++step) {
    desktop_.movePointer(along(from, target, step, kSteps));
    pause(50ms);
  }
  // One pixel off and back makes the pointer really move again, since the loop already stopped on
  // the target.
  desktop_.movePointer({target.x + 1, target.y + 1});
  pause(100ms);
  desktop_.movePointer(target);
  pause(300ms);
  desktop_.button(1, false);
  if (!waitUntil([&] { return output().find("drag ended") != std::string::npos; }, 20s))
    throw std::runtime_error("the drag never ended:\n" + output());
}

bool DragSource::declined() const {
  return output().find("drag declined") != std::string::npos;
}

std::string DragSource::output() const {
  return fileText(log_);
}

}  // namespace mirzu::e2e
