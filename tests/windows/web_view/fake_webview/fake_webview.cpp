// The runtime client library's entry point and the recording fakes behind it. Small on purpose:
// each fake does what the backend relies on (asynchronous completions on the window's thread,
// deferrals, the document's address) and records the rest.

#include "fake_webview.hpp"

#include <shlwapi.h>

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <cstdio>
#include <cwchar>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string_view>

#include "shell/win32/com/ptr.hpp"
#include "shell/win32/com/webview_api.hpp"

namespace mirzu::testing {
namespace {

using namespace mirzu::shell::win32::api;
using mirzu::shell::win32::ComPtr;

// With -1 as the length the size includes the terminator, so the string gets one character less:
// L"abc" gives size 4 and three characters. The second call writes that terminator into the
// string's own end position. A null pointer and an empty text both come back as an empty string.
std::string narrow(const wchar_t* text) {
  if (!text) return {};
  const int size = WideCharToMultiByte(CP_UTF8, 0, text, -1, nullptr, 0, nullptr, nullptr);
  std::string out(size > 0 ? size - 1 : 0, '\0');
  if (size > 1) WideCharToMultiByte(CP_UTF8, 0, text, -1, out.data(), size, nullptr, nullptr);
  return out;
}

// The length is passed explicitly, so the size counts no terminator and the view need not be
// null-terminated. An empty text gives size 0 and an empty string.
std::wstring widen(std::string_view text) {
  const int size =
      MultiByteToWideChar(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), nullptr, 0);
  std::wstring out(size, L'\0');
  MultiByteToWideChar(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), out.data(), size);
  return out;
}

// The copy belongs to whoever receives it and has to be freed with CoTaskMemFree, which is the COM
// rule for strings returned through out parameters. The allocation holds one extra character for
// the terminator written at the end.
LPWSTR taskMemCopy(std::string_view text) {
  const std::wstring wide = widen(text);
  auto* out = static_cast<LPWSTR>(CoTaskMemAlloc((wide.size() + 1) * sizeof(wchar_t)));
  if (!out) return nullptr;
  wide.copy(out, wide.size());
  out[wide.size()] = L'\0';
  return out;
}

// "*" matches any run of characters, as in the control's filters.
bool matchesFilter(std::string_view pattern, std::string_view text) {
  // The pattern has to cover the whole text, so an exhausted pattern matches just an exhausted
  // text. A star tries every split, including the empty rest: for "a*" against "a" the 'a' is
  // consumed, then skip 0 compares "" with "" and succeeds. All other characters, '?' too, compare
  // literally and with case.
  if (pattern.empty()) return text.empty();
  if (pattern.front() == '*') {
    for (std::size_t skip = 0; skip <= text.size(); ++skip)
      if (matchesFilter(pattern.substr(1), text.substr(skip))) return true;
    return false;
  }
  return !text.empty() && pattern.front() == text.front() &&
         matchesFilter(pattern.substr(1), text.substr(1));
}

// The message's lParam carries a heap-allocated std::function. post gives that pointer away and
// pumpProc takes it over, so sending this message from elsewhere with another lParam would break
// the pump.
constexpr UINT kRunTask = WM_APP + 7;

struct Handlers {
  std::int64_t token;
  ComPtr<IUnknown> handler;
};

class FakeCoreWebView;

// The one meeting point between the test's threads and the window's thread. The test presets
// failures and quirks here and reads back the log; the fakes look up those presets and record what
// the backend did. Drivers such as request or pressKey do not touch the fakes directly: they post
// a task to the window's thread and wait on changed_ for its result.
class State final : public FakeWebView {
 public:
  // --- FakeWebView ---
  void clear() override {
    // Resets what a test presets or reads back as text. The counters for live objects, wrong
    // threads and kept handlers stay, as do the pump window and the pointers to a living web view,
    // so a test that checks a counter after earlier ones has to compare it with its former value.
    std::lock_guard lock(mutex_);
    log_.clear();
    scripts_.clear();
    toPage_.clear();
    document_.clear();
    environmentFailure_ = S_OK;
    controllerFailure_ = S_OK;
    settingFailures_.clear();
    rasterizationScale_ = 1.0;
    parent_ = nullptr;
    quirks_ = {};
    sourceKinds_ = true;
    pageLoad_ = PageLoad::Paints;
    externalDrop_ = true;
  }
  void failEnvironment(HRESULT result) override { environmentFailure_ = result; }
  void failController(HRESULT result) override { controllerFailure_ = result; }
  void failSetting(const std::string& name, HRESULT result) override {
    std::lock_guard lock(mutex_);
    settingFailures_.emplace_back(name, result);
  }
  // What a setting's call answers.
  HRESULT settingResult(const std::string& name) const {
    std::lock_guard lock(mutex_);
    // The first entry for a name wins, so presetting the same setting twice keeps the earlier
    // result until clear empties the list. A setting with no entry succeeds.
    for (const auto& [failing, result] : settingFailures_)
      if (failing == name) return result;
    return S_OK;
  }
  void setRasterizationScale(double scale) override { rasterizationScale_ = scale; }

  std::vector<std::string> log() const override {
    std::lock_guard lock(mutex_);
    return log_;
  }
  bool waitFor(const std::string& prefix, DWORD timeoutMs) const override {
    return waitForCount(prefix, 1, timeoutMs);
  }
  bool waitForCount(const std::string& prefix, std::size_t count, DWORD timeoutMs) const override {
    // The condition is checked before the first sleep, so lines recorded earlier count as well and
    // an already satisfied wait returns at once. The match is on the start of the line: "script
    // ready" with count 2 is met by "script ready 1" and "script ready 2". On a timeout the result
    // is false.
    std::unique_lock lock(mutex_);
    return changed_.wait_for(lock, std::chrono::milliseconds(timeoutMs), [&] {
      std::size_t seen = 0;
      for (const auto& line : log_)
        if (line.rfind(prefix, 0) == 0) ++seen;
      return seen >= count;
    });
  }
  std::vector<std::string> scripts() const override {
    std::lock_guard lock(mutex_);
    return scripts_;
  }
  HWND parentWindow() const override { return parent_; }
  void setDocument(const std::string& url) override {
    std::lock_guard lock(mutex_);
    document_ = url;
  }
  FakeAnswer request(const FakeRequest& request, DWORD timeoutMs) override;
  FakeAnswer fetch(FakeRequest request, DWORD timeoutMs) override;
  void setQuirks(FetchQuirks quirks) override {
    std::lock_guard lock(mutex_);
    quirks_ = quirks;
  }
  void offerSourceKinds(bool offered) override { sourceKinds_ = offered; }
  bool sourceKindsOffered() const { return sourceKinds_; }
  void setPageLoad(PageLoad load) override { pageLoad_ = load; }
  PageLoad pageLoad() const { return pageLoad_; }
  void completeNavigation(bool succeeded) override;
  void loseProcess() override;
  void postMessage(const std::string& source, const std::string& json) override;
  std::optional<bool> pressKey(unsigned virtualKey, bool control, DWORD timeoutMs) override;
  std::optional<bool> pageNavigates(const std::string& url, DWORD timeoutMs) override;
  std::optional<bool> drop(const std::string& url, DWORD timeoutMs) override;
  std::optional<bool> secondaryPress(DWORD timeoutMs) override;
  std::optional<bool> pageOpensWindow(const std::string& url, DWORD timeoutMs) override;
  // Runs `act` on the window's thread with the web view there is, and waits for its answer.
  std::optional<bool> onWindowThread(std::function<bool(FakeCoreWebView&)> act, DWORD timeoutMs);
  std::vector<std::string> messagesToPage() const override {
    std::lock_guard lock(mutex_);
    return toPage_;
  }
  int liveObjects() const override { return live_; }
  int wrongThreadCalls() const override { return wrongThread_; }
  int handlersKeptAfterClose() const override { return keptHandlers_; }

  // --- for the fakes ---
  void record(std::string line) {
    // The line is added and the waiters are woken under the same lock, so a thread in waitForCount
    // cannot miss a line between its check and its sleep. The mutex is not recursive: code that
    // already holds it must not call record.
    std::lock_guard lock(mutex_);
    log_.push_back(std::move(line));
    changed_.notify_all();
  }
  void addScript(std::string script) {
    // Wakes nobody. The web view records its "add script" line right after this call, so a test
    // that waits for that line finds the script already stored.
    std::lock_guard lock(mutex_);
    scripts_.push_back(std::move(script));
  }
  void addMessageToPage(std::string json) {
    std::lock_guard lock(mutex_);
    toPage_.push_back(std::move(json));
    changed_.notify_all();
  }
  std::string document() const {
    std::lock_guard lock(mutex_);
    return document_;
  }
  void checkThread() {
    // A call from the wrong thread is counted and then carried out as usual, so the test learns of
    // it from wrongThreadCalls and not from a failed call.
    if (GetCurrentThreadId() != uiThread_) ++wrongThread_;
  }
  void objectMade() { ++live_; }
  void objectGone() { --live_; }
  void handlerKept() { ++keptHandlers_; }
  void notify() {
    // Taking the lock before notifying closes the gap in which a waiter has seen its condition
    // unmet but is not asleep yet. Callers must have left their own locked block first, as finish
    // and the posted tasks do, or they would deadlock on the same mutex.
    std::lock_guard lock(mutex_);
    changed_.notify_all();
  }
  std::mutex& mutex() { return mutex_; }
  std::condition_variable& changed() { return changed_; }

  // Runs `task` on the window's thread, from its message loop, as the control runs completions.
  void post(std::function<void()> task) {
    // The task moves to the heap because it has to outlive this call; pumpProc deletes it after
    // running it. Posted messages are taken in order, so tasks run in the order they were posted,
    // and none runs until the window's thread gets back to its message loop.
    PostMessageW(pump_, kRunTask, 0,
                 reinterpret_cast<LPARAM>(new std::function<void()>(std::move(task))));
  }
  void startOnThisThread();

  HRESULT environmentFailure_ = S_OK;
  HRESULT controllerFailure_ = S_OK;
  // The controller's AllowExternalDrop, on unless the backend turned it off.
  std::atomic<bool> externalDrop_{true};
  double rasterizationScale_ = 1.0;
  HWND parent_ = nullptr;
  std::wstring userDataFolder_;
  // Set while a web view exists; the drivers reach it through the window's thread only.
  class FakeCoreWebView* webView_ = nullptr;
  class FakeEnvironment* environment_ = nullptr;
  // A plain pointer that owns nothing, set and cleared by the controller's constructor and
  // destructor. Unlike webView_ it stays set after Close, when the controller's key handlers are
  // gone and a key press simply finds nobody.
  class FakeController* controller_ = nullptr;

 private:
  // Guards the log, the scripts, the messages to the page, the document, the setting failures and
  // the quirks. The drivers also use it for the results they share with their posted tasks, so
  // that changed_ can serve every kind of wait.
  mutable std::mutex mutex_;
  mutable std::condition_variable changed_;
  std::vector<std::string> log_;
  std::vector<std::string> scripts_;
  std::vector<std::string> toPage_;
  std::string document_;
  std::vector<std::pair<std::string, HRESULT>> settingFailures_;
  FetchQuirks quirks_;
  std::atomic<bool> sourceKinds_{true};
  std::atomic<PageLoad> pageLoad_{PageLoad::Paints};
  std::atomic<int> live_{0};
  std::atomic<int> wrongThread_{0};
  std::atomic<int> keptHandlers_{0};
  // Zero until startOnThisThread has run, and no thread has the id zero. A fake used before that
  // would have each of its calls counted as coming from the wrong thread.
  DWORD uiThread_ = 0;
  HWND pump_ = nullptr;
};

State& state() {
  // Created at the first call and shared by everything in this library: the exported accessor, the
  // entry point and all the fakes reach the same object.
  static State instance;
  return instance;
}

LRESULT CALLBACK pumpProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == kRunTask) {
    // Takes ownership, so the task is freed on leaving this block. Its captures go with it, among
    // them counted references to handlers, and they are therefore released on the window's thread
    // like every other call on them.
    std::unique_ptr<std::function<void()>> task(reinterpret_cast<std::function<void()>*>(lParam));
    (*task)();
    return 0;
  }
  return DefWindowProcW(window, message, wParam, lParam);
}

void State::startOnThisThread() {
  // The first calling thread becomes the window's thread for good; later calls change nothing,
  // even from another thread. All creation goes through the entry point, which calls this before
  // it posts anything.
  if (pump_) return;
  uiThread_ = GetCurrentThreadId();
  WNDCLASSW type{};
  type.lpfnWndProc = pumpProc;
  type.hInstance = GetModuleHandleW(nullptr);
  type.lpszClassName = L"MirzuFakeWebViewPump";
  RegisterClassW(&type);
  // A message-only window: it is never shown and gets no broadcasts, but its messages are
  // dispatched by the thread's ordinary message loop. That is what makes completions arrive later,
  // from the loop, and not inside the call that asked for them.
  pump_ = CreateWindowExW(0, type.lpszClassName, L"", 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr,
                          type.hInstance, nullptr);
}

// IUnknown for a fake: counted, and every call checked for its thread.
template <typename Top, typename... Bases>
class Fake : public Top {
 public:
  HRESULT STDMETHODCALLTYPE QueryInterface(REFIID iid, void** object) override {
    state().checkThread();
    if (!object) return E_POINTER;
    // Every accepted interface id is answered with the same Top pointer. This holds because Bases
    // are meant to be the interfaces Top itself derives from in a single chain, whose methods come
    // first in its table. An interface outside that chain must not be listed here; it would need a
    // pointer of its own.
    if (IsEqualIID(iid, Top::iid) || (IsEqualIID(iid, Bases::iid) || ...) ||
        IsEqualIID(iid, IID_IUnknown)) {
      *object = static_cast<Top*>(this);
      AddRef();
      return S_OK;
    }
    *object = nullptr;
    return E_NOINTERFACE;
  }
  ULONG STDMETHODCALLTYPE AddRef() override {
    state().checkThread();
    return ++references_;
  }
  ULONG STDMETHODCALLTYPE Release() override {
    state().checkThread();
    // The decremented value is kept in a local because the object may be gone on the next line.
    // HandlerList::dropAll depends on the returned count being exact.
    const ULONG left = --references_;
    if (left == 0) delete this;
    return left;
  }

 protected:
  // Construction and destruction keep the count behind liveObjects, so a reference the backend
  // forgets to release shows up as a number that does not come back down.
  Fake() { state().objectMade(); }
  virtual ~Fake() { state().objectGone(); }
  // A slot the backend does not declare as used: calling it means the layouts disagree.
  HRESULT unexpected(int slot) {
    state().record("unexpected slot " + std::to_string(slot));
    return E_NOTIMPL;
  }

 private:
  // Starts at one: the creator already holds a reference. Code that uses plain new passes that
  // reference on to the caller, and make adopts it.
  std::atomic<ULONG> references_{1};
};

// The number is the method's place in the interface's function table, where IUnknown takes 0 to 2
// and the interface's own methods begin at 3. The interface's declaration fixes the layout, not
// the order in these classes; override makes the compiler reject a number that the interface does
// not declare as a slot.
#define FAKE_SLOT(n)                             \
  HRESULT STDMETHODCALLTYPE slot##n() override { \
    return unexpected(n);                        \
  }

template <typename T, typename... Args>
ComPtr<T> make(Args&&... args) {
  return ComPtr<T>::adopt(new T(std::forward<Args>(args)...));
}

// Hands the caller a counted reference to `object` through an out parameter.
template <typename Interface, typename T>
HRESULT giveOut(const ComPtr<T>& object, Interface** out) {
  *out = object.get();
  // The caller's reference has to be added here because the ComPtr passed in may be a temporary.
  // For a freshly made FakeHeaders the count goes from 1 to 2, then back to 1 when the temporary
  // dies, and the object lives on in the caller's hands. An empty pointer gives null and still
  // S_OK.
  if (*out) (*out)->AddRef();
  return S_OK;
}

class FakeDeferral;

class FakeResponse final : public Fake<ICoreWebView2WebResourceResponse> {
 public:
  FakeResponse(IStream* content, int status, std::string reason, std::string headers)
      : content_(ComPtr<IStream>::retain(content)),
        status_(status),
        reason_(std::move(reason)),
        headers_(std::move(headers)) {}

  // Copies the response into the test's answer. The stream is read from its current position in
  // pieces of at most 4096 bytes: a body of 10000 bytes arrives as 4096, 4096 and 1808. A short
  // read does not end the loop, only an empty or failed one does. Reading moves the stream on, so
  // this is meant to run once per response.
  void readInto(FakeAnswer& answer) {
    answer.kind = FakeAnswer::Kind::Response;
    answer.status = status_;
    answer.reason = reason_;
    answer.headers = headers_;
    if (!content_) return;
    char buffer[4096];
    ULONG read = 0;
    while (SUCCEEDED(content_->Read(buffer, sizeof buffer, &read)) && read > 0)
      answer.body.append(buffer, read);
  }

 private:
  ComPtr<IStream> content_;
  int status_;
  std::string reason_;
  std::string headers_;
};

// Shared between the thread that waits in State::request and the task on the window's thread, each
// through its own shared_ptr. If the wait times out, a late answer still has somewhere to go. Both
// fields are read and written under the state's mutex.
struct PendingRequest {
  FakeAnswer answer;
  bool done = false;
};

class FakeHeaders final : public Fake<ICoreWebView2HttpRequestHeaders> {
 public:
  explicit FakeHeaders(std::vector<std::pair<std::string, std::string>> headers)
      : headers_(std::move(headers)) {}
  HRESULT STDMETHODCALLTYPE GetHeader(LPCWSTR name, LPWSTR* value) override {
    state().checkThread();
    const std::string wanted = narrow(name);
    for (const auto& [key, text] : headers_) {
      // Header names compare without regard to case, so "content-type" finds "Content-Type". The
      // first match wins when a name occurs twice, and a missing name gives a null value with the
      // not-found error.
      if (CompareStringA(LOCALE_INVARIANT, NORM_IGNORECASE, key.c_str(), -1, wanted.c_str(), -1) ==
          CSTR_EQUAL) {
        *value = taskMemCopy(text);
        return S_OK;
      }
    }
    *value = nullptr;
    return HRESULT_FROM_WIN32(ERROR_NOT_FOUND);
  }

 private:
  std::vector<std::pair<std::string, std::string>> headers_;
};

class FakeResourceRequest final : public Fake<ICoreWebView2WebResourceRequest> {
 public:
  explicit FakeResourceRequest(FakeRequest request) : request_(std::move(request)) {}
  HRESULT STDMETHODCALLTYPE get_Uri(LPWSTR* uri) override {
    state().checkThread();
    *uri = taskMemCopy(request_.url);
    return S_OK;
  }
  FAKE_SLOT(4)
  HRESULT STDMETHODCALLTYPE get_Method(LPWSTR* method) override {
    state().checkThread();
    *method = taskMemCopy(request_.method);
    return S_OK;
  }
  FAKE_SLOT(6)
  HRESULT STDMETHODCALLTYPE get_Content(IStream** content) override {
    state().checkThread();
    // Recorded for each call, also when no stream results, so the log shows that the backend asked
    // for the body and not whether there was one.
    state().record("read body");
    // Like the control: no stream for a request without a body, nor for one it left out.
    *content = request_.body.empty() || request_.contentLeftOut
                   ? nullptr
                   : SHCreateMemStream(reinterpret_cast<const BYTE*>(request_.body.data()),
                                       static_cast<UINT>(request_.body.size()));
    return S_OK;
  }
  FAKE_SLOT(8)
  HRESULT STDMETHODCALLTYPE get_Headers(ICoreWebView2HttpRequestHeaders** headers) override {
    state().checkThread();
    return giveOut(make<FakeHeaders>(request_.headers), headers);
  }

 private:
  FakeRequest request_;
};

// One intercepted request on its way to an answer. The handlers may set a response and may take a
// deferral; without one the request ends in handlersReturned, with one it ends when the deferral
// completes. Either way finish writes the answer into the pending record and wakes the waiting
// test.
class FakeResourceArgs final : public Fake<ICoreWebView2WebResourceRequestedEventArgs> {
 public:
  FakeResourceArgs(FakeRequest request, std::shared_ptr<PendingRequest> pending)
      : request_(make<FakeResourceRequest>(std::move(request))), pending_(std::move(pending)) {}

  HRESULT STDMETHODCALLTYPE get_Request(ICoreWebView2WebResourceRequest** request) override {
    state().checkThread();
    return giveOut(request_, request);
  }
  FAKE_SLOT(4)
  HRESULT STDMETHODCALLTYPE put_Response(ICoreWebView2WebResourceResponse* response) override {
    state().checkThread();
    // After finish the answer has already been copied out, so a response set now is recorded as
    // late and no longer reaches the test.
    if (finished_) state().record("response after the request ended");
    // The downcast relies on the response coming from FakeEnvironment::CreateWebResourceResponse.
    // The reference taken here keeps it alive until a deferred request finishes.
    response_ = ComPtr<FakeResponse>::retain(static_cast<FakeResponse*>(response));
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE GetDeferral(ICoreWebView2Deferral** deferral) override;

  // The handlers have returned: without a deferral the answer is what is set now.
  void handlersReturned() {
    // Once a deferral was taken, the request waits for its Complete, which may already have come
    // from inside a handler. If it never comes, the record is never marked done and the test's
    // wait runs into its timeout.
    if (!deferred_) finish();
  }
  void finish() {
    // An answer is written once; a second call leaves the first one untouched.
    if (finished_) return;
    finished_ = true;
    {
      // The mutex stays held while the response body is read, so that the answer and its done flag
      // appear to the waiting thread together. Nothing called in this block may record or notify,
      // since both take the same mutex.
      std::lock_guard lock(state().mutex());
      pending_->answer.deferred = deferred_;
      if (response_) {
        response_->readInto(pending_->answer);
      } else {
        pending_->answer.kind = FakeAnswer::Kind::ToNetwork;
      }
      pending_->done = true;
    }
    state().notify();
  }

 private:
  ComPtr<FakeResourceRequest> request_;
  ComPtr<FakeResponse> response_;
  std::shared_ptr<PendingRequest> pending_;
  bool deferred_ = false;
  bool finished_ = false;
};

class FakeDeferral final : public Fake<ICoreWebView2Deferral> {
 public:
  // The reference to the arguments is what lets a request outlive the web view's call that started
  // it: that call drops its own reference on return, and the deferral may complete much later from
  // the message loop.
  explicit FakeDeferral(FakeResourceArgs* args) : args_(ComPtr<FakeResourceArgs>::retain(args)) {}
  HRESULT STDMETHODCALLTYPE Complete() override {
    state().checkThread();
    // An empty pointer marks a deferral that has been completed. Letting go of the arguments after
    // finish also frees them as soon as nobody else holds them.
    if (!args_) {
      state().record("deferral completed twice");
      return E_UNEXPECTED;
    }
    args_->finish();
    args_.reset();
    return S_OK;
  }

 private:
  ComPtr<FakeResourceArgs> args_;
};

HRESULT STDMETHODCALLTYPE FakeResourceArgs::GetDeferral(ICoreWebView2Deferral** deferral) {
  state().checkThread();
  // Set before the handler returns, so handlersReturned knows to leave the request open. The new
  // deferral's initial reference belongs to the caller, hence no AddRef here.
  deferred_ = true;
  *deferral = new FakeDeferral(this);
  return S_OK;
}

class FakeMessageArgs final : public Fake<ICoreWebView2WebMessageReceivedEventArgs> {
 public:
  FakeMessageArgs(std::string source, std::string json)
      : source_(std::move(source)), json_(std::move(json)) {}
  HRESULT STDMETHODCALLTYPE get_Source(LPWSTR* source) override {
    state().checkThread();
    *source = taskMemCopy(source_);
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE get_WebMessageAsJson(LPWSTR* json) override {
    state().checkThread();
    *json = taskMemCopy(json_);
    return S_OK;
  }

 private:
  std::string source_;
  std::string json_;
};

class FakeLoadedArgs final : public Fake<ICoreWebView2NavigationCompletedEventArgs> {
 public:
  explicit FakeLoadedArgs(bool succeeded) : succeeded_(succeeded) {}
  HRESULT STDMETHODCALLTYPE get_IsSuccess(BOOL* succeeded) override {
    state().checkThread();
    *succeeded = succeeded_ ? TRUE : FALSE;
    return S_OK;
  }

 private:
  bool succeeded_;
};

// Overrides nothing, so handlers learn from it just that the event occurred.
class FakeProcessArgs final : public Fake<ICoreWebView2ProcessFailedEventArgs> {};
class FakeNavigationArgs final : public Fake<ICoreWebView2NavigationStartingEventArgs> {
 public:
  explicit FakeNavigationArgs(std::string uri) : uri_(std::move(uri)) {}
  HRESULT STDMETHODCALLTYPE get_Uri(LPWSTR* uri) override {
    state().checkThread();
    *uri = taskMemCopy(uri_);
    return S_OK;
  }
  FAKE_SLOT(4)
  FAKE_SLOT(5)
  FAKE_SLOT(6)
  FAKE_SLOT(7)
  HRESULT STDMETHODCALLTYPE put_Cancel(BOOL cancel) override {
    state().checkThread();
    // With several handlers the last one to call this decides, since each call overwrites the
    // flag. Until then the navigation goes ahead.
    cancelled_ = cancel != FALSE;
    return S_OK;
  }
  bool cancelled() const { return cancelled_; }

 private:
  std::string uri_;
  bool cancelled_ = false;
};

class FakeNewWindowArgs final : public Fake<ICoreWebView2NewWindowRequestedEventArgs> {
 public:
  FAKE_SLOT(3)
  FAKE_SLOT(4)
  FAKE_SLOT(5)
  HRESULT STDMETHODCALLTYPE put_Handled(BOOL handled) override {
    state().checkThread();
    handled_ = handled != FALSE;
    return S_OK;
  }
  bool handled() const { return handled_; }

 private:
  bool handled_ = false;
};

// Turns each setting the backend makes into a log line such as "setting script 1" and answers with
// the result preset for that name. Context menus are also remembered, because secondaryPress acts
// on them.
class FakeSettings final
    : public Fake<ICoreWebView2Settings3, ICoreWebView2Settings2, ICoreWebView2Settings> {
 public:
  FAKE_SLOT(3)
  HRESULT STDMETHODCALLTYPE put_IsScriptEnabled(BOOL on) override { return set("script", on); }
  FAKE_SLOT(5)
  HRESULT STDMETHODCALLTYPE put_IsWebMessageEnabled(BOOL on) override {
    return set("web-message", on);
  }
  FAKE_SLOT(7)
  FAKE_SLOT(8)
  FAKE_SLOT(9)
  HRESULT STDMETHODCALLTYPE put_IsStatusBarEnabled(BOOL on) override {
    return set("status-bar", on);
  }
  FAKE_SLOT(11)
  HRESULT STDMETHODCALLTYPE put_AreDevToolsEnabled(BOOL on) override {
    return set("dev-tools", on);
  }
  FAKE_SLOT(13)
  HRESULT STDMETHODCALLTYPE put_AreDefaultContextMenusEnabled(BOOL on) override {
    contextMenus_ = on != FALSE;
    return set("context-menu", on);
  }
  FAKE_SLOT(15)
  FAKE_SLOT(16)
  FAKE_SLOT(17)
  HRESULT STDMETHODCALLTYPE put_IsZoomControlEnabled(BOOL on) override { return set("zoom", on); }
  FAKE_SLOT(19)
  FAKE_SLOT(20)
  FAKE_SLOT(21)
  HRESULT STDMETHODCALLTYPE put_UserAgent(LPCWSTR agent) override {
    state().checkThread();
    state().record("setting user-agent " + narrow(agent));
    return state().settingResult("user-agent");
  }
  FAKE_SLOT(23)
  HRESULT STDMETHODCALLTYPE put_AreBrowserAcceleratorKeysEnabled(BOOL on) override {
    return set("browser-keys", on);
  }
  // The control's default until the backend says otherwise.
  bool contextMenus() const { return contextMenus_; }

 private:
  bool contextMenus_ = true;
  // The line is recorded before the result is looked up, so a setting that is told to fail still
  // appears in the log. The name serves both the log and failSetting, and the two have to agree
  // letter for letter.
  HRESULT set(const char* name, BOOL on) {
    state().checkThread();
    state().record(std::string("setting ") + name + " " + (on ? "1" : "0"));
    return state().settingResult(name);
  }
};

template <typename Handler>
struct HandlerList {
  std::vector<std::pair<std::int64_t, ComPtr<Handler>>> entries;

  void add(Handler* handler, EventToken* token, std::int64_t& next) {
    // The counter is raised before use, so tokens start at 1 and a zero token matches no entry.
    // The web view passes one counter to all its lists, which keeps its tokens distinct across
    // event kinds.
    token->value = ++next;
    entries.emplace_back(token->value, ComPtr<Handler>::retain(handler));
  }
  void remove(EventToken token) {
    // A token that is unknown or already removed changes nothing. Erasing the entry gives up the
    // list's reference to the handler.
    std::erase_if(entries, [&](const auto& entry) { return entry.first == token.value; });
  }
  // At the controller's close the control lets go of every handler. If the backend still held
  // one then, it would keep it past the window's end.
  void dropAll() {
    for (auto& [token, handler] : entries) {
      Handler* raw = handler.get();
      // The extra reference keeps the handler alive while the list's own is given up, so that the
      // final Release can report what is left. Held by the list alone, the count goes 1, 2, 1, 0.
      // If somebody else holds one too, it goes 2, 3, 2, 1, and the handler counts as kept.
      raw->AddRef();
      handler.reset();
      if (raw->Release() != 0) state().handlerKept();
    }
    entries.clear();
  }
};

// The page side of the fake. The backend registers handlers, filters and scripts through the
// interface; the State drivers then call the plain methods further down to raise events as a page
// or user would. Those methods run on the window's thread and call the handlers directly, in the
// order they were registered.
class FakeCoreWebView final : public Fake<ICoreWebView2_22, ICoreWebView2> {
 public:
  FakeCoreWebView() : settings_(make<FakeSettings>()) {}

  HRESULT STDMETHODCALLTYPE QueryInterface(REFIID iid, void** object) override {
    // An older runtime knows nothing of request sources.
    if (IsEqualIID(iid, ICoreWebView2_22::iid) && !state().sourceKindsOffered()) {
      state().checkThread();
      if (object) *object = nullptr;
      return E_NOINTERFACE;
    }
    return Fake::QueryInterface(iid, object);
  }

  HRESULT STDMETHODCALLTYPE get_Settings(ICoreWebView2Settings** settings) override {
    state().checkThread();
    return giveOut(settings_, settings);
  }
  HRESULT STDMETHODCALLTYPE get_Source(LPWSTR* uri) override {
    state().checkThread();
    *uri = taskMemCopy(state().document());
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE Navigate(LPCWSTR uri) override {
    state().checkThread();
    // A cancelled navigation still returns S_OK and posts nothing, so no completion event follows
    // it. With PageLoad::Waits the document has changed but the completion is left to the test,
    // through completeNavigation.
    const std::string address = narrow(uri);
    state().record("navigate " + address);
    // The control asks the handlers at once here; it would from the loop, a moment later.
    if (!startNavigation(address)) return S_OK;
    const PageLoad load = state().pageLoad();
    if (load == PageLoad::Waits) return S_OK;
    // The page loads, from the loop; its first-frame script, where there is one, reports.
    bool reports = false;
    // The scripts are looked at now and not in the posted task, so a script added after this call
    // has no effect on this load.
    for (const auto& script : state().scripts())
      reports = reports || script.find("mirzu-first-frame") != std::string::npos;
    reports = reports && load == PageLoad::Paints;
    state().post([address, reports] {
      // The controller may have been closed between the posting and the running of this task. The
      // pointer is checked again before the message because a completion handler may close it as
      // well.
      if (!state().webView_) return;
      state().webView_->navigationCompleted(true);
      if (reports && state().webView_) state().webView_->message(address, "\"mirzu-first-frame\"");
    });
    return S_OK;
  }
  FAKE_SLOT(6)
  HRESULT STDMETHODCALLTYPE add_NavigationStarting(
      ICoreWebView2NavigationStartingEventHandler* handler, EventToken* token) override {
    return listen(navigations_, "navigations", handler, token);
  }
  HRESULT STDMETHODCALLTYPE remove_NavigationStarting(EventToken token) override {
    return unlisten(navigations_, token);
  }
  FAKE_SLOT(9)
  FAKE_SLOT(10)
  FAKE_SLOT(11)
  FAKE_SLOT(12)
  FAKE_SLOT(13)
  FAKE_SLOT(14)
  HRESULT STDMETHODCALLTYPE add_NavigationCompleted(
      ICoreWebView2NavigationCompletedEventHandler* handler, EventToken* token) override {
    return listen(loads_, "loads", handler, token);
  }
  HRESULT STDMETHODCALLTYPE remove_NavigationCompleted(EventToken token) override {
    return unlisten(loads_, token);
  }
  FAKE_SLOT(17)
  FAKE_SLOT(18)
  FAKE_SLOT(19)
  FAKE_SLOT(20)
  FAKE_SLOT(21)
  FAKE_SLOT(22)
  FAKE_SLOT(23)
  FAKE_SLOT(24)
  HRESULT STDMETHODCALLTYPE add_ProcessFailed(ICoreWebView2ProcessFailedEventHandler* handler,
                                              EventToken* token) override {
    return listen(processes_, "processes", handler, token);
  }
  HRESULT STDMETHODCALLTYPE remove_ProcessFailed(EventToken token) override {
    return unlisten(processes_, token);
  }
  HRESULT STDMETHODCALLTYPE AddScriptToExecuteOnDocumentCreated(
      LPCWSTR script,
      ICoreWebView2AddScriptToExecuteOnDocumentCreatedCompletedHandler* done) override {
    state().checkThread();
    // The same number goes into both log lines, so a test can pair "add script 1" with the later
    // "script ready 1". The second line is written from the loop just before the handler is
    // called.
    const int number = ++scripts_;
    state().addScript(narrow(script));
    state().record("add script " + std::to_string(number));
    // The posted task outlives this call, and the backend's pointer is good only while somebody
    // holds a reference, so the task carries one of its own. A null handler is accepted and
    // skipped.
    auto handler =
        ComPtr<ICoreWebView2AddScriptToExecuteOnDocumentCreatedCompletedHandler>::retain(done);
    // The control confirms later, from the message loop.
    state().post([handler, number] {
      state().record("script ready " + std::to_string(number));
      if (handler) handler->Invoke(S_OK, L"script");
    });
    return S_OK;
  }
  FAKE_SLOT(28)
  HRESULT STDMETHODCALLTYPE
  ExecuteScript(LPCWSTR script, ICoreWebView2ExecuteScriptCompletedHandler* handler) override {
    state().checkThread();
    // The backend never waits for a script's result.
    if (handler) return unexpected(29);
    state().record("execute " + narrow(script));
    return S_OK;
  }
  FAKE_SLOT(30)
  FAKE_SLOT(31)
  HRESULT STDMETHODCALLTYPE PostWebMessageAsJson(LPCWSTR json) override {
    state().checkThread();
    // Kept apart from the log: a test reads these through messagesToPage, and waitFor does not see
    // them.
    state().addMessageToPage(narrow(json));
    return S_OK;
  }
  FAKE_SLOT(33)
  HRESULT STDMETHODCALLTYPE add_WebMessageReceived(
      ICoreWebView2WebMessageReceivedEventHandler* handler, EventToken* token) override {
    return listen(messages_, "messages", handler, token);
  }
  HRESULT STDMETHODCALLTYPE remove_WebMessageReceived(EventToken token) override {
    return unlisten(messages_, token);
  }
  FAKE_SLOT(36)
  FAKE_SLOT(37)
  FAKE_SLOT(38)
  FAKE_SLOT(39)
  FAKE_SLOT(40)
  FAKE_SLOT(41)
  FAKE_SLOT(42)
  FAKE_SLOT(43)
  HRESULT STDMETHODCALLTYPE add_NewWindowRequested(
      ICoreWebView2NewWindowRequestedEventHandler* handler, EventToken* token) override {
    return listen(newWindows_, "new windows", handler, token);
  }
  HRESULT STDMETHODCALLTYPE remove_NewWindowRequested(EventToken token) override {
    return unlisten(newWindows_, token);
  }
  FAKE_SLOT(46)
  FAKE_SLOT(47)
  FAKE_SLOT(48)
  FAKE_SLOT(49)
  FAKE_SLOT(50)
  FAKE_SLOT(51)
  FAKE_SLOT(52)
  FAKE_SLOT(53)
  FAKE_SLOT(54)
  HRESULT STDMETHODCALLTYPE add_WebResourceRequested(
      ICoreWebView2WebResourceRequestedEventHandler* handler, EventToken* token) override {
    return listen(resources_, "resources", handler, token);
  }
  HRESULT STDMETHODCALLTYPE remove_WebResourceRequested(EventToken token) override {
    return unlisten(resources_, token);
  }
  HRESULT STDMETHODCALLTYPE AddWebResourceRequestedFilter(LPCWSTR uri,
                                                          ResourceContext context) override {
    state().checkThread();
    const std::string pattern = narrow(uri);
    state().record("filter " + pattern + " " + std::to_string(static_cast<int>(context)));
    // Patterns add up and stay for the life of the web view. The resource context is written to
    // the log but plays no part in matching; request looks at the address alone.
    filters_.push_back(pattern);
    return S_OK;
  }
  FAKE_SLOT(58)
  FAKE_SLOT(59)
  FAKE_SLOT(60)
  FAKE_SLOT(61)
  FAKE_SLOT(62)
  FAKE_SLOT(63)
  FAKE_SLOT(64)
  FAKE_SLOT(65)
  FAKE_SLOT(66)
  FAKE_SLOT(67)
  FAKE_SLOT(68)
  FAKE_SLOT(69)
  FAKE_SLOT(70)
  FAKE_SLOT(71)
  FAKE_SLOT(72)
  FAKE_SLOT(73)
  FAKE_SLOT(74)
  FAKE_SLOT(75)
  FAKE_SLOT(76)
  FAKE_SLOT(77)
  FAKE_SLOT(78)
  FAKE_SLOT(79)
  FAKE_SLOT(80)
  FAKE_SLOT(81)
  FAKE_SLOT(82)
  FAKE_SLOT(83)
  FAKE_SLOT(84)
  FAKE_SLOT(85)
  FAKE_SLOT(86)
  FAKE_SLOT(87)
  FAKE_SLOT(88)
  FAKE_SLOT(89)
  FAKE_SLOT(90)
  FAKE_SLOT(91)
  FAKE_SLOT(92)
  FAKE_SLOT(93)
  FAKE_SLOT(94)
  FAKE_SLOT(95)
  FAKE_SLOT(96)
  FAKE_SLOT(97)
  FAKE_SLOT(98)
  FAKE_SLOT(99)
  FAKE_SLOT(100)
  FAKE_SLOT(101)
  FAKE_SLOT(102)
  FAKE_SLOT(103)
  FAKE_SLOT(104)
  FAKE_SLOT(105)
  FAKE_SLOT(106)
  FAKE_SLOT(107)
  FAKE_SLOT(108)
  FAKE_SLOT(109)
  FAKE_SLOT(110)
  FAKE_SLOT(111)
  FAKE_SLOT(112)
  FAKE_SLOT(113)
  FAKE_SLOT(114)
  FAKE_SLOT(115)
  FAKE_SLOT(116)
  FAKE_SLOT(117)
  FAKE_SLOT(118)
  FAKE_SLOT(119)
  FAKE_SLOT(120)
  FAKE_SLOT(121)
  FAKE_SLOT(122)
  HRESULT STDMETHODCALLTYPE AddWebResourceRequestedFilterWithRequestSourceKinds(
      LPCWSTR uri, ResourceContext context, RequestSourceKinds kinds) override {
    state().checkThread();
    if (!state().sourceKindsOffered()) return unexpected(123);
    const std::string pattern = narrow(uri);
    // An unsigned of 32 bits prints as at most eight hex digits, for instance "ffffffff", so it
    // fits here with its terminator.
    char hex[16];
    std::snprintf(hex, sizeof hex, "%x", static_cast<unsigned>(kinds));
    state().record("filter " + pattern + " " + std::to_string(static_cast<int>(context)) +
                   " kinds " + hex);
    filters_.push_back(pattern);
    return S_OK;
  }

  // --- driven by the test, on the window's thread ---
  template <typename Handler>
  HRESULT listen(HandlerList<Handler>& list, const char* what, Handler* handler,
                 EventToken* token) {
    state().checkThread();
    state().record(std::string("listen ") + what);
    // Fills in the token that unlisten later needs. Registering shows in the log as "listen" plus
    // the kind, while removing leaves no line.
    list.add(handler, token, tokens_);
    return S_OK;
  }
  template <typename Handler>
  HRESULT unlisten(HandlerList<Handler>& list, EventToken token) {
    state().checkThread();
    list.remove(token);
    return S_OK;
  }

  void request(const FakeRequest& request, std::shared_ptr<PendingRequest> pending) {
    bool matched = false;
    for (const auto& pattern : filters_) matched = matched || matchesFilter(pattern, request.url);
    // A request reaches the backend only when a filter matches and a handler is registered. If
    // either is missing it is answered as NoHandler straight away, so the test does not have to
    // sit out its timeout.
    if (!matched || resources_.entries.empty()) {
      {
        std::lock_guard lock(state().mutex());
        pending->answer.kind = FakeAnswer::Kind::NoHandler;
        pending->done = true;
      }
      state().notify();
      return;
    }
    auto args = make<FakeResourceArgs>(request, pending);
    // Each entry is copied, so the loop holds its own reference to the handler during the call.
    // All handlers see the same arguments, and a later response replaces an earlier one, since the
    // answer is not settled until every handler has returned.
    for (auto entry : resources_.entries) entry.second->Invoke(this, args.get());
    args->handlersReturned();
  }
  void message(const std::string& source, const std::string& json) {
    auto args = make<FakeMessageArgs>(source, json);
    for (auto entry : messages_.entries) entry.second->Invoke(this, args.get());
  }
  void navigationCompleted(bool succeeded) {
    auto args = make<FakeLoadedArgs>(succeeded);
    for (auto entry : loads_.entries) entry.second->Invoke(this, args.get());
  }
  void processFailed() {
    auto args = make<FakeProcessArgs>();
    for (auto entry : processes_.entries) entry.second->Invoke(this, args.get());
  }
  // A top-level navigation: the handlers may cancel it, else the document is `url`.
  bool startNavigation(const std::string& url) {
    auto args = make<FakeNavigationArgs>(url);
    for (auto entry : navigations_.entries) entry.second->Invoke(this, args.get());
    if (args->cancelled()) {
      state().record("navigation cancelled " + url);
      return false;
    }
    // The document is stored before the line is recorded, so a test that waits for "document" and
    // then calls fetch has the new page's origin. After a cancelled navigation the old document
    // stays in place.
    state().setDocument(url);
    state().record("document " + url);
    return true;
  }
  bool drop(const std::string& url) {
    // False means that the page did not change, either because drops are turned off or because a
    // handler cancelled the navigation. The log tells the two apart: "drop ignored" against
    // "navigation cancelled".
    if (!state().externalDrop_) {
      state().record("drop ignored");
      return false;
    }
    return startNavigation(url);
  }
  bool secondaryPress() {
    // With menus turned off nothing is recorded, so the absence of a line is the sign of a
    // suppressed menu.
    if (!settings_->contextMenus()) return false;
    state().record("context menu shown");
    return true;
  }
  bool opensWindow(const std::string& url) {
    auto args = make<FakeNewWindowArgs>();
    for (auto entry : newWindows_.entries) entry.second->Invoke(this, args.get());
    // A handler that marks the request as handled keeps the window from opening, and the result is
    // then false with no line in the log.
    if (args->handled()) return false;
    state().record("window opened " + url);
    return true;
  }
  void close() {
    resources_.dropAll();
    messages_.dropAll();
    newWindows_.dropAll();
    navigations_.dropAll();
    loads_.dropAll();
    processes_.dropAll();
  }

 private:
  ComPtr<FakeSettings> settings_;
  HandlerList<ICoreWebView2WebResourceRequestedEventHandler> resources_;
  HandlerList<ICoreWebView2WebMessageReceivedEventHandler> messages_;
  HandlerList<ICoreWebView2NavigationCompletedEventHandler> loads_;
  HandlerList<ICoreWebView2NewWindowRequestedEventHandler> newWindows_;
  HandlerList<ICoreWebView2ProcessFailedEventHandler> processes_;
  HandlerList<ICoreWebView2NavigationStartingEventHandler> navigations_;
  std::vector<std::string> filters_;
  std::int64_t tokens_ = 0;
  int scripts_ = 0;
};

// Owns the web view and makes it reachable for the drivers for as long as it lives or until it is
// closed. The backend gets it from the environment's completion and the web view from
// get_CoreWebView2; the key handlers are kept here and not in the web view.
class FakeController final : public Fake<ICoreWebView2Controller4, ICoreWebView2Controller3,
                                         ICoreWebView2Controller2, ICoreWebView2Controller> {
 public:
  FakeController() : webView_(make<FakeCoreWebView>()) {
    state().webView_ = webView_.get();
    state().controller_ = this;
  }
  ~FakeController() override {
    // A newer controller may have put its own pointers there in the meantime. The comparison makes
    // sure that the end of the old one does not cut the drivers off from the new one.
    if (state().webView_ == webView_.get()) state().webView_ = nullptr;
    if (state().controller_ == this) state().controller_ = nullptr;
  }

  FAKE_SLOT(3)
  HRESULT STDMETHODCALLTYPE put_IsVisible(BOOL visible) override {
    state().checkThread();
    state().record(std::string("visible ") + (visible ? "1" : "0"));
    return S_OK;
  }
  FAKE_SLOT(5)
  HRESULT STDMETHODCALLTYPE put_Bounds(RECT bounds) override {
    state().checkThread();
    state().record("bounds " + std::to_string(bounds.left) + "," + std::to_string(bounds.top) +
                   "," + std::to_string(bounds.right) + "," + std::to_string(bounds.bottom));
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE get_ZoomFactor(double* factor) override {
    state().checkThread();
    *factor = zoom_;
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE put_ZoomFactor(double factor) override {
    state().checkThread();
    zoom_ = factor;
    char text[32];
    // Two decimals are logged, so a factor of 1.25 reads "zoom 1.25" and 1 reads "zoom 1.00".
    // get_ZoomFactor gives back the unrounded value.
    std::snprintf(text, sizeof text, "zoom %.2f", factor);
    state().record(text);
    return S_OK;
  }
  FAKE_SLOT(9)
  FAKE_SLOT(10)
  FAKE_SLOT(11)
  HRESULT STDMETHODCALLTYPE MoveFocus(MoveFocusReason) override {
    state().checkThread();
    state().record("focus");
    return S_OK;
  }
  FAKE_SLOT(13)
  FAKE_SLOT(14)
  FAKE_SLOT(15)
  FAKE_SLOT(16)
  FAKE_SLOT(17)
  FAKE_SLOT(18)
  HRESULT STDMETHODCALLTYPE add_AcceleratorKeyPressed(
      ICoreWebView2AcceleratorKeyPressedEventHandler* handler, EventToken* token) override {
    state().checkThread();
    state().record("listen keys");
    keys_.add(handler, token, tokens_);
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE remove_AcceleratorKeyPressed(EventToken token) override {
    state().checkThread();
    keys_.remove(token);
    return S_OK;
  }
  FAKE_SLOT(21)
  FAKE_SLOT(22)
  HRESULT STDMETHODCALLTYPE NotifyParentWindowPositionChanged() override {
    state().checkThread();
    state().record("parent moved");
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE Close() override {
    state().checkThread();
    state().record("close");
    // Cleared before the handlers are dropped, so tasks that are still queued find no web view and
    // raise no events after the close. The web view object itself stays with the controller until
    // that is destroyed.
    if (state().webView_ == webView_.get()) state().webView_ = nullptr;
    webView_->close();
    keys_.dropAll();
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE get_CoreWebView2(ICoreWebView2** webView) override {
    state().checkThread();
    return giveOut(webView_, webView);
  }
  FAKE_SLOT(26)
  HRESULT STDMETHODCALLTYPE put_DefaultBackgroundColor(Color colour) override {
    state().checkThread();
    state().record("background " + std::to_string(colour.r) + "," + std::to_string(colour.g) + "," +
                   std::to_string(colour.b) + "," + std::to_string(colour.a));
    return state().settingResult("background");
  }
  HRESULT STDMETHODCALLTYPE get_RasterizationScale(double* scale) override {
    state().checkThread();
    if (!scale) return E_POINTER;
    *scale = state().rasterizationScale_;
    return S_OK;
  }
  FAKE_SLOT(29)
  FAKE_SLOT(30)
  FAKE_SLOT(31)
  FAKE_SLOT(32)
  FAKE_SLOT(33)
  FAKE_SLOT(34)
  FAKE_SLOT(35)
  FAKE_SLOT(36)
  HRESULT STDMETHODCALLTYPE put_AllowExternalDrop(BOOL allow) override {
    state().checkThread();
    state().externalDrop_ = allow != FALSE;
    state().record(std::string("setting external-drop ") + (allow ? "1" : "0"));
    return state().settingResult("external-drop");
  }

  // A key pressed in the page, with or without Ctrl held; true when a handler took it.
  bool pressKey(unsigned virtualKey, bool control);

 private:
  ComPtr<FakeCoreWebView> webView_;
  HandlerList<ICoreWebView2AcceleratorKeyPressedEventHandler> keys_;
  std::int64_t tokens_ = 0;
  double zoom_ = 1.0;
};

// One key press as the handlers see it: the kind is fixed to key down and the key code is the one
// the test gave. The answer is read back through handled once all handlers have run.
class FakeKeyArgs final : public Fake<ICoreWebView2AcceleratorKeyPressedEventArgs> {
 public:
  explicit FakeKeyArgs(unsigned key) : key_(key) {}
  HRESULT STDMETHODCALLTYPE get_KeyEventKind(KeyEventKind* kind) override {
    state().checkThread();
    *kind = KeyEventKind::KeyDown;
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE get_VirtualKey(UINT* key) override {
    state().checkThread();
    *key = key_;
    return S_OK;
  }
  FAKE_SLOT(5)
  FAKE_SLOT(6)
  FAKE_SLOT(7)
  HRESULT STDMETHODCALLTYPE put_Handled(BOOL handled) override {
    state().checkThread();
    handled_ = handled != FALSE;
    return S_OK;
  }
  bool handled() const { return handled_; }

 private:
  unsigned key_;
  bool handled_ = false;
};

bool FakeController::pressKey(unsigned virtualKey, bool control) {
  // The thread's own key state, as the control's event finds it while the key is down.
  BYTE keys[256]{};
  // The real state is saved in full and put back after the handlers ran, so a simulated Ctrl does
  // not leak into later input. Both calls concern the calling thread's key state, which is one
  // reason this has to run on the window's thread.
  GetKeyboardState(keys);
  BYTE held[256];
  std::copy(std::begin(keys), std::end(keys), std::begin(held));
  // The high bit, 0x80, marks a key as down. The general and the left Ctrl entries are set
  // together, so a handler may ask for either; without Ctrl both are cleared, whatever the saved
  // state said.
  held[VK_CONTROL] = held[VK_LCONTROL] = control ? 0x80 : 0;
  SetKeyboardState(held);
  auto args = make<FakeKeyArgs>(virtualKey);
  for (auto entry : keys_.entries) entry.second->Invoke(this, args.get());
  SetKeyboardState(keys);
  return args->handled();
}

std::optional<bool> State::pressKey(unsigned virtualKey, bool control, DWORD timeoutMs) {
  // Held by the task as well as this function, because the task may run after the wait has given
  // up and would otherwise write into a dead local.
  auto result = std::make_shared<std::optional<bool>>();
  post([result, virtualKey, control] {
    // Without a controller the key counts as not handled and the result is false. An empty result
    // therefore means that the window's thread did not run the task in time.
    const bool handled = state().controller_ && state().controller_->pressKey(virtualKey, control);
    {
      std::lock_guard lock(state().mutex());
      *result = handled;
    }
    state().notify();
  });
  // Must not be called on the window's own thread: the wait would block the very loop that has to
  // run the task, and the result would be empty once the timeout is over.
  std::unique_lock lock(mutex_);
  changed_.wait_for(lock, std::chrono::milliseconds(timeoutMs),
                    [&] { return result->has_value(); });
  return *result;
}

class FakeEnvironment final : public Fake<ICoreWebView2Environment> {
 public:
  HRESULT STDMETHODCALLTYPE CreateCoreWebView2Controller(
      HWND parent, ICoreWebView2CreateCoreWebView2ControllerCompletedHandler* done) override {
    state().checkThread();
    state().record("create controller");
    state().parent_ = parent;
    auto handler = ComPtr<ICoreWebView2CreateCoreWebView2ControllerCompletedHandler>::retain(done);
    // Read when the call is made, so a test that changes the preset afterwards does not affect a
    // creation already under way. The call itself still returns S_OK; the failure reaches the
    // backend through its handler.
    const HRESULT failure = state().controllerFailure_;
    state().post([handler, failure] {
      if (FAILED(failure)) {
        handler->Invoke(failure, nullptr);
        return;
      }
      // The reference held here ends with the task. If the handler does not take one of its own,
      // the controller is destroyed right after the call and its web view is out of the drivers'
      // reach again.
      auto controller = make<FakeController>();
      handler->Invoke(S_OK, controller.get());
    });
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE
  CreateWebResourceResponse(IStream* content, int status, LPCWSTR reason, LPCWSTR headers,
                            ICoreWebView2WebResourceResponse** response) override {
    state().checkThread();
    *response = new FakeResponse(content, status, narrow(reason), narrow(headers));
    return S_OK;
  }
};

FakeAnswer State::request(const FakeRequest& request, DWORD timeoutMs) {
  auto pending = std::make_shared<PendingRequest>();
  post([request, pending] {
    // Before the controller exists or after its close there is nobody to ask, so the request is
    // answered as NoHandler at once.
    if (state().webView_) {
      state().webView_->request(request, pending);
      return;
    }
    {
      std::lock_guard lock(state().mutex());
      pending->answer.kind = FakeAnswer::Kind::NoHandler;
      pending->done = true;
    }
    state().notify();
  });
  std::unique_lock lock(mutex_);
  changed_.wait_for(lock, std::chrono::milliseconds(timeoutMs), [&] { return pending->done; });
  // The wait ends with the lock held again, so the answer is copied while no late task can write
  // to it. After a timeout the caller gets a default answer.
  return pending->done ? pending->answer : FakeAnswer{};
}

// The origin of an absolute address: its scheme, host and port.
std::string originOf(const std::string& url) {
  const std::size_t scheme = url.find("://");
  if (scheme == std::string::npos) return url;
  return url.substr(0, url.find_first_of("/?#", scheme + 3));
}

// Whether an answer's headers let the document at `origin` read it.
bool allows(const std::string& headers, const std::string& origin) {
  // A plain text search: the header has to be written in exactly this case with one space after
  // the colon. A response that allows every origin with a star does not pass.
  return headers.find("Access-Control-Allow-Origin: " + origin) != std::string::npos;
}

// Plays the engine's part around a page's request. It stamps the origin of the current document,
// asks first with a preflight when the target lies elsewhere, and withholds an answer the page may
// not read. A same-origin request skips the preflight and the header check. The document has to be
// set beforehand, as it decides which case applies.
FakeAnswer State::fetch(FakeRequest request, DWORD timeoutMs) {
  FetchQuirks quirks;
  {
    // The quirks are copied and the lock is given up at once, because document, record and request
    // below take the same mutex.
    std::lock_guard lock(mutex_);
    quirks = quirks_;
  }
  const std::string page = originOf(document());
  const bool crossOrigin = originOf(request.url) != page;
  // The engine stamps the sender; the page never does. A runtime may leave it out.
  std::erase_if(request.headers, [](const auto& header) { return header.first == "Origin"; });
  if (!quirks.originLeftOut) request.headers.emplace_back("Origin", page);
  if (quirks.bodyLeftOut) request.contentLeftOut = true;
  if (crossOrigin) {
    // The bridge's key header is no simple header: the engine asks first.
    if (quirks.preflightHangs) {
      record("preflight hangs");
      FakeAnswer hung;
      hung.kind = FakeAnswer::Kind::Hung;
      return hung;
    }
    record("preflight");
    // The preflight carries the origin even when the quirks leave it out of the real request. It
    // passes with any status from 200 to 299, since 204 / 100 is 2, and with a header naming the
    // page's origin. It has the full timeout to itself, so a cross-origin fetch can take up to
    // twice timeoutMs.
    const FakeAnswer preflight = this->request(
        FakeRequest{"OPTIONS", request.url, {{"Origin", page}}, "", false}, timeoutMs);
    if (preflight.kind != FakeAnswer::Kind::Response || preflight.status / 100 != 2 ||
        !allows(preflight.headers, page)) {
      FakeAnswer blocked;
      blocked.kind = FakeAnswer::Kind::Blocked;
      return blocked;
    }
  }
  FakeAnswer answer = this->request(request, timeoutMs);
  // The backend has already handled the request by now; what is blocked is just the page's view of
  // the answer. Results that are not a response pass through unchanged.
  if (crossOrigin && answer.kind == FakeAnswer::Kind::Response && !allows(answer.headers, page)) {
    answer = FakeAnswer{};
    answer.kind = FakeAnswer::Kind::Blocked;
  }
  return answer;
}

void State::completeNavigation(bool succeeded) {
  // Posts and returns without waiting. A test that needs the effect has to wait for what the
  // backend does next, for instance with waitFor. Without a web view the task does nothing.
  post([succeeded] {
    if (state().webView_) state().webView_->navigationCompleted(succeeded);
  });
}

void State::loseProcess() {
  post([] {
    if (state().webView_) state().webView_->processFailed();
  });
}

void State::postMessage(const std::string& source, const std::string& json) {
  post([source, json] {
    if (state().webView_) state().webView_->message(source, json);
  });
}

std::optional<bool> State::onWindowThread(std::function<bool(FakeCoreWebView&)> act,
                                          DWORD timeoutMs) {
  // Two fields, because an empty went can be a finished result: with no web view the task still
  // sets done, and the caller gets its empty answer immediately and not after the whole timeout.
  struct Outcome {
    bool done = false;
    std::optional<bool> went;
  };
  auto outcome = std::make_shared<Outcome>();
  post([act = std::move(act), outcome] {
    std::optional<bool> went;
    // The action runs before the lock is taken. It records lines and changes the document, both of
    // which need the mutex.
    if (state().webView_) went = act(*state().webView_);
    {
      std::lock_guard lock(state().mutex());
      outcome->went = went;
      outcome->done = true;
    }
    state().notify();
  });
  std::unique_lock lock(mutex_);
  changed_.wait_for(lock, std::chrono::milliseconds(timeoutMs), [&] { return outcome->done; });
  return outcome->done ? outcome->went : std::nullopt;
}

std::optional<bool> State::pageNavigates(const std::string& url, DWORD timeoutMs) {
  // The address is captured by value, since the task may still be queued when a timed-out caller
  // has already destroyed its string.
  return onWindowThread([url](FakeCoreWebView& view) { return view.startNavigation(url); },
                        timeoutMs);
}

std::optional<bool> State::drop(const std::string& url, DWORD timeoutMs) {
  return onWindowThread([url](FakeCoreWebView& view) { return view.drop(url); }, timeoutMs);
}

std::optional<bool> State::secondaryPress(DWORD timeoutMs) {
  return onWindowThread([](FakeCoreWebView& view) { return view.secondaryPress(); }, timeoutMs);
}

std::optional<bool> State::pageOpensWindow(const std::string& url, DWORD timeoutMs) {
  return onWindowThread([url](FakeCoreWebView& view) { return view.opensWindow(url); }, timeoutMs);
}

}  // namespace
}  // namespace mirzu::testing

// C linkage keeps the exported name undecorated by C++ rules, so a test can look it up by name in
// the loaded library. The object is the library's own static; the caller must not delete it.
extern "C" __declspec(dllexport) mirzu::testing::FakeWebView* fakeWebView() {
  return &mirzu::testing::state();
}

namespace mirzu::testing {
namespace {

// What the host's options object answers, as one line for the log.
std::string readOptions(IUnknown* given) {
  if (!given) return "none";
  ComPtr<ICoreWebView2EnvironmentOptions> options;
  if (FAILED(given->QueryInterface(ICoreWebView2EnvironmentOptions::iid,
                                   reinterpret_cast<void**>(options.out()))) ||
      !options)
    return "no-interface";
  // Interfaces the host does not implement are refused.
  IUnknown* other = reinterpret_cast<IUnknown*>(1);
  const HRESULT refused =
      given->QueryInterface(ICoreWebView2Environment::iid, reinterpret_cast<void**>(&other));
  // Prints a string and frees it, as the caller owns what the getters return. A missing string
  // reads null and an empty one reads as two quotes, so the log keeps them apart; freeing null
  // does nothing.
  const auto text = [](LPWSTR value) {
    std::string out = value ? "\"" + narrow(value) + "\"" : "null";
    CoTaskMemFree(value);
    return out;
  };
  LPWSTR arguments = nullptr, language = nullptr, version = nullptr;
  // Starts as TRUE, so "sso=0" in the log proves that the host's getter wrote the value.
  BOOL singleSignOn = TRUE;
  options->get_AdditionalBrowserArguments(&arguments);
  options->get_Language(&language);
  options->get_TargetCompatibleBrowserVersion(&version);
  options->get_AllowSingleSignOnUsingOSPrimaryAccount(&singleSignOn);
  return "arguments=" + text(arguments) + " language=" + text(language) +
         " version=" + text(version) + " sso=" + (singleSignOn ? "1" : "0") +
         " other=" + (refused == E_NOINTERFACE && !other ? "refused" : "answered");
}

// The environment is handed over as a plain object; only QueryInterface reaches the environment.
class EnvironmentObject final : public Fake<ICoreWebView2Deferral> {
 public:
  HRESULT STDMETHODCALLTYPE QueryInterface(REFIID iid, void** object) override {
    if (object && IsEqualIID(iid, ICoreWebView2Environment::iid)) {
      *object = static_cast<ICoreWebView2Environment*>(environment_.get());
      // The reference is counted on the inner environment, so it stays alive after this wrapper
      // has been released.
      environment_->AddRef();
      return S_OK;
    }
    return Fake<ICoreWebView2Deferral>::QueryInterface(iid, object);
  }
  // Reached only by a host that took this for the environment without asking.
  HRESULT STDMETHODCALLTYPE Complete() override { return unexpected(3); }

 private:
  ComPtr<FakeEnvironment> environment_ = make<FakeEnvironment>();
};

// A failure the environment reports, for runs of the program that no test drives from inside.
HRESULT presetEnvironmentFailure() {
  wchar_t text[32] = {};
  // Zero characters means that the variable is unset or empty, and the environment then succeeds.
  // Otherwise the text is read as hexadecimal: "80070005" becomes the failing HRESULT 0x80070005,
  // while text without leading hex digits gives 0, which is S_OK.
  if (!GetEnvironmentVariableW(L"MIRZU_FAKE_ENVIRONMENT_FAILURE", text, 32)) return S_OK;
  return static_cast<HRESULT>(wcstoul(text, nullptr, 16));
}

}  // namespace
}  // namespace mirzu::testing

extern "C" __declspec(dllexport) HRESULT STDMETHODCALLTYPE
    CreateWebViewEnvironmentWithOptionsInternal(
        int checkRunningInstance, int runtimeKind, LPCWSTR userDataFolder, IUnknown* options,
        mirzu::shell::win32::api::ICoreWebView2CreateCoreWebView2EnvironmentCompletedHandler*
            done) {
  using namespace mirzu::testing;
  using namespace mirzu::shell::win32::api;
  State& fake = state();
  // Has to come first. It creates the window that post needs and fixes the thread against which
  // all fakes check their calls.
  fake.startOnThisThread();
  // Written before the handler is checked, so even a call without one leaves its arguments and
  // options in the log.
  fake.record("environment folder=" + narrow(userDataFolder) +
              " check=" + std::to_string(checkRunningInstance) +
              " kind=" + std::to_string(runtimeKind) + " options=" + readOptions(options));
  if (!done) return E_POINTER;
  auto handler = ComPtr<ICoreWebView2CreateCoreWebView2EnvironmentCompletedHandler>::retain(done);
  // A failure preset by the test goes before the one from the process's surroundings. The choice
  // is made now and travels with the task.
  const HRESULT failure =
      FAILED(fake.environmentFailure_) ? fake.environmentFailure_ : presetEnvironmentFailure();
  fake.post([handler, failure] {
    if (FAILED(failure)) {
      handler->Invoke(failure, nullptr);
      return;
    }
    // The host has to take its reference during the handler's call; the one held here ends with
    // the task.
    auto environment = make<EnvironmentObject>();
    // The pointer is typed as an environment but really points to the wrapper's IUnknown, so its
    // first three methods are the ones that work as declared. The cast goes through IUnknown
    // because the wrapper does not derive from the environment interface.
    handler->Invoke(S_OK, reinterpret_cast<ICoreWebView2Environment*>(
                              static_cast<IUnknown*>(environment.get())));
  });
  return S_OK;
}
