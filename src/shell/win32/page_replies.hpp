#pragma once

#include <string>

#include "shell/backend.hpp"
#include "shell/win32/intercepted_request.hpp"
#include "shell/win32/com_ptr.hpp"
#include "shell/win32/webview_api.hpp"

namespace mirzu::shell::win32 {

// Sets the answer of an intercepted request: `status`, `headers` and `body` (no stream at all
// when `body` is null). On the main thread only, like every call on the control.
HRESULT setResponse(api::ICoreWebView2Environment* environment,
                    api::ICoreWebView2WebResourceRequestedEventArgs* args, int status,
                    const HeaderList& headers, const std::string* body);

// An intercepted request held open by the control's deferral until its answer is set.
class DeferredRequest {
 public:
  DeferredRequest(ComPtr<api::ICoreWebView2Environment> environment,
                  ComPtr<api::ICoreWebView2WebResourceRequestedEventArgs> args);
  ~DeferredRequest();
  DeferredRequest(DeferredRequest&&) = default;
  DeferredRequest& operator=(DeferredRequest&&) = delete;

  bool open() const { return static_cast<bool>(deferral_); }
  // Sets the answer and lets the control go on; once only.
  void complete(int status, const HeaderList& headers, const std::string* body);

 private:
  ComPtr<api::ICoreWebView2Environment> environment_;
  ComPtr<api::ICoreWebView2WebResourceRequestedEventArgs> args_;
  ComPtr<api::ICoreWebView2Deferral> deferral_;
};

// A request on the asset origin, answered by the asset service.
class WebViewAssetRequest final : public AssetRequest {
 public:
  WebViewAssetRequest(DeferredRequest request, std::string url)
      : request_(std::move(request)), url_(std::move(url)) {}
  ~WebViewAssetRequest() override;
  const std::string& url() const override { return url_; }
  void finish(assets::HttpResponse response) override;

 private:
  DeferredRequest request_;
  std::string url_;
};

// A page request that came as a POST to the IPC origin.
class WebViewPageReply final : public PageReply {
 public:
  WebViewPageReply(DeferredRequest request, std::string allowedOrigin)
      : request_(std::move(request)), allowedOrigin_(std::move(allowedOrigin)) {}
  ~WebViewPageReply() override;
  void answer(const WireAnswer& answer) override;
  void abandon() override;

 private:
  DeferredRequest request_;
  std::string allowedOrigin_;
};

// A page request that came on the message channel: answered by a message naming its id. Left
// unanswered, its promise in the page stays pending until the document goes.
class ChannelPageReply final : public PageReply {
 public:
  ChannelPageReply(ComPtr<api::ICoreWebView2> webView, std::string id)
      : webView_(std::move(webView)), id_(std::move(id)) {}
  void answer(const WireAnswer& answer) override;
  void abandon() override {}

 private:
  ComPtr<api::ICoreWebView2> webView_;
  std::string id_;
};

}  // namespace mirzu::shell::win32
