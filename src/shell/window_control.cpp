#include "shell/window_control.hpp"

namespace mirzu::shell {

void carryOut(permissions::WindowOp op, WindowControl& window, const config::WindowConfig& config) {
  using permissions::WindowOp;
  switch (op) {
    case WindowOp::Minimize:
      window.minimize();
      return;
    case WindowOp::ToggleMaximize:
      // The button's toggle looks at no flag: the page asked for it explicitly.
      if (window.isMaximized()) {
        window.unmaximize();
      } else {
        window.maximize();
      }
      return;
    case WindowOp::Close:
      window.close();
      return;
    case WindowOp::BeginDrag:
      window.beginMoveDrag();
      return;
    case WindowOp::DoublePressMaximize:
      // The title bar's double press follows the window's flags, as a system title bar does.
      if (!config.resizable) return;
      if (window.isMaximized()) {
        window.unmaximize();
      } else if (config.maximizable) {
        window.maximize();
      }
      return;
  }
}

}  // namespace mirzu::shell
