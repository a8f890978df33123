#pragma once

#include "shell/win32/com/ptr.hpp"
#include "shell/win32/com/webview_api.hpp"

namespace mirzu::shell::win32 {

// The options the environment is created with: no additional browser arguments, the system's
// language, the runtime version our declarations were checked against, and no single sign-on
// with the system's account. Set values are kept and read back, as the runtime may expect.
ComPtr<api::ICoreWebView2EnvironmentOptions> makeEnvironmentOptions();

}  // namespace mirzu::shell::win32
