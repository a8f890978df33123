#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "assets/serve.hpp"
#include "config/context.hpp"
#include "shell/admission.hpp"
#include "shell/failure.hpp"
#include "shell/navigation_lock.hpp"
#include "shell/task.hpp"
#include "shell/window_control.hpp"
#include "shell/wire.hpp"

namespace mirzu::shell {

using WindowId = std::uint32_t;

// A request of a web view on the asset origin, waiting for its answer. Finished on the main thread.
class AssetRequest {
 public:
  virtual ~AssetRequest() = default;
  virtual const std::string& url() const = 0;
  virtual void finish(assets::HttpResponse response) = 0;
};

// The pending answer to one page request. Exactly one of the two is called, on the main thread.
class PageReply {
 public:
  virtual ~PageReply() = default;
  virtual void answer(const WireAnswer& answer) = 0;
  // The request gets no answer: the page learns nothing from it (see the wire form).
  virtual void abandon() = 0;
};

// Where a web view keeps its profile (local storage among it). No folders: kept in memory only.
struct ProfileFolders {
  std::string data;
  std::string cache;
  bool ephemeral = false;
};

// Everything the backend needs to make one window with its web view.
struct WindowPlan {
  const config::WindowConfig* config = nullptr;
  std::string startUrl;
  std::string bridgeScript;        // complete, for this window
  std::string dragRegionScript;    // complete
  std::string channelRelayScript;  // complete; runs in the shell's own script world
  std::string firstFrameScript;    // complete
  // Complete; where the web view tells the page its window's state by the page's own question
  // (WebKitGTK), it runs in the shell's own script world.
  std::string windowStateScript;
  // The origins of the app's own documents, as the scripts above hold them.
  std::vector<std::string> documentOrigins;
  const config::RgbaImage* icon = nullptr;
  ProfileFolders profile;
  bool developerTools = false;
  // Which top-level navigations the web view lets through; it refuses every other one and reports
  // it through ShellEvents::navigationRefused.
  NavigationLock navigation;
};

// Who asked, as the web view knows it, never as the page claims it.
struct PageSender {
  // The window's committed document when the request was made.
  std::string document;
  // The document that sent the request, as the web view stamped it on the request.
  std::string sender;
};

// What the backend reports to the shell core, always on the main thread.
class ShellEvents {
 public:
  virtual ~ShellEvents() = default;
  virtual void assetRequested(std::unique_ptr<AssetRequest> request) = 0;
  // A page request of either route from the web view of `window` (nothing: of no window the
  // shell knows). The core judges all of it (key, body, sender, grant) and answers it.
  virtual void pageRequested(std::optional<WindowId> window, PageRoute route, RequestHead head,
                             std::unique_ptr<IncomingRequest> request) = 0;
  virtual void windowDestroyed(WindowId window) = 0;
  // The web view refused a top-level navigation to `target`; the page stays as it was.
  virtual void navigationRefused(std::string_view target) = 0;
  // A line for the shell's diagnostics, about something a person may want to know. (Test
  // doubles may let it go.)
  virtual void diagnostic(std::string_view) {}
};

// One platform's window system and web view. Everything but postToMain runs on the main thread.
class Backend {
 public:
  virtual ~Backend() = default;
  virtual std::expected<WindowId, Failure> createWindow(const WindowPlan& plan) = 0;
  // Nothing once the window is gone.
  virtual WindowControl* window(WindowId id) = 0;
  // Safe from any thread: runs `task` on the main thread soon.
  virtual void postToMain(Task task) = 0;
  // Enters the event loop; `ready` runs once when the loop has started. Returns the exit code.
  virtual int runLoop(Task ready) = 0;
  virtual void quitLoop(int exitCode) = 0;
};

// Makes the platform's backend (opening the display on the way); a failure says why.
using BackendFactory =
    std::function<std::expected<std::unique_ptr<Backend>, Failure>(ShellEvents& events)>;

// The backend of this platform (src/shell/gtk on Linux).
std::expected<std::unique_ptr<Backend>, Failure> createPlatformBackend(ShellEvents& events);

}  // namespace mirzu::shell
