#pragma once

// The test double of the web view runtime's client library: a DLL with the runtime's entry point
// whose objects record what the backend does with them, installed by the tests where the runtime
// installs it. A test reaches it through
// `fakeWebView()`; everything here is safe to call from the test's own thread, and whatever acts
// on the fakes runs on the thread that created the environment (the window's thread), as the
// real control requires.

#include <windows.h>

#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace mirzu::testing {

struct FakeRequest {
  std::string method = "GET";
  std::string url;
  std::vector<std::pair<std::string, std::string>> headers;
  std::string body;
  // The control hands the request over without its content stream, whatever the body was.
  bool contentLeftOut = false;
};

// What a runtime may do to the page's requests (see FakeWebView::fetch).
struct FetchQuirks {
  bool originLeftOut = false;   // the intercepted request carries no Origin header
  bool bodyLeftOut = false;     // nor its body
  bool preflightHangs = false;  // a CORS preflight never ends, nor the fetch waiting for it
};

// How the page loads after the backend's navigation.
enum class PageLoad {
  Paints,         // it loads, and its first-frame script (if added) reports from the document
  LoadsSilently,  // it loads, and nothing reports
  Waits,          // nothing happens until the test says (completeNavigation, loseProcess)
};

struct FakeAnswer {
  enum class Kind {
    Response,   // the backend set a response
    ToNetwork,  // the backend let the request go on (no response set)
    NoHandler,  // no filter of the backend matched the address
    TimedOut,   // no answer in time
    Blocked,    // (fetch) the page's fetch failed: its CORS check refused the answer
    Hung,       // (fetch) the page's fetch never settles: its preflight hangs
  };
  Kind kind = Kind::TimedOut;
  int status = 0;
  std::string reason;
  std::string headers;  // as the backend gave them: lines joined by CR LF
  std::string body;
  bool deferred = false;  // answered through a deferral
};

class FakeWebView {
 public:
  virtual ~FakeWebView() = default;

  // Forgets what was recorded and set, for the next run of the backend (the live objects stay
  // counted).
  virtual void clear() = 0;
  // Before start: environment or controller creation fails with `result`.
  virtual void failEnvironment(HRESULT result) = 0;
  virtual void failController(HRESULT result) = 0;
  // Before start: the setting logged as `name` ("background", "browser-keys", …) fails.
  virtual void failSetting(const std::string& name, HRESULT result) = 0;
  // Before start: the controller's rasterization scale (1 unless set).
  virtual void setRasterizationScale(double scale) = 0;

  // One line per call the backend made, in order ("navigate <uri>", "bounds 0,0,800,600", …).
  virtual std::vector<std::string> log() const = 0;
  // Waits until a line beginning with `prefix` is in the log; false when none came in time.
  virtual bool waitFor(const std::string& prefix, DWORD timeoutMs) const = 0;
  // Waits until `count` lines beginning with `prefix` are in the log.
  virtual bool waitForCount(const std::string& prefix, std::size_t count,
                            DWORD timeoutMs) const = 0;
  // The scripts added to run on document creation, in order.
  virtual std::vector<std::string> scripts() const = 0;
  virtual HWND parentWindow() const = 0;

  // The top document's address, as a committed navigation sets it.
  virtual void setDocument(const std::string& url) = 0;
  // A web resource request as the control makes it; waits for the backend's answer.
  virtual FakeAnswer request(const FakeRequest& request, DWORD timeoutMs) = 0;
  // A fetch of the top document as its engine makes it: the Origin header of the document's
  // origin; for a request to another origin a CORS preflight first (the answer must allow the
  // document), and the answer readable only when it allows the document. `quirks` apply.
  virtual FakeAnswer fetch(FakeRequest request, DWORD timeoutMs) = 0;
  virtual void setQuirks(FetchQuirks quirks) = 0;
  // Whether the web view answers for the filter call with request source kinds (by default it
  // does). The filters are logged "filter <uri> <context>" or "filter <uri> <context> kinds <n>".
  virtual void offerSourceKinds(bool offered) = 0;
  // How the page loads after each navigation (by default: it paints).
  virtual void setPageLoad(PageLoad load) = 0;
  // The top document's navigation ends, loaded or not; a process of the control fails.
  virtual void completeNavigation(bool succeeded) = 0;
  virtual void loseProcess() = 0;
  // A message on the channel from the document at `source`.
  virtual void postMessage(const std::string& source, const std::string& json) = 0;
  // A key pressed in the page, Ctrl held or not: whether the backend took it (nothing: no answer
  // in time). The zoom factors it set are logged as "zoom <factor>".
  virtual std::optional<bool> pressKey(unsigned virtualKey, bool control, DWORD timeoutMs) = 0;
  // What the backend posted to the page, in order.
  virtual std::vector<std::string> messagesToPage() const = 0;

  // What the page or the user does that the control would act on by itself. Each returns whether
  // the control went ahead, or nullopt when the window's thread did not run it in time.
  // A top-level navigation the page starts (a link, a form, `location`): the backend's
  // NavigationStarting handlers are asked, and unless one cancels it the document becomes `url`.
  virtual std::optional<bool> pageNavigates(const std::string& url, DWORD timeoutMs) = 0;
  // A link or file dragged from another program and dropped on the control: with external drops
  // allowed (the control's default) the control opens it as a user's navigation.
  virtual std::optional<bool> drop(const std::string& url, DWORD timeoutMs) = 0;
  // A secondary press on the page: the control's own menu shows while its menus are on.
  virtual std::optional<bool> secondaryPress(DWORD timeoutMs) = 0;
  // A window the page opens: one opens unless a NewWindowRequested handler took the request.
  virtual std::optional<bool> pageOpensWindow(const std::string& url, DWORD timeoutMs) = 0;

  // Fake objects alive now (every one the backend got is counted, and handlers given to the fake
  // are not).
  virtual int liveObjects() const = 0;
  // Calls on a fake object from another thread than the window's.
  virtual int wrongThreadCalls() const = 0;
  // Handlers of the backend that were still referenced by the backend when the fake let go of
  // them at the controller's close.
  virtual int handlersKeptAfterClose() const = 0;
};

}  // namespace mirzu::testing

// The fake's control panel, exported beside the runtime's entry point. A test finds it in the
// installed copy that the backend loads (see runtime_layout.hpp).
using FakeWebViewPanel = mirzu::testing::FakeWebView* (*)();
inline constexpr char kFakeWebViewPanel[] = "fakeWebView";
